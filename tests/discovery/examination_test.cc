/*
 * Checks the text built from fragment runs, the opening and closing of a file for examination, and
 * the filter on link counts. The fragment test builds its own expected string beside the real one
 * and watches the counted memory. The others work on real files in a temporary folder: they set
 * the global settings, open or examine an entry, then release it and look at the times, messages
 * and handle left behind. The fixture restores the settings after each test, but within one test
 * they carry over from row to row.
 */
#include "discovery/examination.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <string>

#include "../platform/temp_folder.h"
#include "cmdline/settings.h"
#include "control/memory.h"
#include "discovery/fragments.h"
#include "discovery/walk_examine.h"
#include "platform/time.h"

namespace {

// The pair text grows by 64 bytes exactly when the text and 3 more characters would not fit,
// and keeps every pair that was appended before.
TEST(FragmentText, GrowsInStepsOfSixtyFourAndKeepsEveryPair) {
  struct Pair {
    uint64_t lcn;
    uint64_t clusters;
  };
  // The lengths are chosen to cross a step: after the first four pairs the text is 58 characters
  // long and still fits in 64. The pair 7x7 brings it to 62, and 62 + 3 = 65 forces 128. The full
  // table ends at 112 characters, still within 128.
  const Pair pairs[] = {{0, 1},
                        {123456789, 12},
                        {UINT64_MAX, 3},  // a hole
                        {4294967296, 65536},
                        {7, 7},
                        {18000000000000000000u, 1},
                        {99, 100},
                        {5, 5},
                        {1234567890123, 4}};
  // The counter is read before the first allocation, so that the release below must give back the
  // grown block as well as the first one.
  uint64_t before = g_memory.current;
  FragmentText text;
  start_fragment_text(&text);
  EXPECT_STREQ(text.text, "_");
  EXPECT_EQ(text.capacity, 64u);
  std::string expected = "_";
  for (const Pair& pair : pairs) {
    append_fragment_pair(&text, pair.lcn, pair.clusters);
    expected += std::to_string(pair.lcn) + "x" + std::to_string(pair.clusters) + ",";
    ASSERT_EQ(std::string(text.text), expected);
    EXPECT_EQ(text.length, expected.size());
    // Rounds the length plus 3 up to a multiple of 64: 61 gives 127 / 64 = 1 step, or 64 bytes,
    // while 62 gives 128 / 64 = 2 steps, or 128 bytes.
    uint32_t needed = ((static_cast<uint32_t>(expected.size()) + 3 + 63) / 64) * 64;
    EXPECT_EQ(text.capacity, needed < 64 ? 64 : needed) << expected;
  }
  end_fragment_pairs(&text);
  // Ending the pairs drops the comma behind the last one, so the expected text loses its last
  // character too.
  expected.pop_back();
  EXPECT_EQ(std::string(text.text), expected);
  release_fragment_text(&text);
  EXPECT_EQ(g_memory.current, before);

  start_fragment_text(&text);
  end_fragment_pairs(&text);
  EXPECT_STREQ(text.text, "_");  // no run, no pair: the text stays "_"
  release_fragment_text(&text);
}

class ExaminationTimes : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = g_settings; }
  void TearDown() override { g_settings = saved_; }

  // Uses lstat, so a link yields its own times, as a listing would show them. The creation time is
  // a copy of the write time, and the name and attributes stay zero.
  static FindData entry_of(const std::string& native) {
    struct stat st;
    EXPECT_EQ(lstat(native.c_str(), &st), 0);
    FindData data = {};
    data.access_time = unix_time_to_filetime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    data.write_time = unix_time_to_filetime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    data.creation_time = data.write_time;
    return data;
  }
  // Does not follow links: setting the times of "link" leaves those of "file" alone, which lets
  // the two differ.
  static void set_times(const std::string& native, time_t access, time_t write) {
    struct timespec times[2] = {{access, 0}, {write, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, native.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  // Follows links, unlike entry_of, so it reports on the file that was really opened.
  static struct stat stat_of(const std::string& native) {
    struct stat st = {};
    EXPECT_EQ(stat(native.c_str(), &st), 0);
    return st;
  }

  TempFolder tmp_;
  Settings saved_;
};

// Under /T:= the file gets back the times it had when it was opened, even when the listed entry
// is a link with times of its own.
TEST_F(ExaminationTimes, KeepingTimesPutsBackTheFilesOwnTimes) {
  tmp_.write_file("file", "content");
  ASSERT_EQ(symlink("file", tmp_.native("link").c_str()), 0);
  // File and link get four different times. If the times of the listed link were put back, the
  // file would show an access time of 1200000000 instead of 1000000000.
  set_times(tmp_.native("file"), 1000000000, 1100000000);
  set_times(tmp_.native("link"), 1200000000, 1300000000);
  struct Row {
    const char* name;
    bool keep;
    int content;  // a checksum needs the content: the handle reads
  };
  const Row rows[] = {{"file", true, 0}, {"link", true, 0}, {"link", true, 1}, {"link", false, 1}};
  for (const Row& row : rows) {
    g_settings.keep_access_time = row.keep;
    g_settings.checksums[CHECKSUM_MD5] = row.content;
    FindData entry = entry_of(tmp_.native(row.name));
    ExaminationHandle handle;
    FileTimes times;
    ASSERT_TRUE(open_for_examination(tmp_.windows(row.name).c_str(), &entry, &handle, &times));
    // Something reads the file meanwhile and moves its access time.
    set_times(tmp_.native("file"), 1400000000, 1100000000);
    finish_examination(&handle, tmp_.windows(row.name).c_str(), &times);
    EXPECT_FALSE(examination_handle_valid(&handle));
    struct stat st = stat_of(tmp_.native("file"));
    // With keeping on, the access time returns from 1400000000 to 1000000000; with it off, the
    // later 1400000000 must survive.
    EXPECT_EQ(st.st_atim.tv_sec, row.keep ? 1000000000 : 1400000000) << row.name;
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000) << row.name;
    // Undoes the moved access time, because the row without keeping leaves it in place.
    set_times(tmp_.native("file"), 1000000000, 1100000000);
  }
}

TEST_F(ExaminationTimes, FoldersGetNoHandleAndMessagesNeedTheSwitch) {
  tmp_.make_folder("folder");
  // The entry carries no folder attribute, so the refusal cannot come from the entry and has to
  // come from the path itself.
  FindData entry = {};
  for (bool shown : {false, true}) {
    g_settings.show_hidden_errors = shown;
    ExaminationHandle handle;
    FileTimes times;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(open_for_examination(tmp_.windows("folder").c_str(), &entry, &handle, &times));
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(examination_handle_valid(&handle));
    EXPECT_EQ(message, shown ? "Can't open " + tmp_.windows("folder") +
                                   " for examination: Access is denied. (Code 00000005)\n"
                             : "");
    finish_examination(&handle, "unused", &times);  // nothing to close
  }
}

// The link filter keeps an entry by its link count; one without facts (an FTP entry, a file that
// cannot be opened) counts no link.
TEST_F(ExaminationTimes, LinkFilterCountsNoLinkWithoutFacts) {
  // The rows hold bare pointers into these strings, which therefore have to outlive the loop.
  tmp_.write_file("file", "x");
  std::string file = tmp_.windows("file");
  std::string missing = tmp_.windows("missing");
  struct Row {
    const char* what;
    const char* path;
    bool ftp;
    int threshold;  // show_links
    bool reverse;   // /&-@n
    bool kept;
  };
  // The file has one link: 1 is below 2, so it is dropped, and reversing the filter keeps it. A
  // threshold of 1 is no plain comparison, since the FTP entry counts no link and is kept all the
  // same.
  const Row rows[] = {
      {"one link is below two", file.c_str(), false, 2, false, false},
      {"reversed: kept", file.c_str(), false, 2, true, true},
      {"one link is at least one", file.c_str(), false, 1, false, true},
      {"a file that cannot be opened", missing.c_str(), false, 2, false, false},
      {"reversed: kept", missing.c_str(), false, 2, true, true},
      {"an FTP entry", "ftp.example.org/a", true, 2, false, false},
      {"reversed: kept", "ftp.example.org/a", true, 2, true, true},
      {"plain /@ keeps it", "ftp.example.org/a", true, 1, false, true},
  };
  for (const Row& row : rows) {
    g_settings.show_links = row.threshold;
    g_settings.duplicate_reverse = row.reverse;
    g_settings.examination_needed = true;
    WalkEntry entry = {};
    entry.full_path = row.path;
    entry.ftp = row.ftp;
    EXPECT_EQ(examine_entry(&entry), row.kept) << row.what << " " << row.path;
    release_entry(&entry);
    // Holds for the FTP and missing rows too: releasing an entry that never got a file leaves an
    // invalid handle.
    EXPECT_FALSE(examination_handle_valid(&entry.handle));
  }
}

}  // namespace
