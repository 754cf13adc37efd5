// Wide and vertical columns: the column count, the line count and the cells of /W, /V and /W=.
#pragma once
#include <cstdint>

struct ListingRow;
struct PrintState;

// The grid of one listing.
struct WideLayout {
  uint32_t line_width;    // the window, the console buffer (/W:+) or 80; exact n widens it
  uint32_t columns;       // at least 1
  uint32_t lines;         // lines of the grid
  uint32_t column_width;  // line width / columns in wide output
};

// Wide output of either kind (/W, /V, /W=).
bool wide_output();
// Wide output with name cells (not /W=).
bool wide_name_cells();
// Wide name cells show the size in parentheses (an abbreviated size or /S:*).
bool size_in_wide_cells();
// Wide name cells, and nothing else that reads the text of a row before its path (an output
// format, a line filter, a duplicate pass, stream rows, the trace): the time fields would be
// rendered for nobody.
bool wide_cells_need_no_times();

// The line width from the console facts: the visible window, or the console buffer when /W:+
// chose it; 80 without a console.
uint32_t listing_line_width();

// Fills the columns, lines and column width for `rows` cells of `cell_width` characters on a
// line of `layout->line_width`: automatic (WIDE_AUTOMATIC), at most n (n > 0), exactly n
// (given as -n: the line width becomes n cells, and no more columns than rows are kept), or
// one column when `wide_columns` is 0.
void compute_wide_layout(WideLayout* layout, uint32_t rows, uint32_t cell_width, int wide_columns);

// The index of the row shown at a grid position, in horizontal or vertical order.
uint32_t wide_cell_row(const WideLayout& layout, uint32_t position, bool vertical);

// Prints one name cell (row nullptr: an empty cell) with its trailing blanks or the line end.
void print_wide_cell(PrintState* state, const ListingRow* row);
// Prints one full-format cell (/W=) with its trailing blanks or the line end.
void print_full_format_cell(PrintState* state, const ListingRow* row);
