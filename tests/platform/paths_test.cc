/*
 * Checks how paths are made absolute, how the working directory is reported and how a path is
 * split into its parts. The fixture moves the whole process into a fresh folder, so that relative
 * paths have a known base, and moves it back afterwards. Expected results are put together from
 * that base, and resolve turns each answer into a string to compare. The splitting tests work on
 * text alone and do without the fixture.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/errors.h"
#include "platform/limits.h"
#include "temp_folder.h"

namespace {

// Runs a test with the working directory in a fresh folder "<temp>\work\here".
class FullPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before anything changes, because TearDown needs it to find the way back.
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    folder_.make_folder("work");
    folder_.make_folder("work/here");
    ASSERT_EQ(chdir(folder_.native("work/here").c_str()), 0);
    cwd_ = folder_.windows("work\\here");
    parent_ = folder_.windows("work");
  }
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time `folder_` goes.
  void TearDown() override { ASSERT_EQ(chdir(saved_), 0); }

  std::string resolve(const char* path) {
    char out[MAX_PATH_CHARS + 1];
    uint32_t length = full_path_name(path, out, sizeof out);
    // A result of 0 is a failure, and one that reaches the buffer size means the path did not fit.
    // Both become a text that equals no expected path.
    if (length == 0 || length >= sizeof out) return "<failed>";
    EXPECT_EQ(length, strlen(out)) << path;
    return out;
  }

  TempFolder folder_;
  char saved_[MAX_PATH_CHARS + 1];
  std::string cwd_;
  std::string parent_;
};

TEST_F(FullPathTest, ResolvesLexicallyAgainstTheCurrentFolder) {
  struct Row {
    const char* path;
    const char* base;  // "cwd", "parent" or "" (the expectation is absolute)
    const char* rest;
  };
  // A drive without a separator, as in "C:x", is relative to the current folder. ".." stops at the
  // root, a trailing separator survives but a trailing "." does not, and a wildcard part such as
  // "*." is left whole. The drive letter keeps its case in an absolute path. The UTF-8 literals
  // are broken before the "e" because a hex escape would otherwise swallow it as another digit.
  const Row rows[] = {
      {"x", "cwd", "\\x"},
      {".", "cwd", ""},
      {"..", "parent", ""},
      {"..\\here\\.\\x", "cwd", "\\x"},
      {"C:", "cwd", ""},
      {"C:x", "cwd", "\\x"},
      {"c:..", "parent", ""},
      {"dir\\", "cwd", "\\dir\\"},
      {"dir/", "cwd", "\\dir\\"},
      {".\\", "cwd", "\\"},
      {"dir\\.", "cwd", "\\dir"},
      {"dir\\..", "cwd", ""},
      {"x\\*", "cwd", "\\x\\*"},
      {"x\\*.", "cwd", "\\x\\*."},
      {"a\\\\b//c", "cwd", "\\a\\b\\c"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e\\\xE2\x82\xAC",
       "cwd",
       "\\Gr\xC3\xBC\xC3\x9F"
       "e\\\xE2\x82\xAC"},
      {"\\usr\\lib", "", "C:\\usr\\lib"},
      {"/usr/lib", "", "C:\\usr\\lib"},
      {"C:\\usr\\.\\lib\\..\\bin", "", "C:\\usr\\bin"},
      {"C:\\..\\..\\x", "", "C:\\x"},
      {"C:\\", "", "C:\\"},
      {"\\", "", "C:\\"},
      {"C:/", "", "C:\\"},
      {"c:\\Mixed\\Case", "", "c:\\Mixed\\Case"},
      {"C:\\usr\\", "", "C:\\usr\\"},
      {"C:\\usr\\..\\", "", "C:\\"},
  };
  for (const Row& row : rows) {
    std::string base = std::string(row.base) == "cwd"      ? cwd_
                       : std::string(row.base) == "parent" ? parent_
                                                           : "";
    EXPECT_EQ(resolve(row.path), base + row.rest) << row.path;
  }
}

TEST_F(FullPathTest, FailsWithWindowsCodes) {
  struct Row {
    const char* path;
    uint32_t code;
  };
  // Kept in a variable of its own, since a row below holds just a pointer to its characters.
  std::string too_long = "C:\\" + std::string(MAX_PATH_CHARS, 'a');
  const Row rows[] = {
      {"D:\\x", ERROR_INVALID_DRIVE},
      {"q:", ERROR_INVALID_DRIVE},
      {"\\\\server\\share", ERROR_BAD_NETPATH},
      {"//server/share", ERROR_BAD_NETPATH},
      {"", ERROR_INVALID_NAME},
      {too_long.c_str(), ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Row& row : rows) {
    char out[MAX_PATH_CHARS + 1];
    // Cleared for each row, so a code left by the row before cannot make this one pass.
    set_last_error(ERROR_SUCCESS);
    EXPECT_EQ(full_path_name(row.path, out, sizeof out), 0u) << row.path;
    EXPECT_EQ(last_error(), row.code) << row.path;
  }
}

TEST_F(FullPathTest, LongPathsThatDotsShortenStillResolve) {
  // Three characters for "C:\" and the rest filled up make exactly MAX_PATH_CHARS, the longest
  // result allowed.
  std::string limit = "C:\\" + std::string(MAX_PATH_CHARS - 3, 'a');
  EXPECT_EQ(resolve(limit.c_str()), limit);
  // The limit applies to the result and not to the input: this path is longer than the limit as
  // written, but comes down to "C:\b".
  std::string shortened = "C:\\" + std::string(MAX_PATH_CHARS, 'a') + "\\..\\b";
  EXPECT_EQ(resolve(shortened.c_str()), "C:\\b");
}

TEST_F(FullPathTest, SmallBufferGetsTheSizeNeeded) {
  char out[4] = "xyz";
  // "C:\abc" has 6 characters. A buffer that is too small gets 7, the size needed with the
  // terminator, while success returns 6 without it; so a result below the buffer size means it
  // fitted.
  EXPECT_EQ(full_path_name("C:\\abc", out, sizeof out), 7u);
  EXPECT_EQ(full_path_name("C:\\abc", nullptr, 0), 7u);
  char exact[7];
  EXPECT_EQ(full_path_name("C:\\abc", exact, sizeof exact), 6u);
  EXPECT_STREQ(exact, "C:\\abc");
}

TEST_F(FullPathTest, CurrentDirectoryIsTheWorkingDirectoryWindowsShaped) {
  char out[MAX_PATH_CHARS + 1];
  ASSERT_EQ(current_directory(out, sizeof out), cwd_.size());
  EXPECT_EQ(out, cwd_);
  char small[4];
  // Unlike full_path_name, this call answers a small buffer with 0 and an error code, not with the
  // size needed.
  EXPECT_EQ(current_directory(small, sizeof small), 0u);
  EXPECT_EQ(last_error(), ERROR_INSUFFICIENT_BUFFER);
  // The root already ends in a separator, so joining "x" must not add a second one, and ".." has
  // nowhere further to go.
  ASSERT_EQ(chdir("/"), 0);
  ASSERT_EQ(current_directory(out, sizeof out), 3u);
  EXPECT_STREQ(out, "C:\\");
  EXPECT_EQ(resolve(".."), "C:\\");
  EXPECT_EQ(resolve("x"), "C:\\x");
}

TEST(SplitPathTest, SplitsDriveFolderNameAndExtension) {
  struct Row {
    const char* path;
    const char* drive;
    const char* folder;
    const char* name;
    const char* extension;
  };
  // The four parts put together give the path back unchanged. The folder keeps its last separator,
  // the extension starts at the last dot after it, and a name that begins with its only dot, like
  // ".bashrc", is all extension.
  const Row rows[] = {
      {"C:\\dir\\sub\\file.txt", "C:", "\\dir\\sub\\", "file", ".txt"},
      {"file", "", "", "file", ""},
      {"C:", "C:", "", "", ""},
      {"C:*", "C:", "", "*", ""},
      {"dir/name.tar.gz", "", "dir/", "name.tar", ".gz"},
      {"\\dir.d\\name", "", "\\dir.d\\", "name", ""},
      {"mixed\\a/b.c", "", "mixed\\a/", "b", ".c"},
      {".bashrc", "", "", "", ".bashrc"},
      {"x\\", "", "x\\", "", ""},
      {"x\\*.*", "", "x\\", "*", ".*"},
      {"", "", "", "", ""},
  };
  for (const Row& row : rows) {
    PathParts parts;
    split_path(row.path, &parts);
    EXPECT_STREQ(parts.drive, row.drive) << row.path;
    EXPECT_STREQ(parts.folder, row.folder) << row.path;
    EXPECT_STREQ(parts.name, row.name) << row.path;
    EXPECT_STREQ(parts.extension, row.extension) << row.path;
  }
}

TEST(SplitPathTest, CutsLongPartsToTheirBuffers) {
  // A folder part is kept up to the path limit (deep folders are listed with their whole path);
  // names and extensions are cut to a name's length.
  std::string folder = "C:\\" + std::string(400, 'f') + "\\";
  std::string path = folder + std::string(300, 'n') + "." + std::string(300, 'e');
  PathParts parts;
  // Filled with a visible character, so that a part left without its terminator would not pass by
  // luck on zeroed memory.
  memset(&parts, 'x', sizeof parts);
  split_path(path.c_str(), &parts);
  // Dropping the two characters of "C:" leaves the folder, which at 402 characters is kept whole.
  EXPECT_EQ(std::string(parts.folder), folder.substr(2));
  std::string deep = "C:\\" + std::string(MAX_PATH_CHARS + 100, 'd') + "\\x";
  split_path(deep.c_str(), &parts);
  EXPECT_EQ(strlen(parts.folder), static_cast<size_t>(MAX_PATH_CHARS));
  // Split again, because the deep path has overwritten the parts.
  split_path(path.c_str(), &parts);
  EXPECT_EQ(std::string(parts.name), std::string(256, 'n'));
  // The dot counts towards the 256 characters, which leaves 255 for the rest.
  EXPECT_EQ(std::string(parts.extension), "." + std::string(255, 'e'));
  split_path(path.c_str(), nullptr);  // no parts to fill: nothing happens
}

}  // namespace
