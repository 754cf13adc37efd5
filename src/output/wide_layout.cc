/*
 * The grid is computed first from the row count and cell width; the cells are then printed one by
 * one in grid order. Both kinds of cell share the column counter in the print state, which tells
 * them when a line begins and when it ends. A line end is written only after the last column, so
 * empty positions have to be printed as well for a short line to be closed here.
 */
#include "output/wide_layout.h"

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/display_text.h"
#include "output/color_code_column.h"
#include "output/color_console.h"
#include "output/listing_rows.h"
#include "output/print_row.h"

namespace {

TextSink sink_of(const PrintState* state) {
  // The count starts at 0 for each cell, so it measures that cell alone.
  return {state->out ? state->out : stdout, 0};
}

// Ends a cell: blanks up to the next column while the line has more, else the line end.
void end_cell(PrintState* state, TextSink* sink, long blanks) {
  // With 3 columns the counter goes to 1 and 2 with blanks, then reaches 3, wraps to 0 and ends
  // the line.
  if (++state->column < state->layout.columns) {
    sink_blanks(sink, blanks);
    return;
  }
  state->column = 0;
  sink_text(sink, "\n", 1);
}

}  // namespace

bool wide_output() {
  return g_settings.wide_columns != 0;
}

bool wide_name_cells() {
  return wide_output() && !g_settings.wide_full_format;
}

bool size_in_wide_cells() {
  return wide_name_cells() && g_settings.show_size &&
         (g_settings.size_format != 0 || g_settings.size_min_width);
}

bool wide_cells_need_no_times() {
  const Settings& s = g_settings;
  return wide_name_cells() && s.output_format == nullptr && s.line_list.head == nullptr &&
         s.duplicate_mode == -1 && !s.show_streams && !s.trace;
}

uint32_t listing_line_width() {
  if (!g_output.console_available) return 80;
  const ConsoleInfo& console = g_output.console;
  // Both window edges are inclusive: left 0 and right 79 make 80 columns.
  int width = g_settings.wide_console_buffer ? console.buffer_width
                                             : console.window_right - console.window_left + 1;
  return width > 0 ? static_cast<uint32_t>(width) : 80;
}

// The caller sets the line width beforehand. For 10 rows of width 25 on a line of 80, automatic
// gives 3 columns, 4 lines and a column width of 26; at most 2 gives 2 columns, 5 lines and 40.
void compute_wide_layout(WideLayout* layout, uint32_t rows, uint32_t cell_width, int wide_columns) {
  if (cell_width == 0) cell_width = 1;
  uint64_t columns = 1;
  if (wide_columns == WIDE_AUTOMATIC) {
    columns = layout->line_width / cell_width;
  } else if (wide_columns > 0) {
    columns = layout->line_width / cell_width;
    if (columns > static_cast<uint64_t>(wide_columns))
      columns = static_cast<uint64_t>(wide_columns);
  } else if (wide_columns < 0) {
    // Exactly n columns: the cells keep their width and the line grows to hold them. More
    // columns than rows would only add empty cells to the one line.
    columns = static_cast<uint64_t>(-static_cast<int64_t>(wide_columns));
    if (rows > 0 && columns > rows) columns = rows;
    uint64_t line = columns * cell_width;
    // The product is formed in 64 bits and capped, since the field holds only 32.
    layout->line_width = line > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(line);
  }
  // A cell wider than the line gives 0 columns, which would divide by zero below.
  if (columns == 0) columns = 1;
  layout->columns = static_cast<uint32_t>(columns);
  layout->lines = static_cast<uint32_t>((static_cast<uint64_t>(rows) + columns - 1) / columns);
  layout->column_width =
      wide_columns != 0 ? static_cast<uint32_t>(layout->line_width / columns) : cell_width;
}

uint32_t wide_cell_row(const WideLayout& layout, uint32_t position, bool vertical) {
  if (!vertical) return position;
  uint32_t line = position / layout.columns;
  uint32_t column = position % layout.columns;
  return column * layout.lines + line;
}

void print_wide_cell(PrintState* state, const ListingRow* row) {
  if (state->column == 0) paging_check(0);
  RowParts parts = {"", 0, "", 0};
  if (row) select_row_parts(row, &parts);
  select_row_color(row);
  TextSink sink = sink_of(state);
  long path_columns = text_columns(parts.path, static_cast<size_t>(parts.path_length));
  long name_columns = text_columns(parts.name, static_cast<size_t>(parts.name_length));
  // Blanks before the path align the paths on the right, so that the names start in one column.
  sink_blanks(&sink, static_cast<long>(state->widths.widest_path) - path_columns);
  sink_text(&sink, parts.path, static_cast<size_t>(parts.path_length));
  sink_text(&sink, parts.name, static_cast<size_t>(parts.name_length));
  long size_addition = 0;
  if (row && size_in_wide_cells()) {
    int length = bounded_slot_length(row, SIZE);
    sink_text(&sink, "(", 1);
    sink_text(&sink, slot_text(row, SIZE), static_cast<size_t>(length));
    sink_text(&sink, ")", 1);
    size_addition = length + 2;
  }
  // The color ends before the padding, which is therefore written in the default color.
  reset_color();
  end_cell(state, &sink,
           static_cast<long>(state->layout.column_width) - state->widths.widest_path -
               size_addition - name_columns);
}

void print_full_format_cell(PrintState* state, const ListingRow* row) {
  if (!row) row = empty_listing_row();
  RowParts parts;
  select_row_parts(row, &parts);
  if (state->column == 0) paging_check(state->layout.column_width);
  select_row_color(row);
  TextSink sink = sink_of(state);
  format_row(&sink, row, parts, state->widths, state->format);
  reset_color();
  // The sink has counted the whole formatted row, so the rest of the column is what remains.
  end_cell(state, &sink, static_cast<long>(state->layout.column_width) - sink.count);
}
