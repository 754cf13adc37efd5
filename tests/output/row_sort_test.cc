/*
 * Checks the row sorts for three things: the order they give, whether equal rows keep their
 * places, and that no row is lost even when the comparator contradicts itself. Rows are generated
 * from a seed and numbered in sequence, so a sorted array can be checked against its starting
 * order. The merge sort and the heap sort share one signature and run through the same cases where
 * both must pass; only the merge sort is held to keeping equal rows in order.
 */
#include "output/row_sort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "output/listing_rows.h"

namespace {

// Plain records: the comparators below read only the sequence and the size.
std::vector<ListingRow> make_rows(uint32_t count, uint64_t seed) {
  std::vector<ListingRow> rows(count);
  uint64_t state = seed;
  for (uint32_t i = 0; i < count; ++i) {
    rows[i] = ListingRow();
    rows[i].sequence = i;
    state = state * 6364136223846793005u + 1442695040888963407u;
    // Sizes run from 0 to count / 4, so 100 rows share 26 values and ties are frequent. The + 1
    // keeps the divisor above zero for counts below 4.
    rows[i].size = (state >> 33) % (count / 4 + 1);  // many equal keys
  }
  return rows;
}

int by_size(const ListingRow* a, const ListingRow* b, const void*) {
  return a->size < b->size ? -1 : a->size > b->size ? 1 : 0;
}

// Answers that no order satisfies.
int random_answer(const ListingRow*, const ListingRow*, const void* context) {
  // The comparator signature passes the context as const, but the generator must advance its
  // state. Casting const away is valid because the caller passes a variable that is not const.
  auto* state = static_cast<uint64_t*>(const_cast<void*>(context));
  *state = *state * 6364136223846793005u + 1442695040888963407u;
  return static_cast<int>((*state >> 40) % 3) - 1;
}
int always_greater(const ListingRow*, const ListingRow*, const void*) {
  return 1;
}
int always_less(const ListingRow*, const ListingRow*, const void*) {
  return -1;
}
// Not transitive: 0 < 1 < 2 < 0 by sequence modulo 3.
int rock_paper_scissors(const ListingRow* a, const ListingRow* b, const void*) {
  int x = static_cast<int>(a->sequence % 3);
  int y = static_cast<int>(b->sequence % 3);
  if (x == y) return 0;
  // The wrap closes the circle: for 2 against 0, (2 + 1) % 3 is 0, so 2 counts as less than 0.
  return (x + 1) % 3 == y ? -1 : 1;
}

using Sort = void (*)(ListingRow*, uint32_t, RowComparator, const void*);

// Every row is still there exactly once.
void expect_permutation(const std::vector<ListingRow>& rows) {
  std::vector<int> seen(rows.size(), 0);
  for (const ListingRow& row : rows) {
    // Guards the index on the next line. A failure returns from this helper only, and the calling
    // test goes on.
    ASSERT_LT(row.sequence, rows.size());
    ++seen[row.sequence];
  }
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "row " << i;
}

TEST(RowSort, BothSortsOrderByAConsistentComparator) {
  const Sort sorts[] = {sort_rows_with, heap_sort_rows};
  for (Sort sort : sorts) {
    for (uint32_t count : {0u, 1u, 2u, 3u, 13u, 100u, 5000u}) {
      std::vector<ListingRow> rows = make_rows(count, count);
      sort(rows.data(), count, by_size, nullptr);
      expect_permutation(rows);
      for (uint32_t i = 1; i < count; ++i) ASSERT_LE(rows[i - 1].size, rows[i].size) << i;
    }
  }
}

TEST(RowSort, MergeSortKeepsEqualRowsInOrder) {
  std::vector<ListingRow> rows = make_rows(3000, 7);
  sort_rows_with(rows.data(), 3000, by_size, nullptr);
  for (uint32_t i = 1; i < 3000; ++i)
    if (rows[i - 1].size == rows[i].size) {
      // Sequence numbers start out ascending, so they must still ascend within a run of equal
      // sizes.
      ASSERT_LT(rows[i - 1].sequence, rows[i].sequence) << i;
    }
}

// A listing large enough that the halves of its sort run on threads of their own: the order is
// the one a single thread gives (by size, equal sizes in the order the rows came).
TEST(RowSort, LargeSortsOnSeveralThreadsKeepTheSerialOrder) {
  const uint32_t count = 70000;
  std::vector<ListingRow> rows = make_rows(count, 11);
  // Unlike the other tests, this one sorts by an order string and not by a comparator of its own.
  sort_rows_by_order(rows.data(), count, "S");
  expect_permutation(rows);
  for (uint32_t i = 1; i < count; ++i) {
    ASSERT_LE(rows[i - 1].size, rows[i].size) << i;
    if (rows[i - 1].size == rows[i].size) {
      ASSERT_LT(rows[i - 1].sequence, rows[i].sequence) << i;
    }
  }
}

TEST(RowSort, InconsistentComparatorsLoseNoRow) {
  const Sort sorts[] = {sort_rows_with, heap_sort_rows};
  const RowComparator comparators[] = {random_answer, always_greater, always_less,
                                       rock_paper_scissors};
  for (Sort sort : sorts) {
    for (RowComparator compare : comparators) {
      for (uint32_t count : {2u, 17u, 1000u}) {
        std::vector<ListingRow> rows = make_rows(count, 3);
        // Only random_answer reads this state. It starts from the count each time, so a failure
        // can be repeated.
        uint64_t state = count;
        sort(rows.data(), count, compare, &state);
        // No order can be expected from such comparators, only that each row is still present
        // once.
        expect_permutation(rows);
      }
    }
  }
}

}  // namespace
