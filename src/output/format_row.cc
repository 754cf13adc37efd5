/*
 * Turns one collected row into text by picking pieces out of its row text through slot offsets and
 * writing them to a sink. format_row chooses the layout; a format string is taken element by
 * element, each resolved to a pointer and a length and then padded or cut. Output ends in
 * sink_text, which counts display columns even without a stream, so one path both measures and
 * prints a row. Lengths are in bytes but widths are in columns, so the two must not be mixed.
 */
#include "output/format_row.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/display_text.h"
#include "output/listing_rows.h"
#include "output/output_format.h"

namespace {

int text_length(const ListingRow* row) {
  return static_cast<int>(row_text_length(row));
}

// A negative room or length becomes zero, so callers can cast the result to size_t.
int clamp_length(int length, int room) {
  if (room < 0) room = 0;
  return length < 0 ? 0 : length > room ? room : length;
}

// The length of the text from one slot's start to another's (P: path to name, N: name to
// extension); with no end slot (or `to` -1), everything to the end of the row text.
int span_between(const ListingRow* row, int from, int to) {
  int start = slot_offset(row, from);
  if (start < 0) return 0;
  int room = text_length(row) - start;
  int end = to < 0 ? -1 : slot_offset(row, to);
  // A path starting at 20 with its name at 32 gives 12; an end slot before the start gives a
  // negative difference and so 0.
  return clamp_length(end < 0 ? room : end - start, room);
}

void print_right_aligned(TextSink* sink, const char* text, int length, uint32_t width) {
  sink_blanks(sink, static_cast<long>(width) - text_columns(text, static_cast<size_t>(length)));
  sink_text(sink, text, static_cast<size_t>(length));
}

// The text that an element selects, and how many of its characters.
struct Selection {
  const char* text;
  int length;
};

Selection select_element(const ListingRow* row, const FormatElement& element) {
  int slot = element.slot;
  int length = 0;
  switch (element.kind) {
    case FORMAT_PATH:
      return {slot_text(row, PATH), span_between(row, PATH, NAME)};
    case FORMAT_NAME_ROOT:
      return {slot_text(row, NAME), span_between(row, NAME, EXTENSION)};
    case FORMAT_FULL_NAME:
      // A root of 8 bytes and an extension of 4 give 12, which the clamp keeps within the row text
      // from the name on.
      length = span_between(row, NAME, EXTENSION) + bounded_slot_length(row, EXTENSION);
      return {slot_text(row, NAME), clamp_length(length, span_between(row, NAME, -1))};
    case FORMAT_FIRST_STAMP:
      // Only the first time field counts; without any, the terminator is passed, and a negative
      // slot selects empty text.
      slot = stamp_slot_for(g_settings.time_fields ? g_settings.time_fields[0] : '\0');
      if (slot < 0) return {"", 0};
      [[fallthrough]];
    case FORMAT_SLOT:
      return {slot_text(row, slot), bounded_slot_length(row, slot)};
    case FORMAT_LITERAL:
      return {element.literal, static_cast<int>(element.literal_length)};
    case FORMAT_NOTHING:
      break;
  }
  return {"", 0};
}

void print_element(TextSink* sink, const ListingRow* row, const FormatElement& element,
                   const RowWidths& widths) {
  Selection picked = select_element(row, element);
  size_t length = static_cast<size_t>(picked.length);
  if (element.prefix_length == 0) {
    // Only a path without a prefix is padded to the widest path; a prefix brings its own width.
    if (element.kind == FORMAT_PATH && g_settings.justify_names)
      sink_blanks(sink, static_cast<long>(widths.widest_path) - text_columns(picked.text, length));
    sink_text(sink, picked.text, length);
    return;
  }
  // Width and precision count display columns; a cut falls between characters.
  FormatPrefix prefix = read_format_prefix(element.prefix, element.prefix_length);
  uint32_t columns = 0;
  size_t shown =
      prefix.precision >= 0
          ? text_prefix(picked.text, length, static_cast<uint32_t>(prefix.precision), &columns)
          : length;
  if (prefix.precision < 0) columns = text_columns(picked.text, length);
  // Width 10 and precision 4 on "readme" show 4 columns and leave 6 blanks.
  long pad = static_cast<long>(prefix.width) - static_cast<long>(columns);
  if (!prefix.left) sink_blanks(sink, pad);
  sink_text(sink, picked.text, shown);
  if (prefix.left) sink_blanks(sink, pad);
}

void format_elements(TextSink* sink, const ListingRow* row, const RowWidths& widths,
                     const char* format) {
  FormatElement element;
  // The step runs after the body and so uses the length just parsed; a zero length would never
  // advance.
  for (const char* p = format; *p; p += element.length) {
    parse_format_element(p, &element);
    print_element(sink, row, element, widths);
  }
}

// /J: everything before the path, then the path right-aligned to the widest path and the name.
// With /N the hexadecimal name takes the place of the short-name column.
void format_justified(TextSink* sink, const ListingRow* row, const RowParts& parts,
                      const RowWidths& widths) {
  if (!g_settings.bare) {
    int path_start = slot_offset(row, PATH);
    int before = path_start < 0 ? 0 : path_start;
    int hex_start = slot_offset(row, HEX_NAME);
    // The row text from the hexadecimal column up to the path is left out, and the slot is printed
    // in its place, right-aligned: a widest byte count of 12 gives 37 columns.
    if (g_settings.show_hex_names && hex_start >= 0 && hex_start <= before) {
      sink_text(sink, row->text, static_cast<size_t>(hex_start));
      print_right_aligned(sink, row->text + hex_start, bounded_slot_length(row, HEX_NAME),
                          3 * widths.widest_full_bytes + 1);
    } else {
      sink_text(sink, row->text, static_cast<size_t>(before));
    }
  }
  print_right_aligned(sink, parts.path, parts.path_length, widths.widest_path);
  sink_text(sink, parts.name, static_cast<size_t>(parts.name_length));
}

}  // namespace

void sink_text(TextSink* sink, const char* text, size_t length) {
  if (length == 0) return;
  if (sink->stream) std::fwrite(text, 1, length, sink->stream);
  sink->count += text_columns(text, length);
}

// A zero or negative count writes nothing, which covers text wider than its column.
void sink_blanks(TextSink* sink, long count) {
  static const char BLANKS[] = "                                                                ";
  constexpr long CHUNK = sizeof BLANKS - 1;
  for (; count > 0; count -= CHUNK)
    sink_text(sink, BLANKS, static_cast<size_t>(count < CHUNK ? count : CHUNK));
}

// The lengths recorded for PATH and NAME are bounds derived from MAX_PATH_CHARS and may be
// negative or exceed the text. The path and name elements therefore measure with span_between
// instead.
int bounded_slot_length(const ListingRow* row, int slot) {
  int start = slot_offset(row, slot);
  if (start < 0) return 0;
  return clamp_length(row_span(row, slot).length, text_length(row) - start);
}

void format_row(TextSink* sink, const ListingRow* row, const RowParts& parts,
                const RowWidths& widths, const char* format) {
  // A format overrides the other layouts; justification is tested before bare because
  // format_justified handles bare itself.
  if (format) {
    format_elements(sink, row, widths, format);
  } else if (g_settings.justify_names) {
    format_justified(sink, row, parts, widths);
  } else if (g_settings.bare) {
    sink_text(sink, parts.name, static_cast<size_t>(parts.name_length));
  } else {
    sink_text(sink, row->text, row_text_length(row));
  }
}
