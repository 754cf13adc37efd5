/*
 * Checks the scaling of a number by its unit letter and the size ranges whose bounds use such
 * units. A table sends texts through read_size_range into a local RangeFilter, while the list test
 * lets parse_size_range link nodes that it then frees itself. A range text needs its closing
 * bracket to be accepted, and what follows the bracket is ignored.
 */
#include "cmdline/range_parsers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "cmdline/settings.h"
#include "control/memory.h"

namespace {

// The number is passed apart from its text, whose two ends bound the search for a unit.
int64_t scaled(int64_t number, const char* field) {
  return scale_size(number, field, field + std::strlen(field));
}

TEST(ScaleSize, UnitsOfTheLastCharacter) {
  EXPECT_EQ(scaled(10, "10K"), 10240);
  EXPECT_EQ(scaled(10, "10KB"), 10240);
  EXPECT_EQ(scaled(10, "10kb"), 10000);
  EXPECT_EQ(scaled(10, "10B"), 10);  // B after a digit is bytes
  EXPECT_EQ(scaled(3, "3M"), 3 * 1024 * 1024);
  EXPECT_EQ(scaled(2, "2g"), 2000000000);
  EXPECT_EQ(scaled(1, "1E"), int64_t{1} << 60);
  EXPECT_EQ(scaled(7, "7x"), 7);
  EXPECT_EQ(scaled(7, ""), 7);
  EXPECT_EQ(scaled(1, "1Z"), 0);  // 2^70 wraps to 0 in 64 bits
}

struct SizeRangeCase {
  const char* text;
  bool accepted;
  int64_t low;
  int64_t high;
  bool one_of;
};

// A signed second bound counts from the first: 100,-50 reaches 50, and the two are then ordered as
// 50 to 100. A missing bound opens its side to 0 or INT64_MAX.
const SizeRangeCase SIZE_RANGE_CASES[] = {
    {"10K,1M]", true, 10240, 1048576, false},
    {"10KB,1MB]", true, 10240, 1048576, false},
    {"10B]", true, 10, 10, false},
    {"1.5K]", true, 1024, 1024, false},  // the fraction is cut, the unit is the last character
    {",]", true, 0, INT64_MAX, false},
    {"100,]", true, 100, INT64_MAX, false},
    {",100]", true, 0, 100, false},
    {"100,+50]", true, 100, 150, false},
    {"100,-50]", true, 50, 100, false},
    {"500,100]", true, 100, 500, false},
    {"?1M,]", true, 1048576, INT64_MAX, true},
    {"?0,10]", true, 0, 10, true},
    {"1k,2k]trailing", true, 1000, 2000, false},
    {"-5]", false, 0, 0, false},
    {"]", false, 0, 0, false},
    {"?]", false, 0, 0, false},
    {"10,20", false, 0, 0, false},
    {"", false, 0, 0, false},
    {"99999999999999999999999]", true, INT64_MAX, INT64_MAX, false},  // saturates
};

TEST(SizeRange, Table) {
  for (const SizeRangeCase& c : SIZE_RANGE_CASES) {
    RangeFilter range;
    bool accepted = read_size_range(c.text, &range);
    EXPECT_EQ(accepted, c.accepted) << c.text;
    if (!accepted || !c.accepted) continue;
    EXPECT_EQ(range.low, c.low) << c.text;
    EXPECT_EQ(range.high, c.high) << c.text;
    EXPECT_EQ(range.one_of, c.one_of) << c.text;
  }
}

TEST(SizeRange, PushesNewestFirstAndLeavesTheListOnFailure) {
  RangeFilter* list = nullptr;
  ASSERT_TRUE(parse_size_range(&list, "1,2]"));
  ASSERT_TRUE(parse_size_range(&list, "5]"));
  EXPECT_FALSE(parse_size_range(&list, "x]"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->low, 5);
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(list->next->high, 2);
  EXPECT_EQ(list->next->next, nullptr);
  // The second node is reached through the first, so it has to be freed first.
  counted_free(list->next);
  counted_free(list);
}

}  // namespace
