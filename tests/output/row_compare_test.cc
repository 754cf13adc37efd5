/*
 * Checks how listing rows are ordered, from the comparison of two names up to whole sorts by an
 * order string. Rows are added to the shared store and then compared by position, or sorted in
 * place and read back as names. The order text is tested along three paths that must agree:
 * compared key by key, compiled once for a sort, and split into single keys. Sorting rearranges
 * the store, so positions refer to the order of adding only until a sort has run.
 */
#include "output/row_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/settings.h"
#include "output/listing_rows.h"
#include "output/row_sort.h"
#include "row_store_fixture.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so the expectations depend on its direction and not
// on its magnitude.
int sign(int value) {
  return value < 0 ? -1 : value > 0 ? 1 : 0;
}

struct NameCase {
  int mode;
  const char* a;
  const char* b;
  int expected;  // the sign
};

TEST(CompareNames, ModesOrderNamesTheirWay) {
  const NameCase cases[] = {
      // numeric (the default): digit runs by value, letters folded to upper case
      {1, "file2", "file10", -1},
      {1, "file10", "file2", 1},
      {1, "a007", "a7", 0},
      {1, "a0", "a00", 0},
      {1, "a01b", "a1c", -1},
      {1, "abc", "ABC", 0},
      {1, "a_", "aB", 1},
      {1, "file", "file.txt", -1},
      {1, "fileA", "file9", 1},
      {1, "x1F", "xA", -1},
      {1, "\xE9", "e", -1},  // signed characters
      // ASCII: folded to lower case, bytes unsigned
      {0, "file2", "file10", 1},
      {0, "a_", "aB", -1},
      {0, "ABC", "abc", 0},
      {0, "\xE9", "e", 1},
      // numbers only: what is not a digit is skipped
      {2, "a-10", "a10", 0},
      {2, "b1", "a1", 0},
      {2, "x1", "y2", -1},
      {2, "file2", "file10", -1},
      // hexadecimal, and only hexadecimal that compares alike
      {3, "x1F", "xA", 1},
      {3, "fileA", "file9", 1},
      {3, "0xff", "0x0FF", 0},
      {4, "x1F", "xA", 1},
      {4, "fileA", "file9", 1},
  };
  // The bound of 260 is longer than the names in the table, so they are compared to their ends.
  for (const NameCase& c : cases)
    EXPECT_EQ(sign(compare_names_in_mode(c.a, c.b, 260, c.mode)), c.expected)
        << "mode " << c.mode << ": " << c.a << " <=> " << c.b;
}

TEST(CompareNames, BoundLimitsTheComparison) {
  for (int mode = 0; mode <= 4; ++mode) {
    // The first three characters agree, so the difference at the fourth is seen only when the
    // bound is 4.
    EXPECT_EQ(compare_names_in_mode("abcX", "abcY", 3, mode), 0) << mode;
    // Numbers-only mode skips the letters.
    EXPECT_EQ(compare_names_in_mode("abcX", "abcY", 4, mode) != 0, mode != 2) << mode;
    // A bound of 0 leaves nothing to compare, so different names are equal.
    EXPECT_EQ(compare_names_in_mode("q", "r", 0, mode), 0) << mode;
  }
  // A digit run ends at the bound.
  EXPECT_EQ(compare_names_in_mode("a12", "a13", 2, 1), 0);
  // With a bound of 2 both names read as "a1"; with 3 the runs are 12 and 13, and the first is
  // smaller.
  EXPECT_EQ(sign(compare_names_in_mode("a12", "a13", 3, 1)), -1);
}

// Rows built the way the walker builds them: size, path and name.
class RowCompareTest : public RowStoreTest {
 protected:
  void add(const char* name, uint64_t size, bool folder = false, uint64_t write = 0,
           const char* links = nullptr) {
    emit_field(NO_SLOT, "%s", "");
    // This empty emission is what sets a folder's row apart from a file's, and the G key relies on
    // it.
    if (folder) emit_field(DIRECTORY_MARK, "%s", "");
    current_row()->size = size;
    current_row()->write_time = write;
    // Access times run opposite to write times, so a test can tell which of the two a key used:
    // writes of 10 and 20 give accesses of 990 and 980. Keep write at 1000 or below, or the
    // subtraction goes below zero.
    current_row()->access_time = 1000 - write;
    emit_field(SIZE, "%13llu ", static_cast<unsigned long long>(size));
    if (links) emit_field(LINKS, "@%-2s ", links);
    emit_field(PATH, "%s", "C:\\dir\\");
    emit_field(NAME, "%s", name);
    emit_field(NO_SLOT, "\n");
  }

  // The names of the rows after sorting them by `order`.
  std::vector<std::string> sorted(const char* order) {
    // This sorts the store itself, so row positions used before the call no longer hold after it.
    sort_rows_by_order(listing_rows(), listing_row_count(), order);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < listing_row_count(); ++i)
      names.push_back(slot_text(&listing_rows()[i], NAME));
    return names;
  }

  int compare(const char* order, int left, int right) {
    return sign(compare_rows_by(order, &listing_rows()[left], &listing_rows()[right]));
  }

  void add_mixed() {
    add("file10.txt", 300);
    add("Beta", 0, true);
    add("file2.txt", 100);
    add("alpha", 0, true);
    add("file2.doc", 200);
  }
};

using Names = std::vector<std::string>;

TEST_F(RowCompareTest, OrdersSortTheirWay) {
  struct OrderCase {
    const char* order;
    Names expected;
  };
  // R turns the whole order round, while - turns only the key after it: "-SN" puts size 300 first,
  // yet the two folders of size 0 still come as alpha, Beta. Under "E-N" the folders lead because
  // they have no extension, and names run backwards within each extension.
  const OrderCase cases[] = {
      {"GNEP", {"alpha", "Beta", "file2.doc", "file2.txt", "file10.txt"}},
      {"RGNEP", {"file10.txt", "file2.txt", "file2.doc", "Beta", "alpha"}},
      {"-GN", {"file2.doc", "file2.txt", "file10.txt", "alpha", "Beta"}},
      {"SN", {"alpha", "Beta", "file2.txt", "file2.doc", "file10.txt"}},
      {"-SN", {"file10.txt", "file2.doc", "file2.txt", "alpha", "Beta"}},
      {"E-N", {"Beta", "alpha", "file2.doc", "file10.txt", "file2.txt"}},
      {"RN", {"file10.txt", "file2.txt", "file2.doc", "Beta", "alpha"}},
  };
  for (const OrderCase& c : cases) {
    // The rows of the previous case must go first, or they would be sorted in with the new ones.
    release_listing_rows();
    add_mixed();
    EXPECT_EQ(sorted(c.order), c.expected) << c.order;
  }
}

// The order read once for a sort answers every pair of rows as the order read per comparison.
TEST_F(RowCompareTest, CompiledOrdersAnswerAsTheOrderText) {
  add_mixed();
  // These two rows tie with the first file2.txt by name, as case is folded, so the keys after N
  // get to decide.
  add("file2.txt", 150, false, 7, "2");
  add("FILE2.TXT", 100, false, 9, "1");
  const char* orders[] = {"GNEP", "RGNEP", "-GN",   "-SN", "E-N", "RS-N",   "RR-N",  "-RN", "NUS",
                          "#N",   "A-E",   "TW-TA", "-D",  "@N",  "MSHA9N", "R-R-S", "",    "U"};
  for (const char* order : orders) {
    CompiledOrder compiled = compile_order(order);
    // A compiled order may be used only when it is marked usable, so the test stops here
    // otherwise.
    ASSERT_TRUE(compiled.usable) << order;
    for (uint32_t i = 0; i < listing_row_count(); ++i) {
      for (uint32_t j = 0; j < listing_row_count(); ++j) {
        const ListingRow* a = &listing_rows()[i];
        const ListingRow* b = &listing_rows()[j];
        // The results must be equal as numbers, not just in sign. The pairs include both
        // directions and each row against itself.
        EXPECT_EQ(compare_rows_compiled(compiled, a, b), compare_rows_by(order, a, b))
            << order << " " << i << " " << j;
      }
    }
  }
  // Keys that the comparison rejects, and traced comparisons, are left to compare_rows_by.
  for (const char* order : {"NX", "TQ", "MZ"}) EXPECT_FALSE(compile_order(order).usable) << order;
  // GNEP was usable above, so tracing alone makes the difference here. TearDown restores the
  // setting.
  g_settings.trace = true;
  EXPECT_FALSE(compile_order("GNEP").usable);
}

TEST_F(RowCompareTest, ReverseAllAndReverseNextReverseOnce) {
  add("a", 1);
  add("b", 1);
  // Both rows have size 1, so S ties and N decides. By name alone "a" before "b" gives -1; R
  // together with - gives 1, one reversal and not two that cancel out.
  EXPECT_EQ(compare("RS-N", 0, 1), 1);
  EXPECT_EQ(compare("RSN", 0, 1), 1);
  EXPECT_EQ(compare("RR-N", 0, 1), 1);
  EXPECT_EQ(compare("-RN", 0, 1), 1) << "R ends the reach of -";
  EXPECT_EQ(compare("-SN", 0, 1), -1) << "- reaches only the next key";
}

TEST_F(RowCompareTest, KeysAfterUAreIgnored) {
  add("b", 1);
  add("a", 2);
  add("a", 1);
  // Rows 1 and 2 share a name. U stops the comparison at that tie, while "NS" goes on to the sizes
  // 2 and 1 and gives 1.
  EXPECT_EQ(compare("NUS", 1, 2), 0);
  EXPECT_EQ(compare("NS", 1, 2), 1);
  EXPECT_EQ(compare("U", 0, 1), 0);
  EXPECT_EQ(compare("", 0, 1), 0);
}

TEST_F(RowCompareTest, TimeKeysAndTheFirstShownTime) {
  add("a", 1, false, 10);
  add("b", 1, false, 20);
  EXPECT_EQ(compare("TW", 0, 1), -1);
  EXPECT_EQ(compare("TA", 0, 1), 1);
  EXPECT_EQ(compare("D", 0, 1), -1);
  // The setting points at this array, so changing its first letter makes D switch from write time
  // to access time, which runs the other way.
  time_fields_[0] = 'A';
  EXPECT_EQ(compare("D", 0, 1), 1);
}

TEST_F(RowCompareTest, TextKeysCompareTheEmittedText) {
  add("a", 1, false, 0, "12");
  add("b", 1, false, 0, "9");
  // A left-aligned count orders as text: 12 before 9.
  EXPECT_EQ(compare("@", 0, 1), -1);
  EXPECT_EQ(compare("-@", 0, 1), 1);
}

TEST_F(RowCompareTest, StreamRowsFollowTheirFile) {
  add("a.txt", 10);
  add("b.txt", 10);
  ListingRow file = listing_rows()[0];  // the snapshot of the file's row
  add("a.txt:one", 5);
  add("a.txt:two", 7);
  // The parent pointers refer to the local copy and not to a row of the store, so they still hold
  // after sorted() has moved the rows. The copy must outlive these comparisons.
  listing_rows()[2].parent = &file;
  listing_rows()[3].parent = &file;
  EXPECT_EQ(compare("GNEP", 2, 0), 1) << "after its file";
  EXPECT_EQ(compare("GNEP", 0, 2), -1);
  EXPECT_EQ(compare("-NEP", 2, 0), -1) << "before it under a reversed first key";
  EXPECT_EQ(compare("GNEP", 2, 1), -1) << "by the file's row against other rows";
  EXPECT_EQ(compare("GNEP", 2, 3), -1) << "streams of one file by their own names";
  // The streams' own sizes, 5 and 7, are compared here; the minus turns -1 into 1.
  EXPECT_EQ(compare("-S", 2, 3), 1);
  EXPECT_EQ(sorted("GNEP"), (Names{"a.txt", "a.txt:one", "a.txt:two", "b.txt"}));
}

TEST_F(RowCompareTest, SortKeysAreRecognised) {
  struct KeyCase {
    const char* text;
    SortKeyMatch match;
    SortKeyId id;
    int length;
  };
  // The length is the number of characters the key takes up, so a parser knows where the next key
  // starts: "MSHA256N" gives 7 and leaves N. Failed matches have a length too, such as 5 for
  // "MSHA2N".
  const KeyCase cases[] = {
      {"GN", SORT_KEY_FOUND, SORT_KEY_DIRECTORY, 1},
      {"\\", SORT_KEY_FOUND, SORT_KEY_FOLDER_COUNT, 1},
      {"TC", SORT_KEY_FOUND, SORT_KEY_CREATION, 2},
      {"MC", SORT_KEY_FOUND, SORT_KEY_CRC32, 2},
      {"MSHA256N", SORT_KEY_FOUND, SORT_KEY_SHA256, 7},
      {"MSHA2N", SORT_KEY_UNKNOWN_SHA, SORT_KEY_COUNT, 5},
      {"MSX", SORT_KEY_UNKNOWN_SHA, SORT_KEY_COUNT, 2},
      {"MX", SORT_KEY_BAD_CHECKSUM, SORT_KEY_COUNT, 2},
      {"M", SORT_KEY_BAD_CHECKSUM, SORT_KEY_COUNT, 1},
      {"TQ", SORT_KEY_BAD_TIME, SORT_KEY_COUNT, 2},
      {"#", SORT_KEY_MODIFIER, SORT_KEY_COUNT, 1},
      {"Q", SORT_KEY_BAD_FIELD, SORT_KEY_COUNT, 1},
  };
  for (const KeyCase& c : cases) {
    SortKeyRef key = match_sort_key(c.text);
    EXPECT_EQ(key.match, c.match) << c.text;
    EXPECT_EQ(key.length, c.length) << c.text;
    // The id has a meaning only for a key that was found; SORT_KEY_COUNT just fills the column in
    // the other cases.
    if (c.match == SORT_KEY_FOUND) {
      EXPECT_EQ(key.id, c.id) << c.text;
    }
  }
}

TEST_F(RowCompareTest, UnvalidatedKeysEndTheRun) {
  add("a", 1);
  add("a", 1);
  // Both rows are named "a", so N ties and the comparison gets as far as Q. EXPECT_DEATH runs the
  // call in a child process, so the test itself carries on.
  EXPECT_DEATH(compare("NQ", 0, 1), "Invalid sort order: Q");
  EXPECT_DEATH(compare("TX", 0, 1), "Invalid time sort: TX");
  time_fields_[0] = 'S';
  EXPECT_DEATH(compare("D", 0, 1), "Invalid times printed: /T:S");
  // An unknown SHA compares as equal.
  EXPECT_EQ(compare("MSHA7", 0, 1), 0);
}

TEST_F(RowCompareTest, TraceShowsEachKeyAndTheResult) {
  add("b", 1);
  add("a", 1);
  // Tracing goes on after the rows are built and before stdout is captured, so the capture holds
  // the output of one comparison.
  g_settings.trace = true;
  testing::internal::CaptureStdout();
  compare("-GN", 0, 1);
  std::string trace = testing::internal::GetCapturedStdout();
  // Two files tie under G, which the minus leaves at 0. N then gives 1 because "b" sorts after
  // "a", and that is the result after the equals sign.
  EXPECT_EQ(trace, " 5201>QS 0\"b\"<=>1\"a\" (0\"b\"<=>1\"a\")  G2>0 N2>1= 1\n");
}

}  // namespace
