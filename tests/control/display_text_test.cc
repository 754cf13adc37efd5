// Display columns and the terminal-safe form of names, under a UTF-8 character set and under the
// C locale, where everything stays bytes. C.UTF-8 is part of every glibc installation.
#include "control/display_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text_width.h"

namespace {

class DisplayTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* value = std::getenv("LC_ALL");
    had_ = value != nullptr;
    saved_ = value ? value : "";
  }
  void TearDown() override {
    if (had_)
      setenv("LC_ALL", saved_.c_str(), 1);
    else
      unsetenv("LC_ALL");
    load_display_charset();
  }
  bool had_ = false;
  std::string saved_;
  static void use_charset(const char* name) {
    setenv("LC_ALL", name, 1);
    load_display_charset();
  }
};

// "中" is three bytes and two columns; "é" written as "e" and U+0301 is three bytes and one
// column; "\xff" is no UTF-8.
const char* const WIDE = "\xe4\xb8\xad\xe6\x96\x87.txt";  // 中文.txt
const char* const COMBINED = "cafe\xcc\x81";              // café

TEST_F(DisplayTextTest, ColumnsAreCharactersUnderUtf8AndBytesOtherwise) {
  struct Row {
    const char* text;
    uint32_t utf8;
    uint32_t bytes;
  };
  const Row rows[] = {
      {"plain.txt", 9, 9},
      {WIDE, 8, 10},
      {COMBINED, 4, 6},
      {"bad\xff"
       "byte",
       8, 8},
      {"cut\xe4\xb8", 5, 5},
      {"esc\x1b[1m", 7, 7},
      {"c1\xc2\x9bx", 4, 5},
      {"", 0, 0},
  };
  use_charset("C.UTF-8");
  ASSERT_TRUE(display_charset_is_utf8());
  for (const Row& row : rows) EXPECT_EQ(text_columns(row.text), row.utf8) << row.text;
  use_charset("C");
  ASSERT_FALSE(display_charset_is_utf8());
  for (const Row& row : rows) EXPECT_EQ(text_columns(row.text), row.bytes) << row.text;
}

TEST_F(DisplayTextTest, PrefixIsCutBetweenCharacters) {
  struct Row {
    const char* text;
    uint32_t columns;
    size_t bytes;   // of the start that fits
    uint32_t used;  // its columns
  };
  const Row rows[] = {
      {WIDE, 3, 3, 2},  // half of the second wide character does not fit
      {WIDE, 4, 6, 4},
      {WIDE, 0, 0, 0},
      {WIDE, 100, 10, 8},
      {COMBINED, 4, 6, 4},  // the combining mark stays with its letter
      {COMBINED, 3, 3, 3},
      {"ab\xff"
       "cd",
       3, 3, 3},
  };
  use_charset("C.UTF-8");
  for (const Row& row : rows) {
    uint32_t used = 99;
    EXPECT_EQ(text_prefix(row.text, std::strlen(row.text), row.columns, &used), row.bytes)
        << row.text << " in " << row.columns;
    EXPECT_EQ(used, row.used) << row.text << " in " << row.columns;
  }
  use_charset("C");
  uint32_t used = 0;
  EXPECT_EQ(text_prefix(WIDE, std::strlen(WIDE), 4, &used), 4u);
  EXPECT_EQ(used, 4u);
}

TEST_F(DisplayTextTest, SuffixBeginsBetweenCharacters) {
  struct Row {
    const char* text;
    uint32_t columns;
    size_t start;   // of the end that fits
    uint32_t used;  // its columns
  };
  const Row rows[] = {
      {WIDE, 5, 6, 4},  // half of the first wide character does not fit
      {WIDE, 6, 3, 6},  {WIDE, 4, 6, 4},     {WIDE, 100, 0, 8},
      {WIDE, 0, 10, 0}, {COMBINED, 1, 3, 1},  // the accent keeps its letter
  };
  use_charset("C.UTF-8");
  for (const Row& row : rows) {
    uint32_t used = 99;
    EXPECT_EQ(text_suffix_start(row.text, std::strlen(row.text), row.columns, &used), row.start)
        << row.text << " in " << row.columns;
    EXPECT_EQ(used, row.used) << row.text << " in " << row.columns;
  }
  use_charset("C");
  uint32_t used = 0;
  EXPECT_EQ(text_suffix_start(WIDE, std::strlen(WIDE), 5, &used), 5u);
  EXPECT_EQ(used, 5u);
}

TEST_F(DisplayTextTest, TerminalSafeFormShowsWhatTheTerminalWouldActOnAsQuestionMarks) {
  struct Row {
    const char* text;
    const char* utf8;
    const char* bytes;
  };
  const Row rows[] = {
      {"esc\x1b[31mred", "esc?[31mred", "esc?[31mred"},
      {"new\nline\r\t", "new?line??", "new?line??"},
      {"del\x7f", "del?", "del?"},
      {"bad\xff"
       "byte",
       "bad?byte",
       "bad\xff"
       "byte"},
      {"c1\xc2\x9bx", "c1?x", "c1\xc2\x9bx"},
      {"cut\xe4\xb8", "cut??", "cut\xe4\xb8"},
      {"\xc0\xaf", "??", "\xc0\xaf"},  // an overlong "/"
      {WIDE, WIDE, WIDE},
      {COMBINED, COMBINED, COMBINED},
  };
  for (const char* charset : {"C.UTF-8", "C"}) {
    use_charset(charset);
    bool utf8 = display_charset_is_utf8();
    for (const Row& row : rows) {
      std::string text = row.text;
      size_t length = make_terminal_safe(text.data());
      text.resize(length);
      EXPECT_EQ(text, utf8 ? row.utf8 : row.bytes) << charset << ": " << row.text;
    }
  }
}

TEST_F(DisplayTextTest, PlatformWidthsComeFromTheCharacterTables) {
  use_charset("C.UTF-8");
  EXPECT_EQ(character_columns('a'), 1);
  EXPECT_EQ(character_columns(0x4E2D), 2);  // 中
  EXPECT_EQ(character_columns(0xFF21), 2);  // a full-width A
  EXPECT_EQ(character_columns(0x0301), 0);  // a combining acute accent
  EXPECT_EQ(character_columns(0x07), -1);
  use_charset("C");
  EXPECT_EQ(character_columns('a'), 1);
  EXPECT_EQ(character_columns(0x07), -1);
}

}  // namespace
