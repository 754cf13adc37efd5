// Printing one collected row: normal lines, wide cells and full-format cells.
#pragma once
#include <cstdint>
#include <cstdio>

#include "output/format_row.h"
#include "output/wide_layout.h"

struct ListingRow;

// The printer's running state across the rows of one flush.
struct PrintState {
  std::FILE* out;      // nullptr: standard output
  uint32_t column;     // the next cell within the current line, 0 at the start of a line
  RowWidths widths;    // measured over all rows
  WideLayout layout;   // the grid of wide output
  const char* format;  // the output format, or nullptr
};

// The path and name parts of a row: under /J the path and the name with everything after it;
// otherwise an empty path and, under /X, the short name up to its first blank when it has one
// and does not begin with one, else the text from the path to the end of the row.
void select_row_parts(const ListingRow* row, RowParts* parts);

// The width of a row's printed line, for paging: under /J the text before the path (none under
// bare output), the widest path and the name; under bare output the name; else the row text.
uint32_t printed_row_width(const ListingRow* row, const RowParts& parts, const RowWidths& widths);

// A row with no text and no fields: what an empty cell prints.
const ListingRow* empty_listing_row();

// Writes `row` as it stands with its line end: its text alone, or under `colored` between the
// row's colour and the default (select_row_color, reset_color).
void print_standing_row(std::FILE* stream, const ListingRow* row, bool colored);

// Prints `row` (or an empty cell for nullptr) in the layout of the state: a whole line with its
// line end, or a cell of wide output.
void print_row(PrintState* state, const ListingRow* row);
