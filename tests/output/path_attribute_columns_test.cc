// The attribute letters, the shortened paths of /F: and the digest texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "output/attribute_column.h"
#include "output/checksum_columns.h"
#include "output/listing_rows.h"
#include "output/path_shortening.h"
#include "platform/text_width.h"

namespace {

std::string attributes(const char* letters, uint32_t bits) {
  char text[128];
  size_t length = attribute_text(letters, bits, text, sizeof text);
  EXPECT_EQ(length, std::strlen(text));
  return text;
}

TEST(AttributeColumn, FixedAndCustomForms) {
  struct Case {
    const char* letters;
    uint32_t bits;
    const char* expected;
  };
  const Case CASES[] = {
      {"RHSAD", 0x20, "___A_"},
      {"RHSAD", 0x1 | 0x4, "R_S__"},
      {"RHSADENTLPCOIVU", 0x20, "___A___________"},
      {"RHSADENTLPCOIVU", 0x10 | 0x400 | 0x200 | 0x10000, "____D___LP____U"},
      {"XRHSADENTLPCOIVU", 0x20, "___A___________ 00000020"},
      {"?XRHSADENTLPCOIVU", 0x20, "___A___________ 00000020         "},
      {"?XRHSADENTLPCOIVU", 0x28, "___A___________ 00000028 00000008"},
      // Custom order: letters as given, X and ? where they stand, anything else copied.
      {"D A X?", 0x18, "D _  00000018 00000008"},
      {"AR", 0x21, "AR"},
      {"J", 0x400, "J"},
      {"?", 0x20, "         "},
  };
  for (const Case& c : CASES) EXPECT_EQ(attributes(c.letters, c.bits), c.expected) << c.letters;
  // Custom text stops once it reaches 70 characters.
  EXPECT_EQ(attributes(std::string(80, 'R').c_str(), 1), std::string(70, 'R'));
}

std::string shortened(const char* path, size_t maximum, bool left) {
  char buffer[300];
  std::strcpy(buffer, path);
  shorten_to_length(buffer, maximum, left);
  return buffer;
}

TEST(PathShortening, ToAMaximumLength) {
  const char* forty = "C:\\alpha\\beta\\gamma\\delta\\epsilons\\last\\";
  ASSERT_EQ(std::strlen(forty), 40u);
  struct Case {
    const char* path;
    size_t maximum;
    bool left;
    const char* expected;
  };
  const Case CASES[] = {
      {forty, 20, false, "C:\\alpha\\be<.>\\last\\"},
      {forty, 20, true, "C:\\alpha\\<.>ns\\last\\"},
      {forty, 40, false, forty},
      {forty, 40, true, forty},
      // The last component alone does not fit: first character, marker, last characters.
      {"C:\\a\\bcdefghijklmnop\\", 10, false, "C<.>lmnop\\"},
      // The kept beginning leaves no room, or there is no second separator.
      {"C:\\abcdefgh\\ijklmnop\\", 12, true, "C<.>jklmnop\\"},
      {"C:abcdefghijklmnop", 8, true, "C<.>mnop"},
  };
  for (const Case& c : CASES) {
    std::string result = shortened(c.path, c.maximum, c.left);
    EXPECT_EQ(result, c.expected) << c.path << " " << c.maximum << (c.left ? "-" : "");
    EXPECT_LE(result.size(), c.maximum);
  }
}

// Under UTF-8 the maximum counts display columns and every cut falls between characters: a
// wide character takes two columns, a combining mark none, and no sequence is split.
TEST(PathShortening, CountsColumnsUnderUtf8) {
  const char* saved = std::getenv("LC_ALL");
  std::string restore = saved ? saved : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  load_display_charset();
  // "\u4e2d" (3 bytes, 2 columns) and "e\u0301" (3 bytes, 1 column).
  const char* wide = "C:\\\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\\last\\";
  struct Case {
    const char* path;
    size_t maximum;
    bool left;
    const char* expected;
  };
  const Case CASES[] = {
      // 17 columns in 21 bytes: it fits, though it has more bytes than the maximum.
      {wide, 17, false, wide},
      {wide, 16, false, "C:\\\xe4\xb8\xad\xe4\xb8\xad<.>\\last\\"},
      // Room for one column more than "C:\\" keeps no half of a wide character.
      {wide, 13, false, "C:\\<.>\\last\\"},
      // The fallback's tail is counted in columns too.
      {"C:\\a\\\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\\", 9, false,
       "C<.>\xe4\xb8\xad\xe4\xb8\xad\\"},
      {"C:\\a\\\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\\", 10, false,
       "C<.>\xe4\xb8\xad\xe4\xb8\xad\\"},
      // A combining mark stays with its letter.
      {"C:\\cafe\xcc\x81"
       "cafe\xcc\x81"
       "\\x",
       9, true, "C<.>afe\xcc\x81\\x"},
  };
  for (const Case& c : CASES) {
    std::string result = shortened(c.path, c.maximum, c.left);
    EXPECT_EQ(result, c.expected) << c.path << " " << c.maximum << (c.left ? "-" : "");
    EXPECT_LE(path_text_width(result.c_str(), result.size()), c.maximum);
  }
  if (saved)
    setenv("LC_ALL", restore.c_str(), 1);
  else
    unsetenv("LC_ALL");
  load_display_charset();
}

class ShortenPathTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_settings;
    saved_output_ = g_output;
    release_listing_rows();
    set_direct_mode(true);  // no open row: the used width is the name alone
  }
  void TearDown() override {
    g_settings = saved_;
    g_output = saved_output_;
    set_direct_mode(false);
  }
  static std::string shown(int type, int limit, bool left, const char* path, const char* name) {
    g_settings.path_display = type;
    g_settings.path_display_limit = limit;
    g_settings.path_compress_left = left;
    static char buffer[300];
    std::strcpy(buffer, path);
    return shorten_path(false, buffer, name);
  }
  Settings saved_;
  OutputState saved_output_;
};

TEST_F(ShortenPathTest, ComponentsLengthsAndScreen) {
  constexpr int NONE = 1, GIVEN = 2, PLAIN = 3, FULL = 4, LAST = 5;
  const char* abc = "C:\\a\\b\\c\\";
  EXPECT_EQ(shown(LAST, 1, false, abc, "x"), "c\\");
  EXPECT_EQ(shown(LAST, 2, false, abc, "x"), "b\\c\\");
  EXPECT_EQ(shown(LAST, 9, false, abc, "x"), abc);
  EXPECT_EQ(shown(LAST, 1, true, abc, "x"), "C:\\");
  EXPECT_EQ(shown(LAST, 3, true, abc, "x"), "C:\\a\\b\\");
  EXPECT_EQ(shown(LAST, 9, true, abc, "x"), abc);

  const char* forty = "C:\\alpha\\beta\\gamma\\delta\\epsilons\\last\\";
  EXPECT_EQ(shown(FULL, 20, false, forty, "x"), "C:\\alpha\\be<.>\\last\\");
  EXPECT_EQ(shown(GIVEN, 20, true, forty, "x"), "C:\\alpha\\<.>ns\\last\\");
  EXPECT_EQ(shown(FULL, 0, false, forty, "x"), forty);
  EXPECT_EQ(shown(PLAIN, 20, false, forty, "x"), forty);
  EXPECT_EQ(shown(NONE, 20, false, forty, "x"), forty);

  // Tied to the screen: the window is 40 columns, so 39 minus the name remain for the path.
  g_output.console_available = false;
  EXPECT_EQ(shown(FULL, -2, false, forty, "file.txt"), forty) << "no console: no limit";
  g_output.console_available = true;
  g_output.console.buffer_width = 60;
  g_output.console.window_left = 0;
  g_output.console.window_right = 39;
  EXPECT_EQ(shown(FULL, -2, false, forty, "file.txt").size(), 31u);
  EXPECT_EQ(shown(FULL, -1, false, forty, "file.txt"), forty) << "the buffer has room";
  EXPECT_EQ(shown(FULL, -2, false, forty, std::string(36, 'n').c_str()), "C<.>\\");
}

TEST(DigestText, HexadecimalOrBlanksOfFullWidth) {
  const uint8_t bytes[] = {0x00, 0x9F, 0xA0, 0xFF};
  char text[16];
  digest_text(bytes, 4, true, text);
  EXPECT_STREQ(text, "009FA0FF");
  digest_text(bytes, 4, false, text);
  EXPECT_STREQ(text, "        ");
}

}  // namespace
