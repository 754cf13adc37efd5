#include "output/path_rank.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cmdline/settings.h"
#include "output/listing_rows.h"
#include "output/row_compare.h"
#include "output/row_sort.h"
#include "row_store_fixture.h"

namespace {

int sign(int value) {
  return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Paths that tie, nest, differ in case and in leading zeros, an empty path, and rows without a
// path slot (nullptr). The last two names differ only in the last byte of their sort keys.
const char* const PATHS[] = {"C:\\d1\\", "C:\\d01\\",     "C:\\D1\\",  "C:\\d2\\",   "C:\\d10\\",
                             "C:\\",     "C:\\d1\\sub\\", "C:\\a b\\", "C:\\\xE9\\", "",
                             "C:",       "C:\\d1\\x1\\",  nullptr};
const char* const NAMES[] = {"x.txt", "X.TXT", "file01.txt", "file1.txt",       "d1",
                             "sub",   "n.01",  "N.1",        "a.b [x.y]",       "a.b",
                             "p.b",   "p.a",   "p.c",        "ppppppppppppppb", "ppppppppppppppa"};

class PathRankTest : public RowStoreTest {
 protected:
  void add(const char* path, const char* name, bool folder, const char* after = nullptr) {
    emit_field(NO_SLOT, "%s", "");
    if (folder) emit_field(DIRECTORY_MARK, "%s", "");
    emit_field(SIZE, "%13u ", 5u);
    if (path) emit_field(PATH, "%s", path);
    emit_field(NAME, "%s", name);
    if (after) emit_field(JUNCTION_TARGET, "%s", after);
    emit_field(NO_SLOT, "\n");
  }
  // Every name in every path, as a recursive listing repeats names across folders; one name
  // with a text after it that reads like the end of another name.
  void add_tree() {
    bool folder = false;
    for (const char* path : PATHS) {
      for (const char* name : NAMES) add(path, name, folder = !folder && name[0] == 'd');
      add(path, "a.b", false, " [x.y]");
    }
  }
  // The row sequences after sorting a copy of the rows.
  std::vector<uint32_t> sequences() {
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < listing_row_count(); ++i) order.push_back(listing_rows()[i].sequence);
    return order;
  }
};

// Where ranks decide, they decide as the path key compares the rows' texts; and they do decide
// for paths of equal depth that differ.
TEST_F(PathRankTest, RanksAnswerAsThePathKey) {
  for (int mode : {0, 1}) {
    release_listing_rows();
    g_settings.name_order_mode = mode;
    add_tree();
    PathRanks ranks;
    ASSERT_TRUE(rank_row_paths(listing_rows(), listing_row_count(), &ranks));
    uint32_t decided = 0;
    for (uint32_t a = 0; a < listing_row_count(); ++a) {
      for (uint32_t b = 0; b < listing_row_count(); ++b) {
        int result = 0;
        if (!compare_path_ranks(ranks, a, b, &result)) continue;
        ++decided;
        const ListingRow* x = &listing_rows()[a];
        const ListingRow* y = &listing_rows()[b];
        EXPECT_EQ(result, sign(compare_rows_on_key(SORT_KEY_PATH, x, y)))
            << "mode " << mode << ": " << slot_text(x, PATH) << " <=> " << slot_text(y, PATH);
      }
    }
    EXPECT_GT(decided, listing_row_count() * 4) << mode;
    release_path_ranks(&ranks);
  }
  PathRanks ranks;
  g_settings.name_order_mode = 2;
  EXPECT_FALSE(rank_row_paths(listing_rows(), listing_row_count(), &ranks)) << "numbers only";
  g_settings.name_order_mode = 1;
  release_listing_rows();
  for (const char* name : NAMES) add("C:\\one\\", name, false);
  add("", "no path", false);
  EXPECT_FALSE(rank_row_paths(listing_rows(), listing_row_count(), &ranks)) << "one folder";
  add("C:\\two\\", "x", false);
  ASSERT_TRUE(rank_row_paths(listing_rows(), listing_row_count(), &ranks));
  release_path_ranks(&ranks);
}

int by_order_text(const ListingRow* a, const ListingRow* b, const void* order) {
  return compare_rows_by(static_cast<const char*>(order), a, b);
}

// The keyed sort with its cheap ties orders rows exactly as the order text compares them, also
// when one row gets no key (a name whose digit run is too long to encode).
TEST_F(PathRankTest, KeyedSortKeepsTheExactOrder) {
  const std::string long_run = "n" + std::string(300, '7');
  for (bool unkeyed : {false, true}) {
    for (int mode : {0, 1}) {
      for (const char* order :
           {"GNEP", "RGNEP", "GN-P", "NP", "GNSEP", "GN", "NE", "N-EP", "GNEPS", "GNPE", "RN-E"}) {
        g_settings.name_order_mode = mode;
        std::vector<uint32_t> expected;
        for (bool keyed_sort : {false, true}) {
          release_listing_rows();
          add_tree();
          if (unkeyed) add("C:\\d1\\", long_run.c_str(), false);
          if (keyed_sort) {
            sort_rows_by_order(listing_rows(), listing_row_count(), order);
          } else {
            sort_rows_with(listing_rows(), listing_row_count(), by_order_text, order);
            expected = sequences();
          }
        }
        EXPECT_EQ(sequences(), expected) << "mode " << mode << " " << order << " " << unkeyed;
      }
    }
  }
}

// A listing large enough that its keys are made on threads of their own sorts as the serial
// comparison does, also when one row of the last part gets no key; forwards and reversed, in
// both name modes, with names whose keys share long starts and end at different bytes.
TEST_F(PathRankTest, LargeKeyedSortsKeepTheExactOrder) {
  constexpr uint32_t ROWS = 70000;
  const std::string long_run = "n" + std::string(300, '7');
  const char* const FORMATS[] = {"f%u.t%u", "file%06u.t%u", "d%u", "FILE%u0000000%u"};
  for (bool unkeyed : {false, true}) {
    for (int mode : {0, 1}) {
      for (const char* order : {"GNEP", "RGNEP"}) {
        if (unkeyed && (mode == 0 || order[0] == 'R')) continue;
        g_settings.name_order_mode = mode;
        std::vector<uint32_t> expected;
        for (bool keyed_sort : {false, true}) {
          release_listing_rows();
          uint32_t state = 12345;
          for (uint32_t i = 0; i < ROWS; ++i) {
            state = state * 1103515245u + 12345u;
            char name[64];
            std::snprintf(name, sizeof name, FORMATS[(state >> 12) % 4], (state >> 8) % 5000,
                          (state >> 20) % 3);
            const char* path = (state >> 4) % 2 ? "C:\\d1\\" : "C:\\d2\\";
            add(path, unkeyed && i == ROWS - 10 ? long_run.c_str() : name, name[0] == 'd');
          }
          if (keyed_sort) {
            sort_rows_by_order(listing_rows(), listing_row_count(), order);
          } else {
            sort_rows_with(listing_rows(), listing_row_count(), by_order_text, order);
            expected = sequences();
          }
        }
        EXPECT_EQ(sequences(), expected) << unkeyed << " mode " << mode << " " << order;
      }
    }
  }
  g_settings.name_order_mode = 1;
}

}  // namespace
