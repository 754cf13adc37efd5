#include "output/color_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "output/color_table.h"

namespace {

TEST(AnsiColorSequence, CodesFollowTheConsoleBits) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0x4F, "\x1b[1;37;41m"},  // bright white on red
      {0x07, "\x1b[37;40m"},   {0x0C, "\x1b[1;31;40m"},
      {0x02, "\x1b[32;40m"},   {0x5E, "\x1b[1;33;45m"},
      {0x31, "\x1b[34;46m"},   {0x80, "\x1b[30;40m"},  // the background intensity has no code
  };
  for (const auto& [attributes, expected] : cases) {
    char out[32];
    size_t length = ansi_color_sequence(attributes, out, sizeof out);
    EXPECT_STREQ(out, expected) << std::hex << attributes;
    EXPECT_EQ(length, std::string(expected).size());
  }
  char small[4];
  EXPECT_EQ(ansi_color_sequence(0x4F, small, sizeof small), 10u);
  EXPECT_STREQ(small, "\x1b[1");
}

// Every attribute value, the high byte included, gets ESC "[", "1;" when intense, then the
// foreground and background codes.
TEST(AnsiColorSequence, EveryAttributeValueHasItsCodes) {
  static const unsigned SGR[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (unsigned attributes = 0; attributes < 0x10000; attributes += 7) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "\x1b[%s%u;%um", (attributes & 8) ? "1;" : "",
                  30 + SGR[attributes & 7], 40 + SGR[(attributes >> 4) & 7]);
    char out[32];
    size_t length = ansi_color_sequence(static_cast<uint16_t>(attributes), out, sizeof out);
    ASSERT_STREQ(out, expected) << std::hex << attributes;
    ASSERT_EQ(length, std::strlen(expected));
  }
}

// Runs colour changes with given settings and captures what reaches standard output.
class SetColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_settings_ = g_settings;
    saved_output_ = g_output;
    g_settings.default_color = 0x07;
    parse_color_definitions("txt:green");
    settle();
  }
  void TearDown() override {
    settle();
    release_color_table();
    g_settings = saved_settings_;
    g_output = saved_output_;
  }
  // Brings the colour in force back to the start colour (0x07), whatever a case left.
  static void settle() {
    g_output = OutputState();
    g_output.redirected = true;
    g_settings.ansi_colors = true;
    g_settings.color_disabled = false;
    ::testing::internal::CaptureStdout();
    set_color(0x07);
    ::testing::internal::GetCapturedStdout();
  }
  Settings saved_settings_;
  OutputState saved_output_;
};

TEST_F(SetColorTest, WritesOnlyWhenAColourMustChange) {
  struct Case {
    const char* name;
    bool ansi;
    bool redirected;
    bool disabled;
    bool empty_table;
    bool unknown;             // forget_current_color first
    std::vector<int> colors;  // -1: reset_color
    const char* expected;
  };
  const Case cases[] = {
      {"ansi into a pipe",
       true,
       true,
       false,
       false,
       false,
       {0x0C, 0x0C, -1},
       "\x1b[1;31;40m\x1b[37;40m"},
      {"start colour needs nothing", true, true, false, false, false, {0x07, -1}, ""},
      // After forget_current_color the colour is written once, even the one in force.
      {"restore of an unknown colour", true, true, false, false, true, {-1, -1}, "\x1b[37;40m"},
      {"unknown colour", true, true, false, false, true, {0x07, 0x07}, "\x1b[37;40m"},
      {"pipe without ansi", false, true, false, false, true, {0x0C, -1}, ""},
      {"disabled", true, true, true, false, true, {0x0C, -1}, ""},
      {"empty table", true, true, false, true, true, {0x0C, -1}, ""},
      {"no colour", true, true, false, false, false, {COLOR_UNSET}, ""},
      // The console's own attributes; no restore without console information.
      {"terminal",
       false,
       false,
       false,
       false,
       false,
       {0x4F, 0x02, -1},
       "\x1b[1;37;41m\x1b[22;32;40m"},
  };
  for (const Case& c : cases) {
    g_settings.ansi_colors = c.ansi;
    g_output.redirected = c.redirected;
    g_settings.color_disabled = c.disabled;
    if (c.empty_table) release_color_table();
    if (c.unknown) forget_current_color();
    ::testing::internal::CaptureStdout();
    for (int color : c.colors) {
      if (color < 0)
        reset_color();
      else
        set_color(static_cast<uint16_t>(color));
    }
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.expected) << c.name;
    if (c.empty_table) parse_color_definitions("txt:green");
    settle();
  }
}

TEST_F(SetColorTest, NoColourChangeAfterTheLastRestore) {
  g_output.console_available = true;
  g_output.console.attributes = 0x07;
  ::testing::internal::CaptureStdout();
  set_color(0x0C);
  restore_color_and_stop_restores();
  set_color(0x02);
  reset_color();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\x1b[1;31;40m\x1b[37;40m");
  g_output.color_restore_due = true;
}

// ANSI codes leave an intense foreground on after "37;40m": on the terminal the colour of the
// start is put back with the terminal's own reset instead, as without ANSI mode.
TEST_F(SetColorTest, AnsiOnTheTerminalRestoresWithTheTerminalsReset) {
  g_output.redirected = false;
  g_output.console_available = true;
  g_output.console.attributes = 0x07;
  ::testing::internal::CaptureStdout();
  set_color(0x0C);
  set_color(0x02);
  reset_color();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\x1b[1;31;40m\x1b[32;40m\x1b[0m");
}

// A terminal drops the output still queued when Ctrl-C arrives, the row's own restore with it:
// the last restore is written even when the default colour was the last one set, and only once.
TEST_F(SetColorTest, LastRestoreIsWrittenWhateverWasSetBefore) {
  g_output.console_available = true;
  ::testing::internal::CaptureStdout();
  set_color(0x0C);
  reset_color();
  restore_color_and_stop_restores();
  restore_color_and_stop_restores();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\x1b[1;31;40m\x1b[37;40m\x1b[37;40m");
  g_output.color_restore_due = true;
}

}  // namespace
