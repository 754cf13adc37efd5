// Searches announced ahead are read by the worker threads (or by the searching thread when no
// worker got to them): each must return what the serial search returns, errors included, in
// any order, and whatever is announced but never searched must be released with its folder.
#include "platform/posix/find_read_ahead.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "open_descriptors.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/posix/find_prefetch.h"
#include "temp_folder.h"

namespace {

struct Outcome {
  std::vector<std::string> entries;  // name and facts of each entry
  uint32_t first_error;              // the error of a failed find_first, else 0
  uint32_t end_error;                // the error at the end of the search
  bool operator==(const Outcome&) const = default;
};

std::string facts(const FindData& d) {
  return std::string(d.name) + " " + std::to_string(d.attributes) + " " +
         std::to_string(d.write_time) + " " + std::to_string(d.size);
}

Outcome search(const std::string& pattern, FindDetail detail = FIND_FULL) {
  Outcome outcome = {{}, 0, 0};
  FindData data;
  FindSearch* s = find_first(pattern.c_str(), &data, detail);
  if (s == nullptr) {
    outcome.first_error = last_error();
    return outcome;
  }
  do {
    outcome.entries.push_back(detail == FIND_FULL ? facts(data) : std::string(data.name));
  } while (find_next(s, &data));
  outcome.end_error = last_error();
  find_close(s);
  return outcome;
}

class ReadAheadTest : public ::testing::Test {
 protected:
  // "big" has more entries than one read ahead takes, so that the search goes on where the
  // worker stopped; "many" (made by the test that needs it) holds more big folders than may
  // stay open at once.
  static constexpr int BIG = 1300;
  static constexpr int MANY = 12;
  void SetUp() override {
    folder_.make_folder("tree");
    folder_.make_folder("tree/small");
    for (int i = 0; i < 5; ++i) folder_.write_file("tree/small/s" + std::to_string(i), "abc");
    folder_.make_folder("tree/big");
    for (int i = 0; i < BIG; ++i)
      folder_.write_file("tree/big/b" + std::to_string(i) + (i % 2 ? ".txt" : ".dat"),
                         std::string(i % 50, 'x'));
    folder_.make_folder("tree/empty");
    // The first read of a folder moves its access time: it happens before any comparison.
    for (const std::string& p : patterns()) serial(p);
  }
  void TearDown() override { set_prefetch_enabled(true); }

  void make_many() {
    folder_.make_folder("tree/many");
    for (int f = 0; f < MANY; ++f) {
      std::string sub = "tree/many/m" + std::to_string(f);
      folder_.make_folder(sub);
      for (int i = 0; i < 1030; ++i) folder_.write_file(sub + "/x" + std::to_string(i));
    }
  }

  std::string pattern(const std::string& in_tree) const {
    return folder_.windows("tree\\" + in_tree);
  }
  // Folders that list, one that only some names match, one where nothing matches, a missing
  // folder, and a folder whose entries are all read ahead at once.
  std::vector<std::string> patterns() const {
    return {pattern("small\\*"),     pattern("big\\*"),     pattern("big\\*.txt"),
            pattern("empty\\*.txt"), pattern("missing\\*"), pattern("empty\\*")};
  }
  Outcome serial(const std::string& p) {
    set_prefetch_enabled(false);
    Outcome outcome = search(p);
    set_prefetch_enabled(true);
    return outcome;
  }

  TempFolder folder_;
};

TEST_F(ReadAheadTest, AnnouncedSearchesEqualTheSerialSearchInAnyOrder) {
  std::vector<std::string> all = patterns();
  std::vector<Outcome> expected;
  for (const std::string& p : all) expected.push_back(serial(p));
  EXPECT_EQ(expected[3].first_error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(expected[4].first_error, ERROR_PATH_NOT_FOUND);
  for (bool reversed : {false, true}) {
    FindAnnouncement* batch = find_announce_begin();
    ASSERT_NE(batch, nullptr);
    set_last_error(1234);
    for (const std::string& p : all) find_announce(batch, p.c_str());
    EXPECT_EQ(last_error(), 1234u) << "an announcement changed the last error";
    // Give the workers time to read some of them; the rest are read here.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (size_t k = 0; k < all.size(); ++k) {
      size_t i = reversed ? all.size() - 1 - k : k;
      EXPECT_EQ(search(all[i]), expected[i]) << all[i] << (reversed ? " (reversed)" : "");
    }
    find_announce_end(batch);
  }
}

// The names-only search that follows a folder's full search gets the same names, and one of a
// folder that was not read ahead is searched as always.
TEST_F(ReadAheadTest, NamesOnlySearchAfterTheFullSearchGivesTheSameNames) {
  FindAnnouncement* batch = find_announce_begin();
  ASSERT_NE(batch, nullptr);
  find_announce(batch, pattern("small\\*").c_str());
  Outcome full = search(pattern("small\\*"));
  Outcome names = search(pattern("small\\*"), FIND_NAMES_ONLY);
  ASSERT_EQ(full.entries.size(), 7u);  // ".", ".." and five files
  ASSERT_EQ(names.entries.size(), full.entries.size());
  for (size_t i = 0; i < names.entries.size(); ++i)
    EXPECT_EQ(full.entries[i].rfind(names.entries[i] + " ", 0), 0u) << i;
  EXPECT_EQ(search(pattern("empty\\*"), FIND_NAMES_ONLY).entries,
            (std::vector<std::string>{".", ".."}));
  find_announce_end(batch);
}

// Announcements that are never searched, in nested batches: no more folders open at once than
// the read-ahead allows, and none left open once the batches end.
TEST_F(ReadAheadTest, UnsearchedAnnouncementsAreReleased) {
  make_many();
  size_t before = open_descriptors();
  FindAnnouncement* outer = find_announce_begin();
  ASSERT_NE(outer, nullptr);
  for (int f = 0; f < MANY; ++f)
    find_announce(outer, pattern("many\\m" + std::to_string(f) + "\\*").c_str());
  FindAnnouncement* inner = find_announce_begin();
  find_announce(inner, pattern("small\\*").c_str());
  find_announce(inner, pattern("big\\*").c_str());
  size_t most = 0;
  for (int i = 0; i < 50; ++i) {
    most = std::max(most, open_descriptors());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_LE(most, before + 8) << "more folders open than the read-ahead may hold";
  EXPECT_EQ(search(pattern("small\\*")), serial(pattern("small\\*")));
  find_announce_end(inner);
  find_announce_end(outer);
  // A task still being read when its batch ended is released by its worker when it is done.
  for (int i = 0; i < 500 && open_descriptors() != before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(open_descriptors(), before);
}

// Folders held open by the read-ahead give their descriptors back when the searching thread's
// own open finds none left, and what was read ahead is read again, unchanged.
TEST_F(ReadAheadTest, HeldFoldersGiveWayToTheSearchWhenDescriptorsRunOut) {
  make_many();
  std::vector<std::string> held;
  for (int f = 0; f < 4; ++f) held.push_back(pattern("many\\m" + std::to_string(f) + "\\*"));
  std::vector<Outcome> expected;
  for (const std::string& p : held) expected.push_back(serial(p));
  Outcome small = serial(pattern("small\\*"));
  size_t before = open_descriptors();
  FindAnnouncement* batch = find_announce_begin();
  ASSERT_NE(batch, nullptr);
  for (const std::string& p : held) find_announce(batch, p.c_str());
  // Each of these folders has more entries than a worker reads ahead, so it stays open.
  for (int i = 0; i < 5000 && open_descriptors() < before + held.size(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> fillers;
  for (int fd; (fd = dup(0)) >= 0;) fillers.push_back(fd);
  Outcome got = search(pattern("small\\*"));
  for (int fd : fillers) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(got, small) << "the search found no descriptor";
  for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(search(held[i]), expected[i]) << held[i];
  find_announce_end(batch);
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(ReadAheadTest, NothingIsAnnouncedWhilePrefetchingIsOff) {
  set_prefetch_enabled(false);
  EXPECT_EQ(find_announce_begin(), nullptr);
  find_announce(nullptr, pattern("small\\*").c_str());
  find_announce_end(nullptr);
  EXPECT_EQ(search(pattern("small\\*")).entries.size(), 7u);
}

}  // namespace

// A worker that read a folder whole also reads its first subfolder before the walk announces
// it: the announcement takes that read over, and the subfolders guessed but never announced
// (here large ones, which stay open) give their folders back when the walk's batches end.
TEST_F(ReadAheadTest, GuessedSubfoldersEqualTheSerialSearchAndAreReleased) {
  folder_.make_folder("tree/deep");
  std::vector<std::string> parents;
  std::vector<std::string> children;
  for (int p = 0; p < 3; ++p) {
    std::string parent = "tree/deep/p" + std::to_string(p);
    folder_.make_folder(parent);
    folder_.write_file(parent + "/file");
    folder_.make_folder(parent + "/q");
    for (int i = 0; i < 1030; ++i) folder_.write_file(parent + "/q/x" + std::to_string(i));
    parents.push_back(pattern("deep\\p" + std::to_string(p) + "\\*"));
    children.push_back(pattern("deep\\p" + std::to_string(p) + "\\q\\*"));
  }
  Outcome parent_expected = serial(parents[0]);
  Outcome child_expected = serial(children[0]);
  for (int p = 1; p < 3; ++p) serial(children[p]);
  size_t before = open_descriptors();
  for (int round = 0; round < 2; ++round) {
    FindAnnouncement* outer = find_announce_begin();
    ASSERT_NE(outer, nullptr);
    for (const std::string& p : parents) find_announce(outer, p.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The walk lists the first folder, then enters its subfolder, announced only now.
    EXPECT_EQ(search(parents[0]), parent_expected);
    FindAnnouncement* inner = find_announce_begin();
    find_announce(inner, children[0].c_str());
    EXPECT_EQ(search(children[0]), child_expected);
    find_announce_end(inner);
    find_announce_end(outer);
    for (int i = 0; i < 500 && open_descriptors() != before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(open_descriptors(), before) << "round " << round;
  }
}

namespace {

// A walk as the program's: each folder listed, then its subfolders read by name and announced
// (but those named "skip*", which it passes over), then entered in order. Every entry is
// recorded with its folder.
void walk_like_the_program(const std::string& folder, FindDetail detail, bool pause,
                           std::vector<std::string>* out) {
  Outcome listed = search(folder + "\\*", detail);
  for (const std::string& entry : listed.entries) out->push_back(folder + " " + entry);
  std::vector<std::string> subfolders;
  FindData data;
  FindSearch* s = find_first((folder + "\\*").c_str(), &data, FIND_NAMES_ONLY);
  if (s == nullptr) return;
  do {
    std::string name = data.name;
    if ((data.attributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != ".." &&
        name.rfind("skip", 0) != 0)
      subfolders.push_back(name);
  } while (find_next(s, &data));
  find_close(s);
  FindAnnouncement* batch = find_announce_begin(detail);
  for (const std::string& name : subfolders)
    find_announce(batch, (folder + "\\" + name + "\\*").c_str());
  // The workers get time to read far ahead, deeper than the walk has announced.
  if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (const std::string& name : subfolders)
    walk_like_the_program(folder + "\\" + name, detail, false, out);
  find_announce_end(batch);
}

}  // namespace

// Waits for the workers to finish what they read for batches that have ended.
bool read_ahead_emptied() {
  for (int i = 0; i < 500 && !read_ahead_is_empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return read_ahead_is_empty();
}

// A tree four levels deep, with folders the walk passes over, a large folder that stays open
// when read ahead in a folder the walk enters and one in a folder it passes over, and an
// unreadable folder. Returns the walk's root.
std::string make_deep_tree(const TempFolder& folder) {
  std::vector<std::string> level = {"tree/deep"};
  folder.make_folder("tree/deep");
  for (int depth = 0; depth < 4; ++depth) {
    std::vector<std::string> next;
    for (const std::string& parent : level) {
      folder.write_file(parent + "/f" + std::to_string(depth), "abc");
      for (const char* name : {"a", "skip", "b", "c"}) {
        folder.make_folder(parent + "/" + name);
        next.push_back(parent + "/" + name);
      }
    }
    level = next;
  }
  for (int i = 0; i < 1100; ++i) {
    folder.write_file("tree/deep/b/a/x" + std::to_string(i));
    folder.write_file("tree/deep/a/skip/x" + std::to_string(i));
  }
  chmod(folder.native("tree/deep/c/b").c_str(), 0);
  return folder.windows("tree\\deep");
}

std::vector<std::string> serial_walk(const std::string& root) {
  std::vector<std::string> walked;
  set_prefetch_enabled(false);
  for (FindDetail detail : {FIND_FULL, FIND_NAMES_ONLY})
    walk_like_the_program(root, detail, false, &walked);
  set_prefetch_enabled(true);
  return walked;
}

// The workers read subfolders of subfolders before the walk announces them: the walk sees what
// the serial walk sees, and every folder, entry and task is given back.
TEST_F(ReadAheadTest, DeepGuessesEqualTheSerialWalkAndAreReleased) {
  std::string root = make_deep_tree(folder_);
  std::vector<std::string> expected = serial_walk(root);
  ASSERT_GT(expected.size(), 400u);
  size_t before = open_descriptors();
  for (bool pause : {false, true}) {
    std::vector<std::string> got;
    for (FindDetail detail : {FIND_FULL, FIND_NAMES_ONLY})
      walk_like_the_program(root, detail, pause, &got);
    EXPECT_EQ(got, expected) << (pause ? "with a pause" : "without a pause");
    EXPECT_TRUE(read_ahead_emptied()) << "the read-ahead still holds tasks";
    EXPECT_EQ(open_descriptors(), before);
  }
}

// With only a few descriptors left, the workers take the ones the walk needs to open its
// folders: they give them back, the walk goes on and sees what the serial walk sees, and a
// later walk reads ahead again.
TEST_F(ReadAheadTest, AWalkWithFewDescriptorsLeftEqualsTheSerialWalk) {
  std::string root = make_deep_tree(folder_);
  std::vector<std::string> expected = serial_walk(root);
  size_t before = open_descriptors();
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  for (bool pause : {false, true}) {
    std::vector<int> fds;
    for (int fd; (fd = dup(0)) >= 0;) fds.push_back(fd);
    // The walk itself needs one folder open at a time; the workers race it for that one.
    ASSERT_FALSE(fds.empty());
    close(fds.back());
    fds.pop_back();
    std::vector<std::string> got;
    for (FindDetail detail : {FIND_FULL, FIND_NAMES_ONLY})
      walk_like_the_program(root, detail, pause, &got);
    for (int fd : fds) close(fd);
    EXPECT_EQ(got, expected) << (pause ? "with a pause" : "without a pause");
    EXPECT_TRUE(read_ahead_emptied()) << "the read-ahead still holds tasks";
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(open_descriptors(), before);
  FindAnnouncement* batch = find_announce_begin();
  EXPECT_NE(batch, nullptr) << "the read-ahead stayed off after the walk that ran short";
  find_announce_end(batch);
}
