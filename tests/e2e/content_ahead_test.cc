// The digests and version columns of files in subfolders, which the search's workers read
// ahead of the rows, give the listing that reading each file at its row gives: a run pinned to
// one processor has no workers and reads every file at its row.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "../facts/test_files.h"
#include "harness.h"
#include "one_processor.h"

namespace e2e {
namespace {

// Many small folders of small files (the walk announces them, the workers read them ahead) and a
// large one, with the files a job must leave to the row: a FIFO, a link, a file larger than a job
// reads, an unreadable file, programs with and without a version resource and a file that is
// none.
class ContentAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string program = version_sample("pe32plus.exe");
    const std::string plain = version_sample("no-resources.exe");
    for (int d = 0; d < 30; ++d) {
      std::string folder = "top/d" + std::to_string(d) + "/";
      for (int f = 0; f < 25; ++f)
        fx_.file(folder + "f" + std::to_string(f) + ".txt", Size{static_cast<uint64_t>(f * f * 7)});
      fx_.file(folder + "app.exe", program);
      fx_.file(folder + "plain.exe", plain);
      fx_.file(folder + "text.exe", "MZ but no image");
    }
    // More entries than a folder read ahead holds: the rest comes through a status window.
    for (int f = 0; f < 1100; ++f) fx_.file("top/d8/many/m" + std::to_string(f), std::to_string(f));
    fx_.file("top/d3/large.bin", Size{(4u << 20) + 5});
    fx_.file("top/d3/medium.bin", Size{(2u << 20) + 5});
    fx_.fifo("top/d4/pipe");
    fx_.symlink("f1.txt", "top/d5/link");
    fx_.file("top/d6/locked.txt", "secret", {.mode = 0});
    fx_.dir("top/d7/empty");
    // The fixture's base folder is private to its creator; the other user must reach the tree.
    ASSERT_EQ(::chmod((fx_.root() + "/..").c_str(), 0755), 0);
  }
  Fixture fx_;
};

TEST_F(ContentAhead, ListingEqualsTheOneReadAtEachRow) {
  E2E_CHECK_FIXTURE(fx_);
  RunOptions opts;
  opts.as_nobody = true;
  const std::vector<std::string> argument_sets[] = {
      {"/S", "/-T", "/NF", "/3", "/5", "/SHA:256", "/V:V", "/!", fx_.winpath("top")},
      {"/S", "/-T", "/NF", "/SHA:512", "/!", fx_.winpath("top")},
      {"/S", "/B", "/V:VP", "/!", fx_.winpath("top")},
      {"/S", "/-T", "/NF", "/SHA:1", "/@", "/!", fx_.winpath("top")},
  };
  for (const auto& args : argument_sets) {
    RunResult ahead = fx_.run(args, opts);
    if (!ahead.error.empty()) E2E_SKIP("cannot run as another user: " + ahead.error);
    RunResult serial = on_one_processor([&] { return fx_.run(args, opts); });
    ASSERT_EQ(ahead.status, 0) << ahead;
    EXPECT_EQ(serial.status, ahead.status);
    EXPECT_TEXT_EQ(serial.out, ahead.out);
    EXPECT_TEXT_EQ(serial.err, ahead.err);
  }
}

// On a terminal the messages and the rows share one screen: the messages come where the rows
// reading each file at its row put them.
TEST_F(ContentAhead, MessagesComeWhereTheRowsPutThem) {
  E2E_CHECK_FIXTURE(fx_);
  RunOptions opts;
  opts.as_nobody = true;
  const std::vector<std::string> args = {
      "/S", "/B", "/F:F", "/SHA:256", "/V:V", "/!", fx_.winpath("top")};
  PtyRun ahead = fx_.run_pty(args, 50, 250, {}, opts);
  if (!ahead.error.empty()) E2E_SKIP("cannot run as another user: " + ahead.error);
  PtyRun serial = on_one_processor([&] { return fx_.run_pty(args, 50, 250, {}, opts); });
  ASSERT_EQ(ahead.status, 0) << ahead;
  std::string shown = terminal_text(ahead.out);
  EXPECT_NE(shown.find("locked.txt for reading"), std::string::npos) << shown;
  EXPECT_TEXT_EQ(terminal_text(serial.out), shown);
}

// /T:= keeps the access times of files whose content the workers read ahead, to the same
// nanosecond as reading each file at its row does.
TEST_F(ContentAhead, KeepingTimesHoldsForFilesReadAhead) {
  const Meta old = {.mtime = unix_time(1015218367, 123456789),
                    .atime = unix_time(981173106, 987654321)};
  std::vector<std::string> files;
  for (int d = 0; d < 30; ++d)
    for (int f = 1; f < 25; f += 6)
      files.push_back("top/d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt");
  for (const std::string& rel : files) fx_.set_times(rel, old);
  E2E_CHECK_FIXTURE(fx_);
  auto times_after = [&](const RunResult& r) {
    EXPECT_EQ(r.status, 0) << r;
    std::vector<std::string> times;
    for (const std::string& rel : files) {
      struct stat st;
      EXPECT_EQ(stat(fx_.path(rel).c_str(), &st), 0) << rel;
      times.push_back(rel + " " + std::to_string(st.st_atim.tv_sec) + "." +
                      std::to_string(st.st_atim.tv_nsec) + " " + std::to_string(st.st_mtim.tv_sec) +
                      "." + std::to_string(st.st_mtim.tv_nsec));
      EXPECT_EQ(st.st_atim.tv_sec, old.atime.sec) << rel;
      EXPECT_EQ(st.st_mtim.tv_sec, old.mtime.sec) << rel;
    }
    return times;
  };
  const std::vector<std::string> args = {
      "/S", "/B", "/T:=", "/5", "/SHA:256", "/!", fx_.winpath("top")};
  std::vector<std::string> ahead = times_after(fx_.run(args));
  // The run re-applies the recorded times first.
  std::vector<std::string> serial = times_after(on_one_processor([&] { return fx_.run(args); }));
  EXPECT_EQ(ahead, serial);
}

// The /Y report still counts the reading and the digests done on the workers.
TEST_F(ContentAhead, StatisticsCountTheWorkReadAhead) {
  E2E_CHECK_FIXTURE(fx_);
  RunResult r = fx_.run({"/S", "/B", "/5", "/SHA:256", "/Y", fx_.winpath("top")});
  ASSERT_EQ(r.status, 0) << r;
  for (std::string label :
       {"Time to read file data: ", "Time to MD5 files:      ", "Time to SHA256 files:   "}) {
    size_t at = r.out.find(label);
    ASSERT_NE(at, std::string::npos) << label << "\n" << r;
    std::string figure = r.out.substr(at + label.size(), r.out.find('\n', at) - at - label.size());
    EXPECT_NE(figure.find_first_of("123456789"), std::string::npos) << label << figure;
  }
}

}  // namespace
}  // namespace e2e
