#include "output/order_key.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Names whose orders differ where keys are easy to get wrong: case folding (and "_" between
// the upper and lower case letters), bytes above 127, digit runs with and without leading
// zeros, runs that end the name or reach the end of its first 16 bytes, names of 15, 16 and 17
// characters, names equal in their first 16 bytes, leading zeros that shift a run past them,
// and the characters next to the digit runs' encoding ("/" and ":").
const char* const NAMES[] = {
    "",
    "a",
    "A",
    "_",
    "a_b",
    "aZb",
    "a[b",
    "\xE9",
    "\xE9t\xE9",
    "\x7F",
    "a/b",
    "a:b",
    "a.b",
    "file000002.txt",
    "file2.txt",
    "FILE02.TXT",
    "file0",
    "file00",
    "file",
    "file10",
    "file9",
    "0",
    "00",
    "007",
    "7",
    "x9y",
    "x09y",
    "x9",
    "abcdefghijklmno",
    "abcdefghijklmnop",
    "abcdefghijklmnopq",
    "ABCDEFGHIJKLMNOP",
    "abcdefghijklmnopr",
    "abcdefghijklmnopqrstuvwxyz1",
    "abcdefghijklmnopqrstuvwxyz2",
    "abcdefghijklmn12",
    "abcdefghijklmn123",
    "abcdefghijklmn124",
    "abcdefghijklmn1234567",
    "abcdefghijklmn999",
    "abcdefghijkl0001234",
    "abcdefghijkl999",
    "abcdefghijklmno9",
    "n00000000000000000001",
    "n00000000000000000002",
    "n0000000000000000000",
    "n1",
    "12345678901234567890",
    "12345678901234567891",
    "a1b2c3d4e5f6g7h8",
    "a1b2c3d4e5f6g7h9",
    "file12.t1",
    "file12.t2",
    "d1",
};

class OrderKeyTest : public RowStoreTest {
 protected:
  void add(const std::string& name, bool folder, const char* after = nullptr) {
    emit_field(NO_SLOT, "%s", "");
    if (folder) emit_field(DIRECTORY_MARK, "%s", "");
    emit_field(PATH, "%s", "C:\\d\\");
    emit_field(NAME, "%s", name.c_str());
    if (after) emit_field(JUNCTION_TARGET, "%s", after);
    emit_field(NO_SLOT, "\n");
  }

  // Every name as a file and as a folder, and some with a text after the name.
  void add_names(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      add(name, false);
      add(name, true);
    }
    add("a.b", false, " [x.y]");
    add("abcdefghijklmn", false, "1234567");
  }

  // Names of the characters that matter to keys, from a fixed seed.
  static std::vector<std::string> generated_names(uint32_t count) {
    static const char ALPHABET[] = "aAzZ_09105.\xE9~";
    std::vector<std::string> names;
    uint32_t state = 2024;
    for (uint32_t i = 0; i < count; ++i) {
      state = state * 1103515245u + 12345u;
      uint32_t length = (state >> 16) % 21;
      std::string name;
      for (uint32_t k = 0; k < length; ++k) {
        state = state * 1103515245u + 12345u;
        name += ALPHABET[(state >> 16) % (sizeof ALPHABET - 1)];
      }
      names.push_back(name);
    }
    return names;
  }

  static std::vector<std::string> all_names() {
    std::vector<std::string> names(std::begin(NAMES), std::end(NAMES));
    for (const std::string& name : generated_names(400)) names.push_back(name);
    return names;
  }
};

// Two rows whose keys differ compare as their keys do; two rows with equal complete keys
// compare equal on the folder mark and the name. Checked for every pair, in both name modes,
// with and without the folder mark.
TEST_F(OrderKeyTest, KeysAnswerAsTheFullComparison) {
  for (int mode : {0, 1}) {
    g_settings.name_order_mode = mode;
    for (const char* order : {"N", "GN"}) {
      release_listing_rows();
      add_names(all_names());
      OrderKeyPlan plan = plan_order_keys(order);
      ASSERT_TRUE(plan.usable);
      const ListingRow* rows = listing_rows();
      uint32_t count = listing_row_count();
      std::vector<OrderKey> keys(count);
      std::vector<bool> complete(count);
      for (uint32_t i = 0; i < count; ++i) {
        bool whole = false;
        ASSERT_TRUE(row_order_key(plan, &rows[i], &keys[i], &whole)) << slot_text(&rows[i], NAME);
        complete[i] = whole;
      }
      uint32_t equal_keys = 0;
      for (uint32_t a = 0; a < count; ++a) {
        for (uint32_t b = 0; b < count; ++b) {
          int expected = sign(compare_rows_by(order, &rows[a], &rows[b]));
          int keyed = keys[a] < keys[b] ? -1 : keys[a] > keys[b] ? 1 : 0;
          if (keyed == 0 && !(complete[a] && complete[b])) continue;
          if (keyed == 0) ++equal_keys;
          ASSERT_EQ(keyed, expected)
              << "mode " << mode << " " << order << ": \"" << slot_text(&rows[a], NAME)
              << "\" <=> \"" << slot_text(&rows[b], NAME) << "\"";
        }
      }
      EXPECT_GT(equal_keys, count) << "some names tie on their complete keys";
    }
  }
}

// Rows that get no key: stream rows aside, a digit run longer than the key reads and a name
// whose comparison bound is shorter than the key's reach.
TEST_F(OrderKeyTest, NamesPastTheKeysReachGetNoKey) {
  g_settings.name_order_mode = 1;
  add("n" + std::string(300, '7'), false);
  add("n" + std::string(300, '0') + "1", false);
  add(std::string(300, 'a'), false);
  OrderKeyPlan plan = plan_order_keys("GN");
  OrderKey key;
  EXPECT_FALSE(row_order_key(plan, &listing_rows()[0], &key));
  EXPECT_FALSE(row_order_key(plan, &listing_rows()[1], &key));
  bool complete = true;
  EXPECT_TRUE(row_order_key(plan, &listing_rows()[2], &key, &complete));
  EXPECT_FALSE(complete);
  release_listing_rows();
  add(std::string(4000, 'b'), false);
  EXPECT_FALSE(row_order_key(plan, &listing_rows()[0], &key)) << "a short comparison bound";
  EXPECT_FALSE(plan_order_keys("SN").usable);
  g_settings.trace = true;
  EXPECT_FALSE(plan_order_keys("N").usable);
}

int by_order_text(const ListingRow* a, const ListingRow* b, const void* order) {
  return compare_rows_by(static_cast<const char*>(order), a, b);
}

// The rows' sequence numbers once sorted by `order`: with the keyed sort, or by the comparison
// alone.
std::vector<uint32_t> sorted_sequences(const char* order, bool keyed) {
  if (keyed)
    sort_rows_by_order(listing_rows(), listing_row_count(), order);
  else
    sort_rows_with(listing_rows(), listing_row_count(), by_order_text, order);
  std::vector<uint32_t> sequences;
  for (uint32_t i = 0; i < listing_row_count(); ++i)
    sequences.push_back(listing_rows()[i].sequence);
  return sequences;
}

// The keyed sort orders the names exactly as the comparison sort does, for the orders with a
// key, reversed, with several keys and ties.
TEST_F(OrderKeyTest, KeyedSortsKeepTheComparisonOrder) {
  for (int mode : {0, 1}) {
    g_settings.name_order_mode = mode;
    for (const char* order : {"N", "GN", "RGN", "RN", "GNE", "GNEP", "N-E", "RGN-EP", "GNS"}) {
      std::vector<uint32_t> expected;
      for (bool keyed : {false, true}) {
        release_listing_rows();
        add_names(all_names());
        std::vector<uint32_t> sequences = sorted_sequences(order, keyed);
        if (keyed) {
          EXPECT_EQ(sequences, expected) << "mode " << mode << " " << order;
        } else {
          expected = sequences;
        }
      }
    }
  }
}

// Listings large enough that their parts are split by wide digits, whose names first differ
// in the high word of the key, across its two words, in the low word, and in its last byte;
// forwards and reversed, in both name modes.
TEST_F(OrderKeyTest, LargeSplitsKeepTheComparisonOrder) {
  constexpr uint32_t ROWS = 20000;
  static const char ALPHABET[] = "aB_7.0z9~";
  for (int mode : {0, 1}) {
    g_settings.name_order_mode = mode;
    for (size_t shared : {size_t{3}, size_t{7}, size_t{9}, size_t{15}}) {
      for (const char* order : {"N", "RN"}) {
        std::vector<uint32_t> expected;
        for (bool keyed : {false, true}) {
          release_listing_rows();
          uint32_t state = 99;
          for (uint32_t i = 0; i < ROWS; ++i) {
            std::string name(shared, 'q');
            for (int k = 0; k < 3; ++k) {
              state = state * 1103515245u + 12345u;
              name += ALPHABET[(state >> 16) % (sizeof ALPHABET - 1)];
            }
            add(name, false);
          }
          std::vector<uint32_t> sequences = sorted_sequences(order, keyed);
          if (keyed) {
            EXPECT_EQ(sequences, expected) << "mode " << mode << " " << order << " " << shared;
          } else {
            expected = sequences;
          }
        }
      }
    }
  }
}

}  // namespace
