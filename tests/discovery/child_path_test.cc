/*
 * Checks how a parent folder, a subfolder and the parent's pattern are joined into the path for
 * searching the subfolder. Table rows are passed to the local and the FTP builder, and both the
 * text and the returned length are compared. The local builder returns the length of the whole
 * path even when the buffer cuts it, so a caller can tell a cut path from a complete one.
 */
#include "discovery/child_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct LocalCase {
  const char* what;
  const char* drive;
  const char* folder;
  const char* subfolder;
  // Holds, in this order, a regular pattern, a colour filter, a name and an extension. The first
  // two are null when they are not in use.
  ChildPattern pattern;
  const char* expected;
};

// A regular pattern is written after "::" and goes before a colour filter, which is written after
// ":C."; only without both are name and extension used. A separator is added after the subfolder
// only if it does not already end in one.
const LocalCase LOCAL_CASES[] = {
    {"name and extension",
     "C:",
     "\\tree\\",
     "sub",
     {nullptr, nullptr, "*", ".txt"},
     "C:\\tree\\sub\\*.txt"},
    {"every entry", "C:", "\\tree\\", "sub", {nullptr, nullptr, "*", ""}, "C:\\tree\\sub\\*"},
    {"relative folder", "", "", "sub", {nullptr, nullptr, "*", ""}, "sub\\*"},
    {"drive without folder", "C:", "", "sub", {nullptr, nullptr, "a?", ".c"}, "C:sub\\a?.c"},
    {"child folder ending in a backslash",
     "",
     "top\\",
     "sub\\",
     {nullptr, nullptr, "*", ""},
     "top\\sub\\*"},
    {"child folder ending in a slash",
     "",
     "top/",
     "sub/",
     {nullptr, nullptr, "*", ""},
     "top/sub/*"},
    {"regular pattern", "C:", "\\d\\", "sub", {"^a.*z$", nullptr, "*", ""}, "C:\\d\\sub\\::^a.*z$"},
    {"regular pattern wins over a colour filter",
     "",
     "d\\",
     "s",
     {"x", "red", "*", ""},
     "d\\s\\::x"},
    {"colour filter gets a dot", "", "d\\", "sub", {nullptr, "red", "*", ""}, "d\\sub\\:C.red"},
    {"colour filter with its own dot",
     "",
     "d\\",
     "sub",
     {nullptr, ".red", "*", ""},
     "d\\sub\\:C.red"},
};

TEST(ChildSearchPath, RepeatsTheParentPatternInTheSubfolder) {
  for (const LocalCase& c : LOCAL_CASES) {
    char out[300];
    size_t length =
        build_child_search_path(out, sizeof out, c.drive, c.folder, c.subfolder, c.pattern);
    EXPECT_STREQ(out, c.expected) << c.what;
    EXPECT_EQ(length, std::strlen(c.expected)) << c.what;
  }
}

TEST(ChildSearchPath, CutsAtTheBufferButCountsTheWholePath) {
  const ChildPattern every = {nullptr, nullptr, "*", ""};
  const std::string expected = "C:\\tree\\sub\\*";
  // Size 1 leaves room for the terminator alone, 5 gives "C:\t", 13 loses only the final star and
  // 14 holds the whole path.
  for (size_t size : {size_t{1}, size_t{5}, expected.size(), expected.size() + 1}) {
    char out[32];
    std::memset(out, 'X', sizeof out);
    size_t length = build_child_search_path(out, size, "C:", "\\tree\\", "sub", every);
    EXPECT_EQ(length, expected.size()) << size;
    EXPECT_EQ(std::string(out), expected.substr(0, size - 1)) << size;
    EXPECT_EQ(out[size], 'X') << "wrote past the buffer of " << size;
  }
  // With size 0 not even a terminator may be written, but the length of "C:\t\s\*" is still
  // returned.
  char untouched = 'X';
  EXPECT_EQ(build_child_search_path(&untouched, 0, "C:", "\\t\\", "s", every), 8u);
  EXPECT_EQ(untouched, 'X');
}

struct FtpCase {
  const char* folder;
  const char* subfolder;
  // Joins the subfolder and the name in place of a fixed separator, so a server path with
  // backslashes keeps its own style.
  char path_char;
  const char* name;
  const char* expected;
};

const FtpCase FTP_CASES[] = {
    {"FTP://host/pub/", "sub", '/', "*", "FTP://host/pub/sub/*"},
    {"FTP://user:pw@host/", "docs", '/', "read*", "FTP://user:pw@host/docs/read*"},
    {"FTP://host\\a\\", "b", '\\', "x?", "FTP://host\\a\\b\\x?"},
};

TEST(ChildSearchPath, FtpFormJoinsWithThePathCharacter) {
  for (const FtpCase& c : FTP_CASES) {
    char out[100];
    size_t length = build_ftp_child_search_path(out, sizeof out, "", c.folder, c.subfolder,
                                                c.path_char, c.name);
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(length, std::strlen(c.expected));
  }
}

}  // namespace
