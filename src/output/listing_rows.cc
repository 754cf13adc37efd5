#include "output/listing_rows.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "diag/stat_timers.h"
#include "output/listing_flush.h"
#include "output/listing_totals.h"
#include "output/stream_rows.h"
#include "platform/limits.h"

ListingTotals g_listing_totals = {0, 0, 0, 0, 0};

namespace {

// The format timer of /Y spans the open row (see begin_emission_timing); a FormatPause may
// stop it.
bool g_format_running = false;
bool g_format_paused = false;

constexpr uint32_t ROW_BLOCK = 1024;
constexpr uint32_t FIRST_BUFFER = 70;
constexpr uint32_t BUFFER_STEP = 40;

ListingRow* g_rows = nullptr;
uint32_t g_row_count = 0;
uint32_t g_rows_allocated = 0;
ListingRow* g_open_row = nullptr;
bool g_direct = false;
bool g_suppressed = false;

[[noreturn]] void cannot_grow() {
  print_message("Can't sort because of memory allocation error. Try using /O:U\n");
  fatal_exit();
}

// A row before its first emission: zero facts and every slot empty, copied into each new row.
constexpr ListingRow make_fresh_row() {
  ListingRow row = {};
  for (FieldSpan& span : row.slots) span = {EMPTY_SPAN, 0};
  return row;
}
constexpr ListingRow FRESH_ROW = make_fresh_row();

ListingRow* open_row() {
  if (g_row_count == g_rows_allocated) {
    // The records past the row count are never read: each is filled when its row opens.
    size_t grown = static_cast<size_t>(g_rows_allocated) + ROW_BLOCK;
    void* rows = counted_realloc(g_rows, grown * sizeof(ListingRow));
    if (!rows) cannot_grow();
    g_rows = static_cast<ListingRow*>(rows);
    g_rows_allocated = static_cast<uint32_t>(grown);
  }
  ListingRow* row = &g_rows[g_row_count];
  *row = FRESH_ROW;
  uint32_t capacity = g_row_count ? g_rows[0].capacity : FIRST_BUFFER;
  if (capacity == 0) capacity = FIRST_BUFFER;  // the first row's text was released early
  row->text = static_cast<char*>(counted_alloc_zeroed(capacity));
  row->capacity = capacity;
  row->sequence = g_row_count;
  g_open_row = row;
  return row;
}

// A stamp slot spans its time field: from its start to the end of the last piece of the field.
void close_stamps(ListingRow* row) {
  static const int STAMPS[3] = {ACCESS_STAMP, CREATION_STAMP, WRITE_STAMP};
  for (int stamp : STAMPS) {
    FieldSpan& span = row->slots[stamp];
    if (span.start == EMPTY_SPAN) continue;
    int end = span.start;
    for (int piece = stamp - 4; piece < stamp; ++piece) {
      const FieldSpan& p = row->slots[piece];
      if (p.start != EMPTY_SPAN && p.start + p.length > end) end = p.start + p.length;
    }
    span.length = static_cast<int16_t>(end - span.start);
  }
}

void close_row() {
  close_stamps(g_open_row);
  g_open_row = nullptr;
  ++g_row_count;
}

// The padded-string formats that most columns use ("%s", "%*s", "%-*s", each optionally followed
// by one blank) are laid out here directly: they dominate the emissions of a large listing and
// the general formatter costs several times more for them.
struct PaddedString {
  const char* text;
  size_t length;
  size_t width;
  bool left;
  bool blank;
};

bool read_padded_string(const char* format, va_list args, PaddedString* out) {
  const char* f = format;
  if (*f++ != '%') return false;
  out->left = *f == '-';
  if (out->left) ++f;
  bool star = *f == '*';
  if (star) ++f;
  if (f[0] != 's') return false;
  if (f[1] != '\0' && !(f[1] == ' ' && f[2] == '\0')) return false;
  if (out->left && !star) return false;
  out->blank = f[1] == ' ';
  va_list copy;
  va_copy(copy, args);
  int width = star ? va_arg(copy, int) : 0;
  out->text = va_arg(copy, const char*);
  va_end(copy);
  if (width < 0) {
    out->left = true;
    width = -width;
  }
  out->width = static_cast<size_t>(width);
  out->length = std::strlen(out->text);
  return true;
}

size_t padded_length(const PaddedString& p) {
  return (p.length > p.width ? p.length : p.width) + (p.blank ? 1 : 0);
}

void write_padded(const PaddedString& p, char* out) {
  size_t pad = p.width > p.length ? p.width - p.length : 0;
  if (!p.left) {
    std::memset(out, ' ', pad);
    out += pad;
  }
  std::memcpy(out, p.text, p.length);
  out += p.length;
  if (p.left) {
    std::memset(out, ' ', pad);
    out += pad;
  }
  if (p.blank) *out++ = ' ';
  *out = '\0';
}

// Grows the row buffer in steps of 40 bytes until it holds `needed` bytes; the new bytes are
// zero-filled.
void grow_text(ListingRow* row, uint32_t needed) {
  if (needed <= row->capacity) return;
  uint32_t capacity = row->capacity;
  while (capacity < needed) capacity += BUFFER_STEP;
  if (capacity > MAX_ROW_TEXT + 1) capacity = MAX_ROW_TEXT + 1;
  void* grown = counted_realloc(row->text, capacity);
  if (!grown) cannot_grow();
  row->text = static_cast<char*>(grown);
  std::memset(row->text + row->capacity, 0, capacity - row->capacity);
  row->capacity = capacity;
}

// Formats into the row at its write position, growing the buffer by steps until the text fits.
int append_text(ListingRow* row, const char* format, va_list args) {
  if (format[0] == '%' && format[1] == 's' && format[2] == '\0') {
    // A plain text, the most common emission of all (every piece of a time, every name).
    va_list copy;
    va_copy(copy, args);
    const char* text = va_arg(copy, const char*);
    va_end(copy);
    size_t length = std::strlen(text);
    size_t needed = row->write_pos + length + 1;
    if (needed <= MAX_ROW_TEXT + 1) {
      grow_text(row, static_cast<uint32_t>(needed));
      std::memcpy(row->text + row->write_pos, text, length + 1);
      return static_cast<int>(length);
    }
  }
  PaddedString padded;
  if (read_padded_string(format, args, &padded)) {
    size_t needed = row->write_pos + padded_length(padded) + 1;
    if (needed <= MAX_ROW_TEXT + 1) {
      grow_text(row, static_cast<uint32_t>(needed));
      write_padded(padded, row->text + row->write_pos);
      return static_cast<int>(padded_length(padded));
    }
  }
  for (;;) {
    uint32_t room = row->capacity - row->write_pos;
    va_list copy;
    va_copy(copy, args);
    int written = std::vsnprintf(row->text + row->write_pos, room, format, copy);
    va_end(copy);
    if (written < 0) return 0;
    if (static_cast<uint32_t>(written) < room) return written;
    uint32_t needed = row->write_pos + static_cast<uint32_t>(written) + 1;
    if (needed > MAX_ROW_TEXT + 1 && row->capacity == MAX_ROW_TEXT + 1) {
      // Offsets are 16-bit: a row that would pass the limit keeps what fits.
      row->text[row->capacity - 1] = '\0';
      return static_cast<int>(row->capacity - 1 - row->write_pos);
    }
    grow_text(row, needed);
  }
}

// Extension of a name: from the last "." after the last separator, dot included.
int extension_length(const char* name, int length) {
  for (int i = length - 1; i >= 0; --i) {
    if (name[i] == '.') return length - i;
    if (name[i] == '\\' || name[i] == '/') break;
  }
  return 0;
}

void record_slot(ListingRow* row, int target, uint32_t start, int written) {
  FieldSpan& span = row->slots[target];
  span.start = static_cast<uint16_t>(start);
  if (target == PATH) {
    span.length = static_cast<int16_t>(MAX_PATH_CHARS);
  } else if (target == NAME) {
    const FieldSpan& path = row->slots[PATH];
    uint32_t from = path.start == EMPTY_SPAN ? start : path.start;
    int bound = MAX_PATH_CHARS - static_cast<int>(start + static_cast<uint32_t>(written) - from);
    span.length = static_cast<int16_t>(bound < -32768 ? -32768 : bound);
    int ext = extension_length(row->text + start, written);
    row->slots[EXTENSION] = {static_cast<uint16_t>(start + static_cast<uint32_t>(written - ext)),
                             static_cast<int16_t>(ext)};
  } else {
    span.length = static_cast<int16_t>(written);
  }
}

void emit_direct(int target, const char* format, va_list args) {
  if ((g_settings.bare || g_settings.path_display == 3) && target != NO_SLOT && target != PATH &&
      target != NAME)
    return;
  std::vprintf(format, args);
  if (std::strchr(format, '\n')) paging_check(0);
}

void emit_collected(int target, const char* format, va_list args) {
  ListingRow* row = g_open_row ? g_open_row : open_row();
  if (target == DIRECTORY_MARK) {
    row->is_directory = 1;
    return;
  }
  if (format[0] == '\n' && format[1] == '\0') {
    close_row();
    return;
  }
  uint32_t start = row->write_pos;
  int written = append_text(row, format, args);
  if (target >= 0 && target < SLOT_COUNT) record_slot(row, target, start, written);
  row->write_pos += static_cast<uint32_t>(written);
}

// Under /Y each direct emission runs inside the print timer. The format timer runs from the
// first field of a collected row to its end, not around each field: two clock readings per
// field would cost more than the formatting they measure. Work inside the row that is no
// formatting steps out of it (FormatPause). The timing is done out of line, so that the
// emission without statistics stays as short as it was.
enum EmissionTiming { NOT_TIMED, TIMED_PRINT, TIMED_ROW };
EmissionTiming g_emission_timing = NOT_TIMED;

__attribute__((noinline)) void begin_emission_timing(const char* format) {
  if (g_direct) {
    run_timer(TIMER_PRINT, TIMER_START);
    g_emission_timing = TIMED_PRINT;
  } else if (!g_open_row && !g_format_running) {
    run_timer(TIMER_FORMAT, TIMER_START);
    g_format_running = true;
    g_emission_timing = TIMED_ROW;
  } else if (format[0] == '\n' && format[1] == '\0') {
    g_emission_timing = TIMED_ROW;  // the row ends here
  }
}

__attribute__((noinline)) void end_emission_timing() {
  if (g_emission_timing == TIMED_PRINT) {
    run_timer(TIMER_PRINT, TIMER_STOP);
  } else if (!g_open_row && g_format_running) {
    if (!g_format_paused) run_timer(TIMER_FORMAT, TIMER_STOP);
    g_format_running = false;
    g_format_paused = false;
  }
  g_emission_timing = NOT_TIMED;
}

}  // namespace

FormatPause::FormatPause() : paused(statistics_on() && g_format_running && !g_format_paused) {
  if (!paused) return;
  run_timer(TIMER_FORMAT, TIMER_STOP);
  g_format_paused = true;
}

FormatPause::~FormatPause() {
  if (!paused || !g_format_paused) return;
  run_timer(TIMER_FORMAT, TIMER_START);
  g_format_paused = false;
}

void emit_field(int target, const char* format, ...) {
  if (!format) {
    if (target == NO_SLOT) flush_listing();
    return;
  }
  if (g_suppressed) return;
  va_list args;
  va_start(args, format);
  // Inside a collected row the format timer is already running: only a row's first field and
  // its end start and stop it.
  if (statistics_on() && (g_direct || !g_open_row || (format[0] == '\n' && format[1] == '\0')))
    begin_emission_timing(format);
  if (g_direct) {
    if (target != DIRECTORY_MARK) emit_direct(target, format, args);
  } else {
    emit_collected(target, format, args);
  }
  if (g_emission_timing != NOT_TIMED) end_emission_timing();
  va_end(args);
}

ListingRow* current_row() {
  return g_direct ? nullptr : g_open_row;
}

const char* slot_text(const ListingRow* row, int slot) {
  const FieldSpan& span = row->slots[slot];
  return span.start == EMPTY_SPAN ? "" : row->text + span.start;
}

int slot_length(const ListingRow* row, int slot) {
  const FieldSpan& span = row->slots[slot];
  return span.start == EMPTY_SPAN ? 0 : span.length;
}

ListingRow* listing_rows() {
  return g_rows;
}
uint32_t listing_row_count() {
  return g_row_count;
}

void compact_listing_rows(bool (*keep)(ListingRow* row)) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < g_row_count; ++i) {
    if (keep(&g_rows[i])) {
      if (kept != i) g_rows[kept] = g_rows[i];
      ++kept;
    } else {
      counted_free(g_rows[i].text);
      g_rows[i].text = nullptr;
    }
  }
  g_row_count = kept;
}

bool direct_mode() {
  return g_direct;
}
void set_direct_mode(bool on) {
  g_direct = on;
  if (on) g_open_row = nullptr;
}
void set_output_suppressed(bool on) {
  g_suppressed = on;
}
bool output_suppressed() {
  return g_suppressed;
}

void release_listing_rows() {
  // Parent snapshots of stream rows hold copies of their file rows' texts: released once each.
  release_row_snapshots();
  for (uint32_t i = 0; i < g_row_count; ++i) counted_free(g_rows[i].text);
  if (g_open_row) counted_free(g_open_row->text);
  counted_free(g_rows);
  g_rows = nullptr;
  g_row_count = g_rows_allocated = 0;
  g_open_row = nullptr;
}
