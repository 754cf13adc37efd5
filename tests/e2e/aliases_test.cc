// Directory aliases on the command line, in alias files, on standard input and in the block
// another process shares for the user.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "harness.h"

namespace e2e {
namespace {

// The folders hold files with different names, so the name printed tells which folder an alias led
// to.
std::vector<Node> alias_tree() {
  return {file_node("src/a.c", ""), file_node("src/b.h", ""), file_node("one/first", ""),
          file_node("two/second", "")};
}

// The first case defines "src" and uses "SRC", so case does not matter in alias names, and its
// folder works without a closing backslash. In the case of two definitions of "pp", printing
// "first" rather than "second" shows that the later one is ignored. On standard input the alias is
// written as "in: two", with a space and a relative folder.
const E2ECase ALIAS_CASES[] = {
    {.name = "alias-on-the-command-line",
     .tree = alias_tree(),
     .args = {"/B", "/.:?src:={root}\\src", "SRC:*.c"},
     .out = exact("a.c\n")},
    {.name = "alias-names-a-base-folder",
     .tree = alias_tree(),
     .args = {"/B", "/.:?src:={root}\\src\\", "/B:src:", "/P:*.h"},
     .out = exact("{root}\\src\\b.h\n")},
    {.name = "alias-file-first-definition-wins",
     .tree = {file_node("one/first", ""), file_node("two/second", "")},
     .setup =
         [](Fixture& fx) {
           // {root} is not replaced inside files: the file is written with the real root.
           fx.file("aliases.txt",
                   "# trees\r\npp:=" + fx.winpath("one") + "\r\npp:=" + fx.winpath("two") + "\r\n");
         },
     .args = {"/B", "/.:{root}\\aliases.txt", "pp:*"},
     .out = exact("first\n")},
    {.name = "alias-file-over-long-line-defines-nothing",
     .tree = {file_node("one/first", "")},
     .setup =
         [](Fixture& fx) {
           // The tail of the long line reads like a definition; it must not become one.
           fx.file("aliases.txt", std::string(519, 'x') + "qq:=" + fx.winpath("one") + "\n");
         },
     .args = {"/B", "/.:{root}\\aliases.txt", "qq:*"},
     .out = contains("qq:*: The system cannot find the"),
     .status = -1},
    {.name = "aliases-from-standard-input",
     .tree = alias_tree(),
     .args = {"/B", "/.:-", "in:*"},
     .out = exact("second\n"),
     .stdin_text = "# relative to the current folder\nin: two\n"},
    {.name = "alias-with-an-environment-variable",
     .tree = alias_tree(),
     .args = {"/B", "/.:?tree:=%[ALIAS_BASE]\\one", "tree:*"},
     .env = {{"ALIAS_BASE", "{root}"}},
     .out = exact("first\n")},
    {.name = "alias-that-makes-a-path-too-long",
     .tree = alias_tree(),
     .args = {"/B", "/.:?big:=%BIG%", "big:x"},
     .env = {{"BIG", std::string(5000, 'a')}},
     .out = contains("big:x: The filename, directory name, or volume label syntax is incorrect."),
     .status = -1},
    {.name = "alias-file-that-cannot-be-opened",
     .args = {"/B", "/!", "/.:{root}\\nope.txt", "/.:?ok:={root}"},
     .out = contains("Error opening alias file: /.:{root}\\nope.txt\n"
                     "The system cannot find the file specified. (Code 00000002)\n")},
    {.name = "alias-file-that-cannot-be-opened-is-quiet-without-bang",
     .tree = {file_node("x", "")},
     .args = {"/B", "/.:{root}\\nope.txt"},
     .out = exact("x\n")},
};
INSTANTIATE_TEST_SUITE_P(Aliases, E2ETable, ::testing::ValuesIn(ALIAS_CASES), case_name);

// The program is run twice against one shared block, once as the user it is named after and once
// as another.
TEST(SharedAliases, TheUsersBlockDefinesAliases) {
  Fixture fx;
  fx.file("one/first", "");
  E2E_CHECK_FIXTURE(fx);
  // The process number keeps test runs at the same time from using each other's block.
  std::string user = "molquen_e2e_" + std::to_string(getpid());
  std::string object = "/SharememUAlias" + user;
  std::string text = "sh:=" + fx.winpath("one");
  // Widens byte by byte to 16-bit units, which is right only while the path is plain ASCII.
  std::u16string block(text.begin(), text.end());
  // The text is closed by two zero units, not one.
  block += u'\0';
  block += u'\0';
  int fd = shm_open(object.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // Sizes are in bytes, two for each 16-bit unit. Closing the descriptor afterwards does not
  // remove the object, which stays reachable by name until it is unlinked.
  ASSERT_EQ(write(fd, block.data(), block.size() * 2), static_cast<ssize_t>(block.size() * 2));
  close(fd);
  RunResult r = fx.run({"/B", "/.:", "sh:*"}, {.env = {{"USERNAME", user}}});
  // One added letter makes a different user, who must not see the alias, so "sh:*" ends in an
  // error message.
  RunResult other = fx.run({"/B", "/.:", "sh:*"}, {.env = {{"USERNAME", user + "x"}}});
  // Both runs are over by now; unlinking before the checks removes the block whatever they find.
  shm_unlink(object.c_str());
  EXPECT_EQ(r.out, "first\n") << r;
  EXPECT_NE(other.out.find("sh:*: "), std::string::npos) << other;
}

}  // namespace
}  // namespace e2e
