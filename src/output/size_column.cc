#include "output/size_column.h"

#include <cinttypes>
#include <cstring>

#include "cmdline/settings.h"
#include "control/decimal_text.h"
#include "output/listing_rows.h"
#include "output/listing_totals.h"
#include "output/size_format.h"
#include "platform/examination.h"
#include "platform/files.h"
#include "platform/locale.h"

namespace {

int g_column_width = 0;
int g_widest_size = 0;

int chosen_column_width() {
  if (g_settings.size_min_width) return 30;
  if (g_settings.size_width > 0) return g_settings.size_width;
  int format = g_settings.size_format;
  int places = g_settings.size_places;
  if (format & SIZE_ENGINEERING) return places > 0 ? places + 7 : 6;
  if (format & SIZE_SCIENTIFIC) return places + 5;
  if (format & SIZE_IE_UNITS) return 10;
  if (format & SIZE_ABBREVIATED) return (format & SIZE_BASE_TWO) ? 6 : 5;
  return 13;
}

int column_width() {
  if (g_column_width == 0) g_column_width = chosen_column_width();
  return g_column_width;
}

// The next multiple of `cluster` (unchanged when already one; the largest size when it would
// pass the 64-bit range).
uint64_t round_up(uint64_t size, uint64_t cluster) {
  uint64_t rest = size % cluster;
  if (rest == 0) return size;
  uint64_t add = cluster - rest;
  return size > UINT64_MAX - add ? UINT64_MAX : size + add;
}

// The allocated size of the examined file; false without a handle or when the file system
// does not answer.
bool allocated_size(const ExaminationHandle* handle, uint64_t* allocated) {
  *allocated = 0;
  return examination_handle_valid(handle) && allocated_file_size(handle, allocated);
}

void add_to(uint64_t* total, uint64_t value) {
  if (total) *total += value;
}

struct SizeText {
  char text[80];
  size_t length;   // the length of `text`
  int counted;     // the length that counts towards the widest size text
  uint64_t shown;  // the size stored in the row
};

// A file's size: rounded to clusters under /G:n, the allocated size under /G and /G:?n.
void file_size_text(const ExaminationHandle* handle, uint64_t size, uint64_t* total,
                    SizeText* out) {
  int64_t cluster = g_settings.cluster_size;
  uint64_t shown = size;
  if (cluster > 0) {
    shown = round_up(size, static_cast<uint64_t>(cluster));
  } else if (cluster < 0) {
    uint64_t allocated;
    if (allocated_size(handle, &allocated) && allocated != 0) {
      shown = allocated;
    } else if (cluster < -1) {
      shown = round_up(size, 0 - static_cast<uint64_t>(cluster));
    } else {
      return;  // no size known: empty text, nothing counted, the row keeps the size
    }
  }
  out->length = format_size(out->text, sizeof out->text, shown);
  out->counted = static_cast<int>(out->length);
  out->shown = shown;
  add_to(total, shown);
}

// A folder or junction marker; the full marker's trailing blanks do not count as its width.
void marker_text(SizeText* out, const char* abbreviated, const char* full, int counted) {
  bool short_form = g_settings.size_format & SIZE_ABBREVIATED;
  const char* marker = short_form ? abbreviated : full;
  out->length = std::strlen(marker);
  std::memcpy(out->text, marker, out->length + 1);
  out->counted = short_form ? static_cast<int>(std::strlen(abbreviated)) : counted;
}

// The column text right-aligned in the column and a blank, as emit_field with "%*s " lays it
// out; into an open row it is written in place, without the formatter.
void emit_column_text(int target, const char* text, size_t length) {
  constexpr size_t ROOM = 64;
  int width = column_width();
  if (width >= 0 && static_cast<size_t>(width) < ROOM && length < ROOM) {
    size_t pad = static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
    size_t total = pad + length + 1;
    if (char* room = row_text_room(total)) {
      std::memset(room, ' ', pad);
      std::memcpy(room + pad, text, length);
      room[pad + length] = ' ';
      add_row_text(target, total);
      return;
    }
  }
  emit_field(target, "%*s ", width, text);
}

constexpr size_t FIELD_END = 24;  // no plain field is wider
constexpr size_t MOVED = 32;      // the bytes blanked: the widest field, its blank, terminator

// A file's whole size written straight into the open row right-aligned in its column and
// followed by a blank: the text and slot that the general path gives the usual file row,
// without its buffers. The field's room is blanked in one move of fixed length and the digits
// laid into it from the right (the row's room past the terminator is written but not taken).
// False for a size of more than `digits` digits or where the row has no room.
bool lay_plain_size(int target, uint64_t size, size_t digits, uint64_t* total) {
  size_t count = 1;
  for (uint64_t rest = size; rest >= 10; rest /= 10) ++count;
  if (count > digits) return false;
  auto width = static_cast<size_t>(column_width());
  size_t field = width > count ? width : count;
  char* room = take_row_text(target, field + 1, MOVED);
  if (!room) return false;
  std::memset(room, ' ', MOVED);
  lay_decimal_before(room + field, size);
  room[field + 1] = '\0';
  add_to(total, size);
  if (target != SIZE) return true;
  if (static_cast<int>(count) > g_widest_size) g_widest_size = static_cast<int>(count);
  current_row()->size = size;
  return true;
}

}  // namespace

size_t plain_size_digits() {
  if (g_settings.size_format != 0 || g_settings.cluster_size != 0 || !g_settings.show_size)
    return 0;
  int width = g_column_width != 0 ? g_column_width : chosen_column_width();
  if (width < 0 || static_cast<size_t>(width) > FIELD_END) return 0;
  constexpr size_t MOST_DIGITS = 20;  // of a 64-bit number
  size_t ungrouped = g_settings.thousands_separator ? locale_ungrouped_digits() : MOST_DIGITS;
  return ungrouped < MOST_DIGITS ? ungrouped : MOST_DIGITS;
}

bool emit_plain_size(uint64_t size, size_t digits, uint64_t* total) {
  return lay_plain_size(SIZE, size, digits, total);
}

void emit_size_column(const ExaminationHandle* handle, int target, uint64_t size,
                      uint32_t attributes, uint64_t* total) {
  bool folder = attributes != SIZE_NO_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (attributes != SIZE_NO_ATTRIBUTES && !folder) {
    size_t digits = plain_size_digits();
    if (digits > 0 && lay_plain_size(target, size, digits, total)) return;
  }
  SizeText out;  // only the used part of the text is written
  out.text[0] = '\0';
  out.length = 0;
  out.counted = 0;
  out.shown = size;
  if (attributes == SIZE_NO_ATTRIBUTES) {
    add_to(total, size);
  } else if (folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    emit_text(DIRECTORY_MARK, "", 0);
    marker_text(&out, "<JNC>", "<JUNCTION>  ", 10);
  } else if (folder) {
    emit_text(DIRECTORY_MARK, "", 0);
    if (g_settings.show_folder_sizes) {
      out.length = format_size(out.text, sizeof out.text, size);
      out.counted = static_cast<int>(out.length);
      add_to(total, size);
    } else {
      marker_text(&out, "<DIR>", "<DIR>  ", 5);
    }
  } else {
    file_size_text(handle, size, total, &out);
  }
  if (!g_settings.show_size) return;
  emit_column_text(target, out.text, out.length);
  if (target != SIZE) return;
  if (out.counted > g_widest_size) g_widest_size = out.counted;
  if (ListingRow* row = current_row()) row->size = out.shown;
}

void emit_compression_column(const ExaminationHandle* handle, uint64_t size,
                             uint64_t compressed_size, uint32_t kind) {
  int mode = g_settings.compression_display;
  if (mode != 1 && mode != 2) return;
  ListingRow* row = current_row();
  if (kind != SIZE_NO_ATTRIBUTES && !(kind & FILE_ATTRIBUTE_DIRECTORY)) {
    ++g_listing_totals.compressed_files;
    if (row) row->is_compressed = 1;
  }
  if (mode == 2) {
    emit_size_column(handle, COMPRESSED, compressed_size, kind, &g_listing_totals.compressed_bytes);
  } else {
    // A compressed size above the size (small files on large clusters) saves nothing.
    uint64_t saved = size > compressed_size ? size - compressed_size : 0;
    __extension__ typedef unsigned __int128 Wide;
    uint64_t percent = size ? static_cast<uint64_t>(static_cast<Wide>(saved) * 100 / size) : 0;
    emit_field(COMPRESSED, "%2" PRIu64 "%% ", percent);
    g_listing_totals.compressed_bytes += compressed_size;
  }
  if (row) row->compressed_size = compressed_size;
}

int size_column_width() {
  return g_column_width;
}
int widest_size_text() {
  return g_widest_size;
}

void reset_size_column() {
  g_column_width = 0;
  g_widest_size = 0;
}
