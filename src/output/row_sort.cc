#include "output/row_sort.h"

#include <algorithm>
#include <cstring>

#include "output/listing_rows.h"

// Walk order until the sort keys exist: the rows keep their sequence.
void sort_listing_rows(ListingRow* rows, uint32_t count) {
  std::stable_sort(rows, rows + count, [](const ListingRow& a, const ListingRow& b) {
    return a.sequence < b.sequence;
  });
}
