// Printing one collected row.
#pragma once
#include <cstdint>

struct ListingRow;

// The printer's running state across the rows of one flush (the column of wide output).
struct PrintState {
  uint32_t column;
};

// Prints `row` (or an empty cell for nullptr) with its line end.
void print_row(PrintState* state, const ListingRow* row);
