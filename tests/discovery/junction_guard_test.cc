/*
 * Drives the guard that stops a recursive walk from entering the same folder twice through links.
 * Links are made in a temporary folder and handed to the guard one after another; it answers
 * plain, entered or denied and remembers the targets it has entered. That memory lasts across
 * calls until it is reset, so the order of calls decides the verdicts. Besides the verdicts, the
 * tests check the messages on the error stream, the number of targets held and the memory they
 * take.
 */
#include "discovery/junction_guard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../platform/temp_folder.h"
#include "cmdline/settings.h"
#include "platform/files.h"

namespace {

constexpr uint32_t FOLDER = FILE_ATTRIBUTE_DIRECTORY;
// Both bits together make a folder link; the guard is given these attributes by the caller, and
// with the folder bit alone it answers plain.
constexpr uint32_t LINK = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

// target/ and other/ are folders; a and b lead to target, c to other, via to a (a chain of
// links), dangling to nothing.
class JunctionGuard : public ::testing::Test {
 protected:
  // The link texts are relative, so they resolve inside the temporary folder wherever that is. The
  // settings are saved first because the table test changes them.
  void SetUp() override {
    saved_ = g_settings;
    tmp_.make_folder("target");
    tmp_.make_folder("other");
    ASSERT_EQ(symlink("target", tmp_.native("a").c_str()), 0);
    ASSERT_EQ(symlink("target", tmp_.native("b").c_str()), 0);
    ASSERT_EQ(symlink("other", tmp_.native("c").c_str()), 0);
    ASSERT_EQ(symlink("a", tmp_.native("via").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", tmp_.native("dangling").c_str()), 0);
  }
  void TearDown() override {
    // The guard's memory is global and would otherwise deny targets in the next test.
    release_junction_guard();
    g_settings = saved_;
  }
  TempFolder tmp_;
  Settings saved_;
};

struct Step {
  const char* name;
  uint32_t attributes;
  JunctionVerdict expected;
};

struct GuardCase {
  const char* what;
  bool follow_junctions;
  bool show_hidden_errors;
  std::vector<Step> steps;  // entered one inside the other, none left
  const char* message;      // what the message stream gets; "{dir}" is the folder's full path
};

// Take the chain case: "a" enters target, "b" leads to target and is denied, and "via" leads
// through "a" to target and is denied as well. The message names the link that was refused, not
// the target behind it. With following turned off, even the first link is denied and no message
// appears, although messages are on.
const GuardCase GUARD_CASES[] = {
    {"an ordinary folder is never a loop",
     true,
     true,
     {{"target", FOLDER, JUNCTION_PLAIN}, {"target", FOLDER, JUNCTION_PLAIN}},
     ""},
    {"links to different targets nest",
     true,
     true,
     {{"a", LINK, JUNCTION_ENTERED}, {"c", LINK, JUNCTION_ENTERED}},
     ""},
    {"the same link met again below itself",
     true,
     true,
     {{"a", LINK, JUNCTION_ENTERED}, {"c", LINK, JUNCTION_ENTERED}, {"a", LINK, JUNCTION_DENIED}},
     "Aborting /S infinite loop at \"{dir}\\a\"\n"},
    {"another link or a chain of links to the same target",
     true,
     true,
     {{"a", LINK, JUNCTION_ENTERED}, {"b", LINK, JUNCTION_DENIED}, {"via", LINK, JUNCTION_DENIED}},
     "Aborting /S infinite loop at \"{dir}\\b\"\nAborting /S infinite loop at \"{dir}\\via\"\n"},
    {"the loop message needs /!",
     true,
     false,
     {{"a", LINK, JUNCTION_ENTERED}, {"b", LINK, JUNCTION_DENIED}},
     ""},
    {"/NJ denies every link, silently",
     false,
     true,
     {{"a", LINK, JUNCTION_DENIED}, {"target", FOLDER, JUNCTION_PLAIN}},
     ""},
    {"a target that cannot be resolved",
     true,
     true,
     {{"dangling", LINK, JUNCTION_DENIED}},
     "Can't get junction resolution for {dir}\\dangling: The system cannot find the file "
     "specified. (Code 00000002)\n"},
};

std::string with_folder(std::string text, const std::string& folder) {
  // 5 is the length of "{dir}". Searching from the start again after each replacement handles
  // texts with two messages, and needs a folder path that does not itself contain the mark.
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, folder);
  return text;
}

TEST_F(JunctionGuard, DeniesATargetAlreadyEnteredThroughALink) {
  for (const GuardCase& c : GUARD_CASES) {
    g_settings.follow_junctions = c.follow_junctions;
    g_settings.show_hidden_errors = c.show_hidden_errors;
    ::testing::internal::CaptureStderr();
    // The verdicts are collected while the error stream is captured and compared only once the
    // capture has ended.
    std::vector<JunctionVerdict> got;
    for (const Step& step : c.steps)
      got.push_back(enter_junction(tmp_.windows(step.name).c_str(), step.attributes));
    std::string message = ::testing::internal::GetCapturedStderr();
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(got[i], c.steps[i].expected) << c.what << ", step " << c.steps[i].name;
    EXPECT_EQ(message, with_folder(c.message, tmp_.windows())) << c.what;
    // Several cases start by entering "a", which would be denied if the target of the case before
    // were still known.
    reset_junction_guard();
    EXPECT_EQ(junctions_entered(), 0u) << c.what;
  }
}

TEST_F(JunctionGuard, ATargetStaysDeniedUntilTheNextTopLevelWalk) {
  // Walked side by side, not one inside the other: a graph of links without a loop must not
  // walk a target once per path that leads to it.
  const std::string a = tmp_.windows("a");
  const std::string b = tmp_.windows("b");
  // This test and the two below leave the settings alone and need following to be on from the
  // start, since a link is otherwise denied at once.
  ASSERT_EQ(enter_junction(a.c_str(), LINK), JUNCTION_ENTERED);
  EXPECT_EQ(enter_junction(b.c_str(), LINK), JUNCTION_DENIED);
  EXPECT_EQ(enter_junction(a.c_str(), LINK), JUNCTION_DENIED);
  reset_junction_guard();
  // Entering through "b" this time shows that the target counts, not the link that first led to
  // it.
  EXPECT_EQ(enter_junction(b.c_str(), LINK), JUNCTION_ENTERED);
}

TEST_F(JunctionGuard, MemoryGrowsWithTargetsNotWithLinksFollowed) {
  for (int i = 0; i < 500; ++i)
    ASSERT_EQ(symlink("target", tmp_.native("same" + std::to_string(i)).c_str()), 0);
  ASSERT_EQ(enter_junction(tmp_.windows("a").c_str(), LINK), JUNCTION_ENTERED);
  // Measured after the first entry, so the memory taken for that one target is already included.
  // The 500 refusals that follow must add nothing.
  uint64_t bytes = junction_guard_bytes();
  for (int i = 0; i < 500; ++i)
    EXPECT_EQ(enter_junction(tmp_.windows("same" + std::to_string(i)).c_str(), LINK),
              JUNCTION_DENIED);
  EXPECT_EQ(junctions_entered(), 1u);
  EXPECT_EQ(junction_guard_bytes(), bytes);
}

TEST_F(JunctionGuard, KeepsManyDistinctTargets) {
  // More targets than the first block of the set holds: every one must stay known.
  std::string chain;
  std::vector<std::string> links;
  for (int i = 0; i < 100; ++i) {
    // Builds "d", "d/d", "d/d/d" and so on, 100 levels deep, so that the links lead to 100
    // different folders.
    chain += (i ? "/" : "") + std::string("d");
    tmp_.make_folder(chain);
    links.push_back("l" + std::to_string(i));
    ASSERT_EQ(symlink(chain.c_str(), tmp_.native(links.back()).c_str()), 0);
  }
  for (const std::string& link : links)
    ASSERT_EQ(enter_junction(tmp_.windows(link).c_str(), LINK), JUNCTION_ENTERED) << link;
  // A second pass after all the entries: a target lost while the set grew would be entered again
  // here.
  for (const std::string& link : links)
    EXPECT_EQ(enter_junction(tmp_.windows(link).c_str(), LINK), JUNCTION_DENIED) << link;
  EXPECT_EQ(junctions_entered(), 100u);
}

}  // namespace
