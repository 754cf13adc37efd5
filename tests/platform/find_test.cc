/*
 * Runs folder searches on a small tree that the fixture builds anew for each test, and checks the
 * names, order, attributes, sizes and error codes that come back. Most tests go through
 * search_names, which drains a search into a list; those that look at more than the name drive
 * find_first and find_next themselves. In both forms find_first already delivers an entry, so the
 * loops test find_next at the bottom. A search that was opened has to end in find_close, and
 * last_error is read directly after the call it belongs to.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "temp_folder.h"

namespace {

// The names a search returns, in the order it returns them; empty with `code` set on failure.
std::vector<std::string> search_names(const std::string& pattern, uint32_t* code = nullptr,
                                      FindDetail detail = FIND_FULL) {
  std::vector<std::string> names;
  FindData data;
  FindSearch* search = find_first(pattern.c_str(), &data, detail);
  if (search == nullptr) {
    if (code != nullptr) *code = last_error();
    return names;
  }
  // A do loop, because find_first has already filled `data`; a plain while loop on find_next would
  // lose the first entry.
  do {
    names.push_back(data.name);
  } while (find_next(search, &data));
  // Read before find_close, so the code is still the one left by the find_next that ended the
  // loop. Any other code would mean that the list was cut short by a failure.
  EXPECT_EQ(last_error(), ERROR_NO_MORE_FILES) << pattern;
  find_close(search);
  if (code != nullptr) *code = ERROR_SUCCESS;
  return names;
}

// Sorts its own copy by byte value, so "Big.TXT" comes before "a". Applied to both sides of a
// comparison, it leaves the order of the expected names in a table free.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The five bytes of content matter: later tests expect a size of 5 for these files. Adding a
    // name here also changes the list in the wildcard test and the counts 11 and 13 further down.
    for (const char* name :
         {"a", "ab", "abc", "b.txt", "Big.TXT", "noext", "x.tar.gz", ".hidden"}) {
      folder_.write_file(name, "12345");
    }
    folder_.make_folder("sub");
    folder_.write_file("sub/inner");
  }
  std::string pattern(const std::string& last) const { return folder_.windows(last); }

  TempFolder folder_;
};

TEST_F(FindTest, MatchesWithTheWindowsWildcardRules) {
  struct Row {
    const char* pattern;
    std::vector<std::string> names;
  };
  const std::vector<std::string> every = {".",   "..",    ".hidden", "Big.TXT", "a",       "ab",
                                          "abc", "b.txt", "noext",   "sub",     "x.tar.gz"};
  const Row rows[] = {
      {"*", every},
      {"*.*", every},
      {"*.", {".", "..", "a", "ab", "abc", "noext", "sub"}},
      {"a?", {"a", "ab"}},
      {"A*", {"a", "ab", "abc"}},
      {"AB*", {"ab", "abc"}},
      {"*.txt", {"Big.TXT", "b.txt"}},
      {"*.TxT", {"Big.TXT", "b.txt"}},
      {"?.txt", {"b.txt"}},
      {"???.txt", {"Big.TXT", "b.txt"}},
      {"*.gz", {"x.tar.gz"}},
      {"x.*", {"x.tar.gz"}},
      {"a.*", {"a"}},
      {"a*.*", {"a", "ab", "abc"}},
      {".*", {".", "..", ".hidden"}},
      {"*b*", {"Big.TXT", "ab", "abc", "b.txt", "sub"}},
      {"s?b", {"sub"}},
  };
  for (const Row& row : rows) {
    uint32_t code = 0;
    EXPECT_EQ(sorted(search_names(pattern(row.pattern), &code)), sorted(row.names)) << row.pattern;
    EXPECT_EQ(code, ERROR_SUCCESS) << row.pattern;
  }
}

TEST_F(FindTest, DotEntriesComeFirstInWindowsOrder) {
  // Left unsorted, since the order of the search is what is tested here.
  std::vector<std::string> names = search_names(pattern("*"));
  // An assertion and not an expectation: with fewer than two names the indexing below would run
  // past the end.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], ".");
  EXPECT_EQ(names[1], "..");
  // Counts over the whole list, so a dot entry that turned up a second time later in the search
  // would be noticed.
  EXPECT_EQ(std::count(names.begin(), names.end(), "."), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), ".."), 1);
}

TEST_F(FindTest, TheRootHasNoDotEntries) {
  std::vector<std::string> names = search_names("C:\\*", nullptr, FIND_NAMES_ONLY);
  EXPECT_FALSE(names.empty());
  EXPECT_EQ(std::count(names.begin(), names.end(), "."), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), ".."), 0);
}

TEST_F(FindTest, APatternWithoutWildcardsReturnsThatEntry) {
  FindData data;
  FindSearch* search = find_first(pattern("sub").c_str(), &data);
  ASSERT_NE(search, nullptr);
  EXPECT_STREQ(data.name, "sub");
  EXPECT_EQ(data.attributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(data.size, 0u);
  // Without a wildcard the search holds a single entry, so the next step ends it with the same
  // code as a drained wildcard search.
  EXPECT_FALSE(find_next(search, &data));
  EXPECT_EQ(last_error(), ERROR_NO_MORE_FILES);
  find_close(search);

  search = find_first(pattern("abc").c_str(), &data);
  ASSERT_NE(search, nullptr);
  EXPECT_STREQ(data.name, "abc");
  EXPECT_EQ(data.size, 5u);
  EXPECT_STREQ(data.short_name, "");
  find_close(search);

  // Dot parts in the folder are resolved before the search: sub\..\sub\.\inner comes down to
  // sub\inner, and the name returned is the last part alone.
  EXPECT_EQ(search_names(folder_.windows("sub\\..\\sub\\.\\inner")),
            std::vector<std::string>{"inner"});
}

TEST_F(FindTest, FailuresCarryWindowsCodes) {
  struct Row {
    std::string pattern;
    uint32_t code;
  };
  // What is missing decides the code. If the folder exists but nothing in it matches, it is "file
  // not found", also for "sub\" where no name follows the separator. If the folder part is
  // missing, or is a file such as "abc", it is "path not found". A name of 300 characters is too
  // long with or without a wildcard.
  const Row rows[] = {
      {pattern("*.none"), ERROR_FILE_NOT_FOUND},
      {pattern("zzz"), ERROR_FILE_NOT_FOUND},
      {pattern("sub\\"), ERROR_FILE_NOT_FOUND},
      {pattern("nosuch\\*"), ERROR_PATH_NOT_FOUND},
      {pattern("nosuch\\abc"), ERROR_PATH_NOT_FOUND},
      {pattern("abc\\*"), ERROR_PATH_NOT_FOUND},
      {pattern("abc\\x"), ERROR_PATH_NOT_FOUND},
      {"Q:\\*", ERROR_PATH_NOT_FOUND},
      {"\\\\server\\share\\*", ERROR_BAD_NETPATH},
      {pattern(std::string(300, 'n') + "*"), ERROR_FILENAME_EXCED_RANGE},
      {pattern(std::string(300, 'n')), ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Row& row : rows) {
    uint32_t code = 0;
    EXPECT_TRUE(search_names(row.pattern, &code).empty()) << row.pattern;
    EXPECT_EQ(code, row.code) << row.pattern;
  }
}

TEST_F(FindTest, AnUnreadableFolderIsAccessDenied) {
  // Opens the outer folder to other users, so that the child below is refused by "sub" itself and
  // not on the way to it.
  ASSERT_EQ(chmod(folder_.native().c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder_.native("sub").c_str(), 0), 0);
  // The super-user reads every folder: the search then runs as an ordinary user in a child.
  pid_t child = fork();
  if (child == 0) {
    // The group is changed first, because a process that has given up the super-user may no longer
    // change it. Status 2 marks a failed switch, apart from status 1 for a wrong search result.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    uint32_t code = 0;
    bool empty = search_names(pattern("sub\\*"), &code).empty();
    // The verdict travels in the exit status, as a failed expectation in the child would not reach
    // the parent's results. _exit also skips the exit handlers and stream buffers copied from the
    // parent.
    _exit(empty && code == ERROR_ACCESS_DENIED ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(FindTest, NamesOnlyKeepsTheTypeAndHiddenBits) {
  FindData data;
  FindSearch* search = find_first(pattern("*").c_str(), &data, FIND_NAMES_ONLY);
  ASSERT_NE(search, nullptr);
  int seen = 0;
  do {
    std::string name = data.name;
    bool folder = name == "." || name == ".." || name == "sub";
    EXPECT_EQ((data.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, folder) << name;
    EXPECT_EQ((data.attributes & FILE_ATTRIBUTE_HIDDEN) != 0, name == ".hidden") << name;
    ++seen;
  } while (find_next(search, &data));
  find_close(search);
  // Eight files, "sub" and the two dot entries.
  EXPECT_EQ(seen, 11);
}

// A names-only search asks no entry for its status, yet its type bits are those of the full
// search: links (to a folder, to a file, dangling), a FIFO and a hidden name included.
TEST_F(FindTest, NamesOnlyTypeBitsAreThoseOfTheFullSearch) {
  ASSERT_EQ(symlink("sub", folder_.native("to_folder").c_str()), 0);
  ASSERT_EQ(symlink("abc", folder_.native("to_file").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", folder_.native("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(folder_.native("fifo").c_str(), 0644), 0);
  // The full attributes may hold bits outside this mask, such as read-only, so they are masked
  // before the comparison. The names-only value is compared unmasked and must have no further
  // bits.
  constexpr uint32_t TYPE_BITS = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                                 FILE_ATTRIBUTE_REPARSE_POINT;
  FindData data;
  FindSearch* search = find_first(pattern("*").c_str(), &data, FIND_NAMES_ONLY);
  ASSERT_NE(search, nullptr);
  int seen = 0;
  do {
    std::string name = data.name;
    // In a do loop `continue` jumps to the condition, so find_next still runs and the search moves
    // on.
    if (name == "." || name == "..") continue;
    EXPECT_EQ(data.attributes, file_attributes(pattern(name).c_str()) & TYPE_BITS) << name;
    EXPECT_EQ(data.size, 0u) << name;
    EXPECT_EQ(data.write_time, 0u) << name;
    ++seen;
  } while (find_next(search, &data));
  find_close(search);
  // Eight files, "sub" and the four entries made above; the dot entries are skipped before the
  // count.
  EXPECT_EQ(seen, 13);
  EXPECT_EQ(file_attributes(pattern("fifo").c_str()), FILE_ATTRIBUTE_SYSTEM);
}

TEST_F(FindTest, FullDetailMatchesTheAttributesOfEachPath) {
  ASSERT_EQ(symlink("sub", folder_.native("link").c_str()), 0);
  FindData data;
  FindSearch* search = find_first(pattern("*").c_str(), &data);
  ASSERT_NE(search, nullptr);
  do {
    std::string name = data.name;
    if (name == "." || name == "..") continue;
    EXPECT_EQ(data.attributes, file_attributes(pattern(name).c_str())) << name;
    // Links are excluded along with folders: both report size 0, while each plain file here has
    // its five bytes.
    bool regular =
        (data.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    EXPECT_EQ(data.size, regular ? 5u : 0u) << name;
    EXPECT_NE(data.write_time, 0u) << name;
  } while (find_next(search, &data));
  find_close(search);
}

TEST_F(FindTest, ClosedSearchesGiveTheirFoldersBack) {
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Just the soft limit is lowered; the hard limit stays as it was, which lets the old value be
  // put back without privileges.
  struct rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  int opened = 0;
  // With 64 descriptors allowed, a search that kept even one open after find_close would make
  // find_first fail long before 500 rounds.
  for (int i = 0; i < 500; ++i) {
    FindData data;
    FindSearch* search = find_first(pattern("*").c_str(), &data);  // stops after the first entry
    if (search == nullptr) break;
    ++opened;
    find_close(search);
  }
  // Restored before the check, so the tests that follow in this process run with the usual limit.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(opened, 500);
}

}  // namespace
