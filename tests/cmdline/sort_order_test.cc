/*
 * Follows a sort order through its stages. parse_sort_order separates the mode letters from the
 * keys, check_sort_keys judges the keys and collects them in a bit mask, and validate_sort_order
 * ends the run on a bad key or switches on the settings that the keys depend on. The option tests
 * work on the global g_settings, whose strings their fixture allocates and frees.
 */
#include "cmdline/sort_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cmdline/settings.h"
#include "control/memory.h"
#include "option_test_support.h"
#include "output/row_compare.h"

namespace {

struct ParseCase {
  const char* value;
  const char* order;
  int mode;  // starting from the numeric mode
};

// Mode letters act from left to right: in X# the X gives 3 and the # makes it 4. From mode 1, two
// # end at 2 and a third returns to 1. A letter that completes a two-letter key is no mode letter,
// so TA and M# stay whole. An R left alone once the mode letters are gone grows to RGNEP, as RA
// shows, but RN-E is kept as written.
TEST(SortOrderParse, ModeLettersAreTakenOut) {
  const ParseCase cases[] = {
      {"-S#X", "-S", 3},
      {"a", "", 0},
      {"R", "RGNEP", 1},
      {"r", "RGNEP", 1},
      {"RA", "RGNEP", 0},
      {"MSHA256N", "MSHA256N", 1},
      {"msha256n", "MSHA256N", 1},
      {"MSHA2", "MSHA2", 1},
      {"##", "", 2},
      {"###", "", 1},
      {"X#", "", 4},
      {"X", "", 3},
      {"NA", "N", 0},
      {"A#", "", 1},
      {"TA", "TA", 1},
      {"N#S", "NS", 1},
      {"RN-E", "RN-E", 1},
      {"M#", "M#", 1},
      {"nu", "NU", 1},
      {"", "", 1},
      {"MSHAX", "MSHA", 3},
  };
  for (const ParseCase& c : cases) {
    char order[64];
    int mode = 1;
    ASSERT_EQ(parse_sort_order(c.value, order, sizeof order, &mode), SORT_ORDER_OK) << c.value;
    EXPECT_STREQ(order, c.order) << c.value;
    EXPECT_EQ(mode, c.mode) << c.value;
  }
}

// M and T need a second letter, and it is missing even when other keys come first, as in NT.
TEST(SortOrderParse, TwoLetterKeysNeedTheirSecondLetter) {
  for (const char* value : {"M", "NT", "t", "-SM"}) {
    char order[16];
    int mode = 1;
    EXPECT_EQ(parse_sort_order(value, order, sizeof order, &mode), SORT_ORDER_MISSING_CHARACTER)
        << value;
  }
}

struct KeyCheckCase {
  const char* order;
  const char* message;  // "" when the keys are accepted
};

// A checksum message quotes from the M to the end of the order, so NMSHA3N is reported as MSHA3N.
// A lone M counts as a bad sort field instead. X is refused here because mode letters are expected
// to be gone by this stage.
TEST(SortKeyCheck, RefusedKeysHaveTheirMessages) {
  const KeyCheckCase cases[] = {
      {"GNEP", ""},
      {"-R#A", ""},
      {"MSHA512-TW;@+", ""},
      {"NUQ", ""},
      {"MX", "The sort order specifies an illegal checksum field: /O:MX\n"},
      {"NMSHA3N", "The sort order specifies an illegal checksum field: /O:MSHA3N\n"},
      {"MSX", "The sort order specifies an illegal checksum field: /O:MSX\n"},
      {"TQ", "The sort order specifies an illegal time field /O:TQ\n"},
      {"NQ", "The sort order specifies an illegal sort field /O:Q\n"},
      {"X", "The sort order specifies an illegal sort field /O:X\n"},
      {"M", "The sort order specifies an illegal sort field /O:M\n"},
  };
  for (const KeyCheckCase& c : cases) {
    SortKeyProblem problem = check_sort_keys(c.order, nullptr);
    char message[200];
    sort_key_message(problem, message, sizeof message);
    EXPECT_STREQ(message, c.message) << c.order;
    EXPECT_EQ(problem.kind == SORT_KEYS_OK, *c.message == '\0') << c.order;
  }
  uint64_t keys = 0;
  // The minus sign adds no bit, and neither do the U and the @ behind it.
  check_sort_keys("S-DTAU@", &keys);
  EXPECT_EQ(keys, (uint64_t{1} << SORT_KEY_SIZE) | (uint64_t{1} << SORT_KEY_DATE) |
                      (uint64_t{1} << SORT_KEY_ACCESS));
}

// The base class sets up first and tears down last. Time fields and attribute letters start as
// allocated copies because the teardown frees whatever the settings then hold.
class SortOrderOptionTest : public option_test::OptionTest {
 protected:
  void SetUp() override {
    OptionTest::SetUp();
    g_settings.sort_order = const_cast<char*>(DEFAULT_SORT_ORDER);
    g_settings.time_fields = counted_strdup("W");
    g_settings.attribute_letters = counted_strdup("");
  }
  void TearDown() override {
    // The default order is a shared constant and not an allocation, so its address decides whether
    // there is anything to free.
    if (g_settings.sort_order != DEFAULT_SORT_ORDER) counted_free(g_settings.sort_order);
    counted_free(g_settings.time_fields);
    counted_free(g_settings.attribute_letters);
    counted_free(g_settings.version_types);
    OptionTest::TearDown();
  }
};

// The steps build on each other. The a is a mode letter and leaves no keys, so the order returns
// to the default pointer itself, which is why the addresses are compared.
TEST_F(SortOrderOptionTest, OptionSetsTheOrderAndTheMode) {
  option_test::dispatch({"/O:-s#x"});
  EXPECT_STREQ(g_settings.sort_order, "-S");
  EXPECT_EQ(g_settings.name_order_mode, 3);
  option_test::dispatch({"/ON"});
  EXPECT_STREQ(g_settings.sort_order, "N");
  EXPECT_EQ(g_settings.name_order_mode, 3) << "the last mode letter given stays";
  option_test::dispatch({"/O:a"});
  EXPECT_EQ(g_settings.sort_order, DEFAULT_SORT_ORDER);
  EXPECT_EQ(g_settings.name_order_mode, 0);
  option_test::dispatch({"/O:"});
  EXPECT_EQ(g_settings.sort_order, DEFAULT_SORT_ORDER);
}

TEST_F(SortOrderOptionTest, RefusalsEndTheRun) {
  check_refusals({
      {{"/O"}, "Illegal argument: /O\n"},
      {{"/O:M"}, "Missing character after /O:M\n"},
      {{"/O:nt"}, "Missing character after /O:nt\n"},
  });
  // Set directly, since Q would get through the option parser and is refused only when the keys
  // are validated.
  g_settings.sort_order = counted_strdup("NQ");
  EXPECT_EXIT(validate_sort_order(), testing::ExitedWithCode(3),
              option_test::exact("The sort order specifies an illegal sort field /O:Q\n"));
}

TEST_F(SortOrderOptionTest, KeysSwitchOnWhatTheySortBy) {
  // These are switched off first so that finding them on afterwards can be credited to the sort
  // keys.
  g_settings.show_size = false;
  g_settings.show_times = false;
  g_settings.show_junction_targets = 0;
  // MCMMMSHA1 splits into MC, MM and MSHA1, giving CRC32, MD5 and SHA1. TA appends A to the time
  // fields W.
  g_settings.sort_order = counted_strdup("B;@C+HIJMCMMMSHA1OSTAVW\\_U-TC");
  validate_sort_order();
  EXPECT_STREQ(g_settings.attribute_letters, "RHSAD");
  EXPECT_EQ(g_settings.color_display, 1);
  EXPECT_EQ(g_settings.show_links, 1);
  EXPECT_EQ(g_settings.compression_display, 1);
  EXPECT_TRUE(g_settings.show_descriptions);
  EXPECT_TRUE(g_settings.show_hex_names);
  EXPECT_TRUE(g_settings.show_unique_id);
  EXPECT_EQ(g_settings.show_junction_targets, 1);
  EXPECT_TRUE(g_settings.checksums[CHECKSUM_CRC32]);
  EXPECT_TRUE(g_settings.checksums[CHECKSUM_MD5]);
  EXPECT_TRUE(g_settings.checksums[CHECKSUM_SHA1]);
  EXPECT_FALSE(g_settings.checksums[CHECKSUM_SHA256]);
  EXPECT_TRUE(g_settings.show_owner);
  EXPECT_TRUE(g_settings.show_size);
  EXPECT_TRUE(g_settings.show_times);
  EXPECT_STREQ(g_settings.time_fields, "WA") << "TC comes after the U";
  EXPECT_STREQ(g_settings.version_types, "V");
  EXPECT_TRUE(g_settings.show_name_length);
  EXPECT_TRUE(g_settings.show_folder_counts);
  EXPECT_EQ(g_settings.fragment_display, 2);
}

// Each key in this order has a setting that already holds a value, and validation must not replace
// it with the value used for an unset one. TW finds W present and does not add it twice.
TEST_F(SortOrderOptionTest, ChosenSettingsStay) {
  g_settings.color_display = 2;
  g_settings.show_links = 5;
  g_settings.compression_display = 2;
  g_settings.fragment_display = 1;
  // The copy made in SetUp is freed before its pointer is replaced.
  counted_free(g_settings.attribute_letters);
  g_settings.attribute_letters = counted_strdup("RA");
  g_settings.sort_order = counted_strdup(";@CB_TW");
  validate_sort_order();
  EXPECT_EQ(g_settings.color_display, 2);
  EXPECT_EQ(g_settings.show_links, 5);
  EXPECT_EQ(g_settings.compression_display, 2);
  EXPECT_EQ(g_settings.fragment_display, 1);
  EXPECT_STREQ(g_settings.attribute_letters, "RA");
  EXPECT_STREQ(g_settings.time_fields, "W");
}

}  // namespace
