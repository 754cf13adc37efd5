// Content jobs on the search's workers: they run on the regular files of folders read ahead
// (announced folders, and the names of a large folder whose statuses run ahead), each result
// comes back with its own entry, and whatever is not taken is freed with its search, with the
// descriptors the jobs used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "open_descriptors.h"
#include "platform/content_ahead.h"
#include "platform/files.h"
#include "platform/posix/find_read_ahead.h"
#include "temp_folder.h"

namespace {

std::atomic<int> g_live{0};
std::atomic<int> g_runs{0};

std::string native_of(const std::string& windows) {
  std::string native = windows.substr(2);
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

// The job's result: the path it was given and the content it read there.
void* read_whole(void*, const char* path, size_t* bytes) {
  ++g_runs;
  std::ifstream in(native_of(path), std::ios::binary);
  if (!in) return nullptr;
  auto* result = new std::string(std::string(path) + "\n");
  result->append(std::istreambuf_iterator<char>(in), {});
  *bytes = result->size();
  ++g_live;
  return result;
}

void release(void*, void* result) {
  delete static_cast<std::string*>(result);
  --g_live;
}

const ContentJob JOB = {read_whole, release, nullptr};

// The same job, which holds on to a file named "slow" until the test lets it go (or ten seconds
// have passed, so that a fault cannot hang the tests).
std::atomic<bool> g_let_go{false};
void* read_slowly(void* context, const char* path, size_t* bytes) {
  std::string name(path);
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, "slow") == 0) {
    auto start = std::chrono::steady_clock::now();
    while (!g_let_go && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return read_whole(context, path, bytes);
}
const ContentJob SLOW_JOB = {read_slowly, release, nullptr};

class ContentAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.make_folder("tree");
    for (int f = 0; f < FOLDERS; ++f) {
      std::string sub = "tree/a" + std::to_string(f);
      folder_.make_folder(sub);
      folder_.make_folder(sub + "/inner");
      for (int i = 0; i < 30; ++i)
        folder_.write_file(sub + "/f" + std::to_string(i), sub + std::string(i, '#'));
      mkfifo(folder_.native(sub + "/pipe").c_str(), 0644);
      symlink("f1", folder_.native(sub + "/link").c_str());
    }
    // More entries than a folder read ahead holds: the rest comes through a status window.
    for (const char* big : {"tree/big", "tree/solo"}) {
      folder_.make_folder(big);
      for (int i = 0; i < 1500; ++i)
        folder_.write_file(std::string(big) + "/b" + std::to_string(i), std::to_string(i * 7));
    }
    descriptors_ = open_descriptors();
    g_live = 0;
    g_let_go = false;
  }
  void TearDown() override { set_content_job(nullptr); }

  std::vector<std::string> announced() const {
    std::vector<std::string> patterns;
    for (int f = 0; f < FOLDERS; ++f)
      patterns.push_back(folder_.windows("tree\\a" + std::to_string(f) + "\\*"));
    patterns.push_back(folder_.windows("tree\\big\\*"));
    return patterns;
  }

  // Searches `pattern`, taking every entry's result (when `take`): each must hold the entry's
  // own path and content, and only regular files may have one. Returns the results taken.
  int search(const std::string& pattern, bool take) {
    std::string folder = pattern.substr(0, pattern.size() - 1);
    FindData data;
    FindSearch* s = find_first(pattern.c_str(), &data);
    EXPECT_NE(s, nullptr) << pattern;
    if (s == nullptr) return 0;
    int taken = 0;
    do {
      auto* result = take ? static_cast<std::string*>(take_content_result(s)) : nullptr;
      if (result == nullptr) continue;
      ++taken;
      bool regular = (data.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                         FILE_ATTRIBUTE_SYSTEM)) == 0;
      EXPECT_TRUE(regular) << data.name;
      std::ifstream in(native_of(folder + data.name), std::ios::binary);
      std::string expected = folder + data.name + "\n";
      expected.append(std::istreambuf_iterator<char>(in), {});
      EXPECT_EQ(*result, expected);
      release(nullptr, result);
    } while (find_next(s, &data));
    find_close(s);
    return taken;
  }

  static constexpr int FOLDERS = 20;
  TempFolder folder_;
  size_t descriptors_ = 0;
};

TEST_F(ContentAheadTest, EachResultComesWithItsOwnEntry) {
  if (!set_content_job(&JOB)) GTEST_SKIP() << "no worker threads on one processor";
  FindAnnouncement* batch = find_announce_begin();
  ASSERT_NE(batch, nullptr);
  for (const std::string& p : announced()) find_announce(batch, p.c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int taken = 0;
  for (const std::string& p : announced()) taken += search(p, true);
  find_announce_end(batch);
  // A large folder searched without an announcement gets jobs through its status window.
  taken += search(folder_.windows("tree\\solo\\*"), true);
  EXPECT_GT(taken, 0) << "no job ran ahead";
  drop_kept_search();
  ASSERT_TRUE(set_content_job(nullptr));
  EXPECT_EQ(g_live.load(), 0) << "results left behind";
  EXPECT_EQ(open_descriptors(), descriptors_) << "descriptors left open";
}

TEST_F(ContentAheadTest, ResultsNotTakenAreFreedAndJobsStop) {
  if (!set_content_job(&JOB)) GTEST_SKIP() << "no worker threads on one processor";
  FindAnnouncement* batch = find_announce_begin();
  ASSERT_NE(batch, nullptr);
  std::vector<std::string> patterns = announced();
  for (const std::string& p : patterns) find_announce(batch, p.c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Half the folders are searched without taking anything, the others not at all.
  for (size_t i = 0; i < patterns.size(); i += 2) search(patterns[i], false);
  search(folder_.windows("tree\\solo\\*"), false);
  find_announce_end(batch);
  drop_kept_search();
  ASSERT_TRUE(set_content_job(nullptr));
  EXPECT_GT(g_runs.load(), 0) << "no job ran ahead";
  EXPECT_EQ(g_live.load(), 0) << "results left behind";
  EXPECT_EQ(open_descriptors(), descriptors_) << "descriptors left open";
  // No job runs once the job is withdrawn, even for folders searched afterwards.
  int runs = g_runs.load();
  search(patterns[1], true);
  EXPECT_EQ(g_runs.load(), runs);
}

// A job that does not finish leaves its entry to the caller, which goes on without it; the
// result that comes later is freed with the search.
TEST_F(ContentAheadTest, AJobThatTakesLongIsLeftToTheCaller) {
  folder_.make_folder("tree/s");
  for (int i = 0; i < 10; ++i) folder_.write_file("tree/s/f" + std::to_string(i), "x");
  folder_.write_file("tree/s/slow", "slow");
  if (!set_content_job(&SLOW_JOB)) GTEST_SKIP() << "no worker threads on one processor";
  std::string pattern = folder_.windows("tree\\s\\*");
  FindAnnouncement* batch = find_announce_begin();
  ASSERT_NE(batch, nullptr);
  find_announce(batch, pattern.c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  FindData data;
  FindSearch* s = find_first(pattern.c_str(), &data);
  ASSERT_NE(s, nullptr);
  bool met = false;
  do {
    void* result = take_content_result(s);
    if (std::string(data.name) == "slow") {
      met = true;
      EXPECT_EQ(result, nullptr) << "the caller waited for the job";
      g_let_go = true;
    }
    if (result != nullptr) release(nullptr, result);
  } while (find_next(s, &data));
  find_close(s);
  find_announce_end(batch);
  EXPECT_TRUE(met);
  drop_kept_search();
  ASSERT_TRUE(set_content_job(nullptr));
  EXPECT_EQ(g_live.load(), 0) << "results left behind";
}

}  // namespace
