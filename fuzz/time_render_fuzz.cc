// Renders an arbitrary 64-bit FILETIME in every date form and delta form into a listing row and
// checks the row: its text ends where the row says, every slot lies inside the text, and each
// rendered field's stamp spans its pieces. Input: the FILETIME (8 bytes, little-endian), then
// optional bytes choosing accuracy, weekday style, date order, flags, the run's "now" (8 bytes)
// and the local offset in quarter hours.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cmdline/settings.h"
#include "control/locale_setup.h"
#include "control/run_clock.h"
#include "output/listing_rows.h"
#include "output/time_render.h"

namespace {

const int STYLES[] = {2, 4, 5, 6, 7, 8, 9, 10, 11};
const int STAMPS[3] = {ACCESS_STAMP, CREATION_STAMP, WRITE_STAMP};

uint64_t read_u64(const uint8_t* data, size_t size, size_t at) {
  uint64_t value = 0;
  for (size_t i = 0; i < 8; ++i)
    if (at + i < size) value |= static_cast<uint64_t>(data[at + i]) << (8 * i);
  return value;
}

uint8_t read_u8(const uint8_t* data, size_t size, size_t at) {
  return at < size ? data[at] : 0;
}

void check_row(const ListingRow* row, bool fields_shown) {
  if (std::strlen(row->text) != row->write_pos) std::abort();
  if (row->write_pos > 2000) std::abort();
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const FieldSpan& span = row_span(row, slot);
    if (span.start == EMPTY_SPAN) continue;
    if (span.length < 0 || span.start + static_cast<uint32_t>(span.length) > row->write_pos)
      std::abort();
  }
  for (int stamp : STAMPS) {
    const FieldSpan& span = row_span(row, stamp);
    if (span.start == EMPTY_SPAN) continue;
    for (int piece = stamp - 4; piece < stamp; ++piece) {
      const FieldSpan& p = row_span(row, piece);
      if (p.start == EMPTY_SPAN) continue;
      if (p.start < span.start || p.start + p.length > span.start + span.length) std::abort();
    }
  }
  if (fields_shown && row_span(row, WRITE_STAMP).length <= 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char fields[4];
  static bool ready = false;
  if (!ready) {
    start_run_clock();
    set_up_locale();
    ready = true;
  }
  uint64_t time = read_u64(data, size, 0);
  uint8_t flags = read_u8(data, size, 11);
  Settings saved = g_settings;
  RunClock saved_clock = g_run_clock;
  std::strcpy(fields, flags & 0x10 ? "WAC" : "W");
  g_settings.time_fields = fields;
  g_settings.time_accuracy = read_u8(data, size, 8) % 3;
  g_settings.weekday_style = read_u8(data, size, 9) % 5;
  g_settings.date_order = read_u8(data, size, 10) % 3;
  g_settings.times_in_utc = flags & 0x01;
  g_settings.exact_local_conversion = flags & 0x02;
  g_settings.bare = flags & 0x04;
  g_settings.time_separator_on = !(flags & 0x08);
  if (size >= 20) {
    uint64_t now = read_u64(data, size, 12);
    int64_t offset = static_cast<int8_t>(read_u8(data, size, 20)) * 900LL * 10000000LL;
    g_run_clock = {now, now + static_cast<uint64_t>(offset)};
  }
  set_direct_mode(false);
  set_output_suppressed(false);
  for (int style : STYLES) {
    for (int delta = 0; delta < 3; ++delta) {
      g_settings.time_style = style;
      g_settings.delta_days = delta;
      render_time_fields(~time, time ^ 0x5555555555555555ULL, time);
      emit_field(NO_SLOT, "\n");
      check_row(&listing_rows()[listing_row_count() - 1], true);
      if (flags & 0x20) {
        print_current_time();
        check_row(&listing_rows()[listing_row_count() - 1], false);
      }
    }
  }
  if (listing_row_count() > 4096) release_listing_rows();
  g_settings = saved;
  g_run_clock = saved_clock;
  return 0;
}
