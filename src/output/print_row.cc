#include "output/print_row.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/display_text.h"
#include "output/color_code_column.h"
#include "output/color_console.h"
#include "output/listing_rows.h"

namespace {

ListingRow make_empty_row() {
  ListingRow row = {};
  static char nothing[1] = "";
  row.text = nothing;  // and no spans: every slot is empty
  return row;
}

// /X: the short name up to its first blank, when the column holds one that does not begin
// with a blank.
bool short_name_part(const ListingRow* row, RowParts* parts) {
  if (!g_settings.show_short_names) return false;
  const char* text = slot_text(row, SHORT_NAME);
  int length = bounded_slot_length(row, SHORT_NAME);
  const char* blank = static_cast<const char*>(std::memchr(text, ' ', static_cast<size_t>(length)));
  if (!blank || blank == text) return false;
  parts->name = text;
  parts->name_length = static_cast<int>(blank - text);
  return true;
}

// A row printed as it stands, with no colour around it: its text and the line end in one write.
void print_plain_line(std::FILE* stream, const ListingRow* row) {
  char line[512];
  size_t length = row_text_length(row);
  if (length >= sizeof line) {
    std::fwrite(row->text, 1, length, stream);
    std::fputc('\n', stream);
    return;
  }
  std::memcpy(line, row->text, length);
  line[length] = '\n';
  std::fwrite(line, 1, length + 1, stream);
}

}  // namespace

void print_standing_row(std::FILE* stream, const ListingRow* row, bool colored) {
  if (!colored) {
    print_plain_line(stream, row);
    return;
  }
  select_row_color(row);
  std::fwrite(row->text, 1, row_text_length(row), stream);
  reset_color();
  std::fputc('\n', stream);
}

const ListingRow* empty_listing_row() {
  static const ListingRow row = make_empty_row();
  return &row;
}

void select_row_parts(const ListingRow* row, RowParts* parts) {
  *parts = {"", 0, "", 0};
  int path = slot_offset(row, PATH);
  int name = slot_offset(row, NAME);
  int end = static_cast<int>(row_text_length(row));
  if (g_settings.justify_names) {
    if (path >= 0 && name >= path) {
      parts->path = row->text + path;
      parts->path_length = name - path;
    }
    if (name >= 0) {
      parts->name = row->text + name;
      parts->name_length = end - name;
    }
    return;
  }
  if (short_name_part(row, parts)) return;
  int from = path >= 0 ? path : name;
  if (from < 0) return;
  parts->name = row->text + from;
  parts->name_length = end - from;
}

uint32_t printed_row_width(const ListingRow* row, const RowParts& parts, const RowWidths& widths) {
  uint32_t name = text_columns(parts.name, static_cast<size_t>(parts.name_length));
  if (g_settings.justify_names) {
    int path = slot_offset(row, PATH);
    uint32_t before =
        g_settings.bare || path < 0 ? 0 : text_columns(row->text, static_cast<size_t>(path));
    return before + widths.widest_path + name;
  }
  if (g_settings.bare) return name;
  return text_columns(row->text, row_text_length(row));
}

void print_row(PrintState* state, const ListingRow* row) {
  if (wide_name_cells()) {
    print_wide_cell(state, row);
    return;
  }
  if (g_settings.wide_full_format && wide_output()) {
    print_full_format_cell(state, row);
    return;
  }
  if (!row) row = empty_listing_row();
  // The colour comes after the line count: the paging prompt and the end at the line limit then
  // meet the default colour. The line count reads the row's width only on a console's pages; a
  // row printed as it stands needs its parts for nothing else.
  bool counts_width = !g_output.redirected && g_output.console_available;
  bool plain =
      !state->format && !g_settings.justify_names && !g_settings.bare && !colors_writable();
  RowParts parts = {"", 0, "", 0};
  if (counts_width || !plain) select_row_parts(row, &parts);
  paging_check(counts_width ? printed_row_width(row, parts, state->widths) : 0);
  std::FILE* stream = state->out ? state->out : stdout;
  if (!state->format && !g_settings.justify_names && !g_settings.bare) {
    // The row as it stands, at most with a colour around it: a width that nobody reads here.
    print_standing_row(stream, row, !plain);
  } else {
    select_row_color(row);
    TextSink sink = {stream, 0};
    format_row(&sink, row, parts, state->widths, state->format);
    reset_color();
    sink_text(&sink, "\n", 1);
  }
  state->column = 0;
}
