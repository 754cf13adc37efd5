/*
 * Checks how the process exit level is computed from the global settings and listing totals, and
 * how an error code from a failed lookup is turned into a level. Each table row is written into
 * g_settings and g_listing_totals, then compute_error_level or not_found_level is called and
 * compared. Because those functions read globals, the fixture resets both before and after each
 * test, so a row needs to set only what it depends on. The last test goes one step further and
 * lets not_found_exit end a process, to compare the status the system reports.
 */
#include "control/error_level.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cmdline/settings.h"
#include "output/listing_totals.h"
#include "platform/process.h"

namespace {

class ErrorLevel : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    g_settings = Settings();
    g_listing_totals = {0, 0, 0, 0, 0};
  }
  // Keeps the order of the pairs, which the first-match cases depend on. Entries beyond the new
  // count stay in the array from an earlier call, and the list must fit the array.
  static void codes(const std::vector<ErrorLevelCode>& pairs) {
    g_settings.errorlevel_code_count = 0;
    for (const ErrorLevelCode& p : pairs)
      g_settings.errorlevel_codes[g_settings.errorlevel_code_count++] = p;
  }
};

constexpr uint64_t GIB = uint64_t{1} << 30;

TEST_F(ErrorLevel, KindsOverTotals) {
  struct Case {
    int kind;
    ListingTotals totals;  // files, directories, bytes, compressed files, compressed bytes
    int fallback;
    int expected;
  };
  // Results that do not fit a non-negative int become 2147483647. UINT64_MAX + 2 entries would
  // wrap to 1 in 64-bit arithmetic, so that row needs the overflow to be noticed. An offset n
  // after a unit kind divides by the unit to the power n + 1: offset 2 turns 5 * GIB + 7 into 5.
  // From offset 6 on the divisor exceeds 64 bits and the level is 0.
  const Case cases[] = {
      {LEVEL_DEFAULT, {9, 9, 9, 9, 9}, 0, 0},
      {LEVEL_DEFAULT, {9, 9, 9, 9, 9}, 17, 17},
      {LEVEL_DEFAULT, {}, -1, 2147483647},
      {LEVEL_FOLDERS, {3, 4, 0, 0, 0}, 0, 4},
      {LEVEL_FILES, {3, 4, 0, 0, 0}, 0, 3},
      {LEVEL_FILES, {3000000000, 0, 0, 0, 0}, 0, 2147483647},
      {LEVEL_ENTRIES, {3, 4, 0, 0, 0}, 0, 7},
      {LEVEL_ENTRIES, {UINT64_MAX, 2, 0, 0, 0}, 0, 2147483647},
      {LEVEL_BYTES, {0, 0, 5000, 0, 0}, 0, 5000},
      {LEVEL_BYTES, {0, 0, uint64_t{1} << 40, 0, 0}, 0, 2147483647},
      {LEVEL_BYTES_BASE2, {0, 0, 5000, 0, 0}, 0, 4},  // KB rounds down
      {LEVEL_BYTES_BASE2, {0, 0, 1023, 0, 0}, 0, 0},
      {LEVEL_BYTES_BASE2 + 2, {0, 0, 5 * GIB + 7, 0, 0}, 0, 5},   // GB
      {LEVEL_BYTES_BASE2 + 5, {0, 0, UINT64_MAX, 0, 0}, 0, 15},   // EB: 2^64 / 2^60
      {LEVEL_BYTES_BASE2 + 6, {0, 0, UINT64_MAX, 0, 0}, 0, 0},    // ZB
      {LEVEL_BYTES_BASE2 + 7, {0, 0, UINT64_MAX, 0, 0}, 0, 0},    // YB
      {LEVEL_BYTES_BASE10, {0, 0, 5000, 0, 0}, 0, 5},             // kb
      {LEVEL_BYTES_BASE10 + 1, {0, 0, 2999999, 0, 0}, 0, 2},      // mb
      {LEVEL_BYTES_BASE10 + 5, {0, 0, UINT64_MAX, 0, 0}, 0, 18},  // eb
      {LEVEL_BYTES_BASE10 + 7, {0, 0, UINT64_MAX, 0, 0}, 0, 0},   // yb
      {LEVEL_COMPRESSED_FILES, {5, 0, 0, 2, 0}, 0, 2},
      {LEVEL_BYTES_SAVED, {0, 0, 9000, 0, 4000}, 0, 5000},
      {LEVEL_BYTES_SAVED, {0, 0, 1, 0, 2}, 0, 2147483647},  // unsigned difference
      {LEVEL_COMPRESSED_BYTES, {0, 0, 9000, 0, 4000}, 0, 4000},
      {LEVEL_COMPRESSED_BASE2, {0, 0, 90000, 0, 4096}, 0, 4},                // KBC
      {LEVEL_COMPRESSED_BASE2 + 7, {0, 0, 0, 0, UINT64_MAX}, 0, 0},          // YBC
      {LEVEL_COMPRESSED_BASE10, {0, 0, 90000, 0, 4096}, 0, 4},               // kbc
      {LEVEL_COMPRESSED_BASE10 + 2, {0, 0, 0, 0, 7 * 1000000000ull}, 0, 7},  // gbc
      {LEVEL_VERSION, {}, 0, 6040},
  };
  for (const Case& c : cases) {
    g_settings.errorlevel_kind = c.kind;
    g_listing_totals = c.totals;
    EXPECT_EQ(compute_error_level(c.fallback), c.expected) << "kind " << c.kind;
  }
}

TEST_F(ErrorLevel, NumberAndProcess) {
  struct Case {
    int value;
    int expected;
  };
  // A negative value is not a valid level and saturates just as a too large total does.
  const Case cases[] = {
      {7, 7}, {0, 0}, {2147483647, 2147483647}, {-5, 2147483647}, {-1, 2147483647}};
  g_settings.errorlevel_kind = LEVEL_NUMBER;
  for (const Case& c : cases) {
    g_settings.errorlevel_value = c.value;
    EXPECT_EQ(compute_error_level(0), c.expected) << c.value;
  }
  g_settings.errorlevel_kind = LEVEL_PROCESS;
  EXPECT_EQ(compute_error_level(0), static_cast<int>(process_id()));
}

TEST_F(ErrorLevel, NotFoundMapping) {
  struct Case {
    std::vector<ErrorLevelCode> pairs;
    uint32_t code;
    int expected;
  };
  // A pair with code 0 is the general one. With level -1 it gives the fixed levels 1 to 5 for the
  // first five codes, while with level 9 it gives 9 itself.
  const Case cases[] = {
      {{{0, -1}}, 2, 1},     // file not found
      {{{0, -1}}, 53, 2},    // network path not found
      {{{0, -1}}, 5, 3},     // access denied
      {{{0, -1}}, 1326, 4},  // logon failure
      {{{0, -1}}, 123, 5},   // invalid name
      {{{0, -1}}, 3, -1},    // any other code: the general pair's level
      {{{0, 9}}, 3, 9},          {{{5, 7}}, 5, 7},
      {{{5, 7}, {2, 8}}, 2, 8},  {{{5, 7}, {5, 8}}, 5, 7},   // the first pair wins
      {{{0, -1}, {2, 8}}, 2, 1},                             // a general pair first ends the scan
      {{{2, 8}, {0, -1}}, 2, 8}, {{{5, 7}}, 2, 2147483647},  // no pair: compute_error_level(-1)
  };
  for (const Case& c : cases) {
    codes(c.pairs);
    EXPECT_EQ(not_found_level(c.code), c.expected) << "code " << c.code;
  }
  // Code 2 matches no pair here, so the configured kind decides: the level is the file count 4 and
  // not the saturated fallback.
  codes({{5, 7}});
  g_settings.errorlevel_kind = LEVEL_FILES;
  g_listing_totals.files = 4;
  EXPECT_EQ(not_found_level(2), 4);
}

// The process keeps 8 bits of its status: out-of-range levels end with 255, never wrap to 0.
TEST_F(ErrorLevel, NotFoundExitStatus) {
  struct Case {
    std::vector<ErrorLevelCode> pairs;
    int status;
  };
  // The low 8 bits of 256 are 0, which would read as success, so 255 is expected. The pair {7, 1}
  // does not match code 2, so its level is 2147483647 and also ends as 255.
  const Case cases[] = {
      {{{0, -1}}, 1}, {{{2, 200}}, 200}, {{{2, 256}}, 255}, {{{2, -1}}, 255}, {{{7, 1}}, 255},
  };
  g_settings.pause_at_exit = 2;
  for (const Case& c : cases) {
    codes(c.pairs);
    // The exit runs in a child process, which sees the settings made above and leaves the test
    // program running.
    EXPECT_EXIT(not_found_exit(2), ::testing::ExitedWithCode(c.status), "");
  }
}

}  // namespace
