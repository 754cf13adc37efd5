// Duplicates (/&): keeps only the rows that have a twin among the collected rows by full name,
// name root, size or checksum (or, reversed, only those without one). Rows are compared with
// their neighbours in a key-specific order.
#pragma once

struct ListingRow;

// The duplicate modes of the settings (duplicate_mode); the checksum kinds are 0 to 6.
constexpr int DUPLICATE_OFF = -1;
constexpr int DUPLICATE_NAME_ROOT = 7;
constexpr int DUPLICATE_FULL_NAME = 8;
constexpr int DUPLICATE_SIZE = 9;

// Phase 1 runs before the main sort, phase 2 after it. When the sort order is the duplicate
// order, phase 2 filters the sorted rows; otherwise phase 1 sorts them by the duplicate order
// and filters. Dropped rows give back what they counted in the listing totals. Nothing without
// a duplicate mode.
void duplicate_pass(int phase);

// Whether the rows `a` and `b` are twins under `mode`.
bool rows_are_duplicates(const ListingRow* a, const ListingRow* b, int mode);
