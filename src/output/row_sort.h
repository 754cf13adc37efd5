// Sorting the collected rows by a sort order.
#pragma once
#include <cstdint>

struct ListingRow;

// A comparison of two rows: negative, 0 or positive. The sort stays safe (it ends and keeps
// every row exactly once) whatever the comparator answers, consistent or not.
using RowComparator = int (*)(const ListingRow* a, const ListingRow* b, const void* context);

// Sorts the rows in place by the sort order of the settings.
void sort_listing_rows(ListingRow* rows, uint32_t count);

// Sorts the rows in place by `order` (the duplicate pass uses its own order). Orders that begin
// with N or GN compare most rows by a key made once per row (see plan_order_keys).
void sort_rows_by_order(ListingRow* rows, uint32_t count, const char* order);

// Sorts the rows in place with `compare`: a merge sort of row indices followed by one pass that
// moves every row to its place; equal rows keep their relative order. Without memory for the
// indices it falls back to heap_sort_rows.
void sort_rows_with(ListingRow* rows, uint32_t count, RowComparator compare, const void* context);

// The sort that needs no memory: a heap sort of the rows themselves (equal rows in no order).
void heap_sort_rows(ListingRow* rows, uint32_t count, RowComparator compare, const void* context);
