/*
 * Feeds command-line words to dispatch_argument and checks the settings, the path flag or the
 * refusal that results. Most tests go through the fixture's helper, which runs passes 0 and 1; a
 * test about one particular pass calls the dispatcher itself. Settings are reset between tests but
 * not between calls within a test, so toggles build on each other.
 */
#include "cmdline/dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/settings.h"
#include "control/console_output.h"

namespace {

class Dispatcher : public ::testing::Test {
 protected:
  void SetUp() override { g_settings = Settings(); }
  void TearDown() override { g_settings = Settings(); }
  // Dispatches the words in pass 0 then pass 1, as the driver does.
  static bool dispatch(std::vector<std::string> words) {
    // Cleared again for each pass, so the result tells only what pass 1 found. Each word is also
    // copied afresh, because the dispatcher takes writable text.
    bool given = false;
    for (int pass = 0; pass <= 1; ++pass) {
      given = false;
      for (std::string& w : words) {
        std::vector<char> text(w.begin(), w.end());
        text.push_back('\0');
        dispatch_argument(text.data(), pass, &given);
      }
    }
    return given;
  }
};

// Each word is seen in two passes, yet one /D:P leaves the trace on, so a letter must toggle in
// only one of them.
TEST_F(Dispatcher, DebugLettersToggleInTheirPasses) {
  dispatch({"/D:P"});
  EXPECT_TRUE(g_settings.trace);
  g_settings.trace = false;
  dispatch({"/d:c", "/DCA"});
  EXPECT_FALSE(g_settings.echo_arguments);  // C given twice
  EXPECT_TRUE(g_settings.orderly_fatal_exit);
}

TEST_F(Dispatcher, PauseOptions) {
  dispatch({"/+P"});
  EXPECT_EQ(g_settings.pause_at_exit, 1);
  dispatch({"/+P"});
  EXPECT_EQ(g_settings.pause_at_exit, 0);
  dispatch({"/-p"});
  EXPECT_EQ(g_settings.pause_at_exit, 2);
  dispatch({"/P", "/P", "/P"});
  EXPECT_TRUE(g_settings.pause_each_screen);
}

TEST_F(Dispatcher, LineLimitOnlyWithoutColon) {
  dispatch({"/>25"});
  EXPECT_EQ(g_settings.line_limit, 25);
  EXPECT_EQ(g_output.line_limit, 25u);
  // The fixture resets only g_settings; without this the limit of 25 would last into later tests
  // of the process.
  g_output.line_limit = 0xFFFFFFFFu;
}

TEST_F(Dispatcher, PlainArgumentsCountAsPaths) {
  EXPECT_TRUE(dispatch({"somewhere"}));
  EXPECT_FALSE(dispatch({"/+P"}));
}

TEST_F(Dispatcher, DefaultColourIsTakenInPassZero) {
  char text[] = "/R?bright white on red";
  bool given = false;
  dispatch_argument(text, 0, &given);
  // The high digit is the background, 4 for red, and the low digit the text, F for bright white.
  EXPECT_EQ(g_settings.default_color, 0x4F);
}

TEST_F(Dispatcher, HelpTypesAreCheckedInPassTwo) {
  dispatch({"/?x"});  // pass 1 only prints the banner
  char text[] = "/?x";
  bool given = false;
  EXPECT_EXIT(dispatch_argument(text, 2, &given), ::testing::ExitedWithCode(3),
              "Invalid help type: x");
}

struct Refusal {
  std::vector<std::string> words;
  const char* message;
};

// The words must be refused in pass 0 or 1, since the helper goes no further.
TEST_F(Dispatcher, RefusalsEndWithTheirMessageAndStatus3) {
  const Refusal cases[] = {
      {{"/9"}, "Illegal argument: /9"},
      {{"/"}, "Missing argument after /"},
      {{"/>"}, "Illegal argument: />"},
      {{"/D:X"}, "Illegal debug type: X"},
      {{"a::[b"}, "Invalid regular pattern: 'a::\\[b'"},
  };
  for (const Refusal& c : cases)
    EXPECT_EXIT(dispatch(c.words), ::testing::ExitedWithCode(3), c.message) << c.words[0];
}

TEST_F(Dispatcher, RefusalShowsBannerHelpAndMessage) {
  // The final $ requires the message to come last, after the help.
  EXPECT_EXIT(dispatch({"/9"}), ::testing::ExitedWithCode(3),
              "(MolQuen rev 6.40\n.*\n.*\n\n)?MOLQUEN \\[arguments\\].*\n\n/\\?  .*"
              "/V:V .*\n\nIllegal argument: /9\n$");
}

}  // namespace
