#include "output/row_sort.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/memory.h"
#include "output/listing_rows.h"
#include "output/row_compare.h"

namespace {

constexpr uint32_t INSERTION_RUN = 12;

struct IndexSort {
  const ListingRow* rows;
  RowComparator compare;
  const void* context;
  uint32_t* scratch;

  bool after(uint32_t a, uint32_t b) const { return compare(&rows[a], &rows[b], context) > 0; }

  // Every loop below is bounded by indices alone, so an inconsistent comparator can only give
  // a wrong order, never a lost, doubled or out-of-range row.
  void insertion(uint32_t* items, uint32_t count) const {
    for (uint32_t i = 1; i < count; ++i) {
      uint32_t item = items[i];
      uint32_t j = i;
      while (j > 0 && after(items[j - 1], item)) {
        items[j] = items[j - 1];
        --j;
      }
      items[j] = item;
    }
  }

  void merge(uint32_t* items, uint32_t count, uint32_t half) const {
    std::memcpy(scratch, items, half * sizeof *items);
    uint32_t i = 0;
    uint32_t j = half;
    uint32_t k = 0;
    while (i < half && j < count) items[k++] = after(scratch[i], items[j]) ? items[j++] : scratch[i++];
    while (i < half) items[k++] = scratch[i++];
  }

  void sort(uint32_t* items, uint32_t count) const {
    if (count <= INSERTION_RUN) {
      insertion(items, count);
      return;
    }
    uint32_t half = count / 2;
    sort(items, half);
    sort(items + half, count - half);
    // Runs that are already in order (common for listings) need no merge.
    if (!after(items[half - 1], items[half])) return;
    merge(items, count, half);
  }
};

// Moves every row to the place that `order` gives it (order[k] = the row that belongs at k),
// following each cycle of the permutation with one spare record.
void apply_order(ListingRow* rows, uint32_t* order, uint32_t count) {
  for (uint32_t start = 0; start < count; ++start) {
    if (order[start] == start) continue;
    ListingRow spare = rows[start];
    uint32_t at = start;
    while (order[at] != start) {
      uint32_t from = order[at];
      rows[at] = rows[from];
      order[at] = at;
      at = from;
    }
    rows[at] = spare;
    order[at] = at;
  }
}

void sift_down(ListingRow* rows, uint32_t root, uint32_t count, RowComparator compare,
               const void* context) {
  for (;;) {
    uint32_t child = 2 * root + 1;
    if (child >= count) return;
    if (child + 1 < count && compare(&rows[child + 1], &rows[child], context) > 0) ++child;
    if (compare(&rows[child], &rows[root], context) <= 0) return;
    ListingRow spare = rows[root];
    rows[root] = rows[child];
    rows[child] = spare;
    root = child;
  }
}

int compare_by_order(const ListingRow* a, const ListingRow* b, const void* context) {
  return compare_rows_by(static_cast<const char*>(context), a, b);
}

}  // namespace

void heap_sort_rows(ListingRow* rows, uint32_t count, RowComparator compare,
                    const void* context) {
  if (count < 2) return;
  for (uint32_t i = count / 2; i-- > 0;) sift_down(rows, i, count, compare, context);
  for (uint32_t end = count - 1; end > 0; --end) {
    ListingRow spare = rows[0];
    rows[0] = rows[end];
    rows[end] = spare;
    sift_down(rows, 0, end, compare, context);
  }
}

void sort_rows_with(ListingRow* rows, uint32_t count, RowComparator compare,
                    const void* context) {
  if (count < 2) return;
  size_t bytes = static_cast<size_t>(count) * sizeof(uint32_t);
  auto* order = static_cast<uint32_t*>(counted_alloc(bytes));
  auto* scratch = static_cast<uint32_t*>(counted_alloc(bytes / 2 + sizeof(uint32_t)));
  if (!order || !scratch) {
    counted_free(order);
    counted_free(scratch);
    heap_sort_rows(rows, count, compare, context);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  IndexSort sorter = {rows, compare, context, scratch};
  sorter.sort(order, count);
  apply_order(rows, order, count);
  counted_free(scratch);
  counted_free(order);
}

void sort_rows_by_order(ListingRow* rows, uint32_t count, const char* order) {
  sort_rows_with(rows, count, compare_by_order, order);
}

void sort_listing_rows(ListingRow* rows, uint32_t count) {
  sort_rows_by_order(rows, count, g_settings.sort_order);
}
