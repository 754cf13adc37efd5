// The walk on real trees: graphs of folder links, links to files, descriptor limits, folders
// that cannot be read, malformed regular patterns, trees deeper than the path limit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

const std::string LOOP_MESSAGE = "Aborting /S infinite loop at \"";

// levels/l0 .. l<n>: each of l0 .. l<n-1> holds the links x and y to the next one. Without a
// memory of the targets entered, the walk of l0 lists 2^(n+1) - 2 paths.
std::vector<Node> link_ladder(int n) {
  std::vector<Node> tree;
  for (int i = 0; i <= n; ++i) tree.push_back(dir_node("l" + std::to_string(i)));
  for (int i = 0; i < n; ++i) {
    std::string next = "../l" + std::to_string(i + 1);
    tree.push_back(link_node("l" + std::to_string(i) + "/x", next));
    tree.push_back(link_node("l" + std::to_string(i) + "/y", next));
  }
  return tree;
}

TEST(LinkGraph, ATargetReachedByManyLinksIsWalkedOnceAndTheWorkStaysLinear) {
  constexpr int LEVELS = 16;
  Fixture fx;
  for (const Node& node : link_ladder(LEVELS)) add_node(fx, node);
  E2E_CHECK_FIXTURE(fx);
  // A link's row ends with its target in brackets.
  const std::regex row("C:\\\\.*\\\\l0(\\\\[xy])+ \\[C:\\\\.*\\\\l[0-9]+\\]");
  {
    RunResult r = fx.run({"/S", "/B", "/!", "l0"});
    ASSERT_EQ(r.status, 0) << r;
    size_t rows = 0, loops = 0;
    for (const std::string& line : lines(r.out)) {
      if (line.rfind(LOOP_MESSAGE, 0) == 0) {
        ++loops;
      } else {
        EXPECT_TRUE(std::regex_match(line, row)) << line;
        ++rows;
      }
    }
    // Two rows per level; at each level one of the two links is the second way to the next one.
    EXPECT_EQ(rows, 2u * LEVELS) << r;
    EXPECT_EQ(loops, static_cast<size_t>(LEVELS)) << r;
  }
  {
    // Each top-level argument starts with an empty memory: the second walks all of it again.
    RunResult r = fx.run({"/S", "/B", "l0", "l0"});
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(lines(r.out).size(), 4u * LEVELS) << r;
  }
}

// good.lnk leads to a file, bad.lnk nowhere, dl to a folder.
std::vector<Node> links_of_every_kind() {
  return {file_node("target.txt", "hi\n"), link_node("good.lnk", "target.txt"),
          link_node("bad.lnk", "nowhere"), dir_node("d"), link_node("dl", "d")};
}

const E2ECase LINK_COUNT_CASES[] = {
    {.name = "links-to-files-and-dangling-links-count-as-files",
     .tree = links_of_every_kind(),
     .args = {"/A:-D", "/E:F", "good.lnk", "bad.lnk", "target.txt"},
     .out = contains("3 bytes in 3 files and 0 directories."),
     .status = 3},
    {.name = "a-dangling-link-is-listed",
     .tree = links_of_every_kind(),
     .args = {"/A", "/B", "bad.lnk"},
     .out = exact("bad.lnk\n")},
    {.name = "only-a-link-to-a-folder-counts-as-a-directory",
     .tree = links_of_every_kind(),
     .args = {"/A", "/E:D"},
     .out = contains(" in 3 files and 4 directories."),
     .status = 4},
};
INSTANTIATE_TEST_SUITE_P(LinkCounts, E2ETable, ::testing::ValuesIn(LINK_COUNT_CASES), case_name);

const E2ECase REGULAR_ARGUMENT_CASES[] = {
    {.name = "malformed-regular-argument-is-refused",
     .args = {"/R", "["},
     .out = contains("\nInvalid regular pattern: '['\n"),
     .status = 3},
    {.name = "malformed-regular-argument-is-refused-when-the-switch-comes-after",
     .args = {"[", "/R"},
     .out = contains("\nInvalid regular pattern: '['\n"),
     .status = 3},
    {.name = "malformed-pattern-without-the-switch-is-a-plain-name",
     .tree = {file_node("[", "")},
     .args = {"/B", "["},
     .out = exact("[\n")},
    {.name = "a-folder-named-like-a-malformed-pattern-is-listed-under-the-switch",
     .tree = {file_node("[/inside", "")},
     .args = {"/R", "/B", "["},
     .out = exact("inside\n")},
};
INSTANTIATE_TEST_SUITE_P(RegularArguments, E2ETable, ::testing::ValuesIn(REGULAR_ARGUMENT_CASES),
                         case_name);

// Folders that the read-ahead keeps open while it waits for the walk (more entries than one
// read ahead takes), each with a subfolder, and small folders with subfolders between them.
void held_open_tree(Fixture& fx) {
  for (int b = 0; b < 8; ++b) {
    std::string big = "big" + std::to_string(b);
    for (int f = 0; f < 1100; ++f) fx.file(big + "/f" + std::to_string(f), "");
    fx.file(big + "/zsub/inner", "");
  }
  for (int s = 0; s < 16; ++s) fx.file("s" + std::to_string(s) + "/in/g", "");
}

TEST(DescriptorLimit, EveryLimitGivesTheSameListing) {
  Fixture fx;
  held_open_tree(fx);
  E2E_CHECK_FIXTURE(fx);
  RunResult all = fx.run({"/S", "/B", "/!"});
  ASSERT_EQ(all.status, 0) << all;
  ASSERT_EQ(lines(all.out).size(), 8u * 1103 + 16u * 3) << all;
  // The read-ahead's timing varies from run to run: the low limits are tried a few times.
  for (int limit : {5, 5, 5, 6, 6, 6, 8, 8, 12, 40, 64, 100}) {
    RunOptions opts;
    opts.open_files_limit = limit;
    RunResult r = fx.run({"/S", "/B", "/!"}, opts);
    ASSERT_EQ(r.status, 0) << "limit " << limit << "\n" << r;
    ASSERT_TRUE(r.out == all.out) << "limit " << limit << "\n" << diff(all.out, r.out);
  }
}

// The folder "noread" has write and search permission but no read permission: it can be
// entered, not listed. The runs drop to another user when the tests run as root.
class UnreadableFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fx_.file("noread/inside", "");
    fx_.dir("noread", {.mode = 0300});
    // The fixture's base folder is private to its creator; the other user must reach the tree.
    ASSERT_EQ(::chmod((fx_.root() + "/..").c_str(), 0755), 0);
  }
  RunResult run(std::vector<std::string> args) {
    RunOptions opts;
    opts.as_nobody = true;
    return fx_.run(args, opts);
  }
  Fixture fx_;
};

TEST_F(UnreadableFolder, IsReportedNotListedAsAnEmptyFolder) {
  E2E_CHECK_FIXTURE(fx_);
  RunResult r = run({"/B", fx_.winpath("noread")});
  if (!r.error.empty()) E2E_SKIP("cannot run as another user: " + r.error);
  EXPECT_EQ(r.status, 0) << r;
  EXPECT_TEXT_EQ(fx_.winpath("noread") + "\\*: Access is denied. (Code 00000005)\n", r.out);
  // Without /B the folder's volume and the empty totals follow, as after a path that finds
  // nothing; no row stands for the folder.
  RunResult full = run({fx_.winpath("noread")});
  EXPECT_EQ(full.out.rfind(fx_.winpath("noread") + "\\*: Access is denied.", 0), 0u) << full;
  EXPECT_NE(full.out.find(" 0 bytes in 0 files and 0 directories.\n"), std::string::npos) << full;
  EXPECT_EQ(full.out.find("<DIR>"), std::string::npos) << full;
}

TEST_F(UnreadableFolder, EndsTheRunUnderTheErrorLevelSwitch) {
  E2E_CHECK_FIXTURE(fx_);
  RunResult r = run({"/D:!", fx_.winpath("noread"), fx_.winpath("noread/..")});
  if (!r.error.empty()) E2E_SKIP("cannot run as another user: " + r.error);
  // Access denied gives 3 in the default mapping; the later argument is not listed.
  EXPECT_EQ(r.status, 3) << r;
  EXPECT_EQ(r.out.find("<DIR>"), std::string::npos) << r;
  EXPECT_NE(r.out.find("\\noread\\*: Access is denied."), std::string::npos) << r;
}

// Makes `levels` nested folders of 200-character names below `top` (relative to the root),
// deeper than a path may be written, and a file at the bottom. Folder by folder, relative to
// the open parent, since the full paths pass the system's own limit.
bool make_deep_tree(Fixture& fx, const std::string& top, int levels) {
  std::string name(200, 'n');
  if (!fx.dir(top)) return false;
  int fd = open(fx.path(top).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < levels && fd >= 0; ++i) {
    if (mkdirat(fd, name.c_str(), 0755) != 0) break;
    int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = child;
    if (i + 1 == levels) {
      int file = openat(fd, "leaf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (file >= 0) close(file);
      close(fd);
      return file >= 0;
    }
  }
  if (fd >= 0) close(fd);
  return false;
}

// Cuts the tree at half its depth, so that the fixture's removal never meets a path longer
// than the system's limit.
void shorten_deep_tree(Fixture& fx, const std::string& top, int levels) {
  std::string name(200, 'n');
  std::string half = fx.path(top);
  for (int i = 0; i < levels / 2; ++i) half += "/" + name;
  std::rename(half.c_str(), fx.path("cut").c_str());
}

TEST(DeepTree, PastThePathLimitIsReportedUnderTheErrorLevelSwitch) {
  constexpr int LEVELS = 24;
  Fixture fx;
  ASSERT_TRUE(make_deep_tree(fx, "deep", LEVELS)) << "broken fixture: deep tree";
  RunResult plain = fx.run({"/S", "/B", "deep"});
  RunResult ended = fx.run({"/S", "/B", "/D:!", "deep", "deep"});
  shorten_deep_tree(fx, "deep", LEVELS);
  const std::string too_long = "The filename, directory name, or volume label syntax is incorrect.";
  // Without the switch the cut is reported and the run goes on.
  EXPECT_EQ(plain.status, 0) << plain;
  EXPECT_NE(plain.out.find(too_long), std::string::npos) << plain;
  // With it the run ends at the cut, as at a path that finds nothing: the second argument is
  // not walked.
  EXPECT_NE(ended.status, 0) << ended;
  EXPECT_NE(ended.out.find(too_long), std::string::npos) << ended;
  EXPECT_LE(lines(ended.out).size(), lines(plain.out).size()) << ended;
}

}  // namespace
}  // namespace e2e
