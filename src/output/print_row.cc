#include "output/print_row.h"

#include <cstdio>

#include "control/console_output.h"
#include "output/listing_rows.h"

void print_row(PrintState* state, const ListingRow* row) {
  if (!row) return;
  paging_check(row->write_pos);
  std::fputs(row->text, stdout);
  std::fputs("\n", stdout);
  state->column = 0;
}
