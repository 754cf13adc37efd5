#include "control/bounded_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "control/failure.h"

namespace {

// The joined text is what bounded_format makes of one "%s" per text, for every buffer size:
// cut at size - 1 (also inside the first text, or exactly between two), always terminated.
// The same bytes come from bounded_format with a single "%s" of the whole text.
TEST(BoundedJoin, CutsAsTheFormatterDoes) {
  struct JoinCase {
    const char* a;
    const char* b;
    const char* c;
  };
  const JoinCase cases[] = {
      {"C:", "\\dir\\", "name.txt"},
      {"", "", ""},
      {"", "\\x\\", ""},
      {"abc", "", "defg"},
  };
  for (const JoinCase& c : cases) {
    size_t total = std::strlen(c.a) + std::strlen(c.b) + std::strlen(c.c);
    for (size_t size = 0; size <= total + 2; ++size) {
      char expected[32];
      char joined[32];
      std::memset(expected, '#', sizeof expected);
      std::memset(joined, '#', sizeof joined);
      size_t want = bounded_format(expected, size, "%s%s%s", c.a, c.b, c.c);
      size_t got = bounded_join(joined, size, {c.a, c.b, c.c});
      std::string label =
          std::string(c.a) + "|" + c.b + "|" + c.c + " size " + std::to_string(size);
      EXPECT_EQ(got, want) << label;
      EXPECT_EQ(std::memcmp(joined, expected, sizeof joined), 0) << label;
      // The formatter's own shortcut for a single "%s" keeps the same bytes.
      std::string whole = std::string(c.a) + c.b + c.c;
      char single[32];
      std::memset(single, '#', sizeof single);
      EXPECT_EQ(bounded_format(single, size, "%s", whole.c_str()), want) << label;
      EXPECT_EQ(std::memcmp(single, expected, sizeof single), 0) << label;
    }
  }
}

// A folder's prefix joined once and each name appended after it gives the whole joined path.
TEST(BoundedJoin, AppendAfterAPrefixEqualsTheWholeJoin) {
  for (size_t size = 1; size <= 16; ++size) {
    char whole[16];
    char appended[16];
    size_t want = bounded_join(whole, size, {"C:", "\\ab\\", "file.c"});
    size_t prefix = bounded_join(appended, size, {"C:", "\\ab\\"});
    EXPECT_EQ(bounded_append(appended, size, prefix, "file.c"), want) << size;
    EXPECT_STREQ(appended, whole) << size;
  }
}

}  // namespace
