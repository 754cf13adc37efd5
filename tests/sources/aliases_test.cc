// Directory aliases: the alias text grammar, the shared block, variable expansion and the
// rewriting of path arguments.
#include "sources/aliases.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

class Aliases : public ::testing::Test {
 protected:
  void SetUp() override { release_aliases(); }
  void TearDown() override { release_aliases(); }

  // Reads `text` as an alias file.
  static void load_text(const std::string& text) {
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ASSERT_NE(file, nullptr);
    load_aliases(file, nullptr);
    std::fclose(file);
  }
  static std::string alias(const char* name) {
    const char* replacement = find_alias(name);
    return replacement ? replacement : "<none>";
  }
};

struct LineCase {
  std::string text;  // an alias file
  const char* name;
  const char* expected;  // the replacement, or "<none>"
};

TEST_F(Aliases, FileGrammar) {
  const LineCase cases[] = {
      {"proj:=C:\\Projects\n", "proj:", "C:\\Projects\\"},
      {"proj:   C:\\Projects\\\n", "PROJ:", "C:\\Projects\\"},
      {"proj:\t \tC:\\p\r\n", "proj:", "C:\\p\\"},
      {"proj:=C:\\p\rjunk\n", "proj:", "C:\\p\\"},
      {"proj:=C:\\p", "proj:", "C:\\p\\"},  // no final line end
      {"proj:=", "proj:", "\\"},
      {"# comment\n\nproj x:=y\nproj:=a\n", "proj:", "a\\"},
      {"proj=a\n", "proj:", "<none>"},
      {"proj:=first\nproj:=second\n", "proj:", "first\\"},
      {" proj:=x\nlater:=y\n", "later:", "<none>"},
      {"=\nlater:=y\n", "later:", "<none>"},
      {"a:=c\n", "a:", "c\\"},
      {"bin:=C:\\b\0in\nnext:=n\n"s, "bin:", "C:\\b\\"},  // a NUL ends the examined text
  };
  for (const LineCase& c : cases) {
    release_aliases();
    load_text(c.text);
    EXPECT_EQ(alias(c.name), c.expected) << c.text;
  }
}

TEST_F(Aliases, AnOverLongLineIsSkippedToItsEnd) {
  // The tail after the 519th character must not be read as a line of its own.
  std::string line = std::string(519, 'x') + "tail:=C:\\forged\n" + "ok:=C:\\ok\n";
  load_text(line);
  EXPECT_EQ(alias("tail:"), "<none>");
  EXPECT_EQ(alias("ok:"), "C:\\ok\\");
  release_aliases();
  load_text(std::string("full:=") + std::string(512, 'y') + "\n");  // 518 characters
  EXPECT_EQ(alias("full:"), std::string(512, 'y') + "\\");
  release_aliases();
  load_text(std::string("over:=") + std::string(513, 'y') + "\n");
  EXPECT_EQ(alias("over:"), "<none>");
  // A carriage return ends the examined part: what follows it does not count.
  release_aliases();
  load_text("cr:=c\r" + std::string(1000, 'z') + "\nnext:=n\n");
  EXPECT_EQ(alias("cr:"), "c\\");
  EXPECT_EQ(alias("next:"), "n\\");
}

TEST_F(Aliases, SingleDefinitionAndManySortedLines) {
  load_aliases(nullptr, "ab:=c");
  load_aliases(nullptr, ("long:=" + std::string(600, 'q')).c_str());
  EXPECT_EQ(alias("ab:"), "c\\");
  EXPECT_EQ(alias("long:"), "<none>");
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "n" + std::to_string(100000 + i) + ":=v" + "\n";
  load_text(text);
  EXPECT_EQ(alias("n100000:"), "v\\");
  EXPECT_EQ(alias("N199999:"), "v\\");
  EXPECT_EQ(alias("n200000:"), "<none>");
}

TEST_F(Aliases, VariablesExpandOnceWhenDefined) {
  setenv("MOLQUEN_T_DIR", "C:\\data", 1);
  setenv("MOLQUEN_T_SELF", "%MOLQUEN_T_DIR%", 1);
  unsetenv("MOLQUEN_T_UNSET");
  define_alias("a:", "%MOLQUEN_T_DIR%\\x\\");
  define_alias("b:", "%[MOLQUEN_T_DIR]\\y\\");
  define_alias("c:", "<%MOLQUEN_T_UNSET%>");
  define_alias("d:", "%MOLQUEN_T_SELF%");
  define_alias("e:", "p%MOLQUEN_T_DIR");
  setenv("MOLQUEN_T_DIR", "C:\\changed", 1);
  EXPECT_EQ(alias("a:"), "C:\\data\\x\\");
  EXPECT_EQ(alias("b:"), "C:\\data\\y\\");
  EXPECT_EQ(alias("c:"), "<>");
  EXPECT_EQ(alias("d:"), "%MOLQUEN_T_DIR%");
  EXPECT_EQ(alias("e:"), "pC:\\data");  // unterminated: runs to the end
}

TEST_F(Aliases, ApplyingToPaths) {
  define_alias("proj:", "C:\\Projects\\");
  define_alias("c:", "C:\\elsewhere\\");
  struct {
    const char* path;
    AliasResult result;
    const char* out;
  } cases[] = {
      {"PROJ:x", ALIAS_APPLIED, "C:\\Projects\\x"},
      {"proj:", ALIAS_APPLIED, "C:\\Projects\\"},
      {"C:\\x", ALIAS_NONE, ""},
      {":proj:x", ALIAS_NONE, ""},
      {"other:x", ALIAS_NONE, ""},
      {"x\\proj:y", ALIAS_NONE, ""},
  };
  for (const auto& c : cases) {
    char out[64] = "";
    EXPECT_EQ(apply_alias(c.path, out, sizeof out), c.result) << c.path;
    EXPECT_STREQ(out, c.out) << c.path;
  }
  char small[12];
  EXPECT_EQ(apply_alias("proj:x", small, sizeof small), ALIAS_TOO_LONG);
}

// The block another process publishes: UTF-16 strings ended by an empty one.
class SharedAliases : public Aliases {
 protected:
  void SetUp() override {
    Aliases::SetUp();
    user_ = "molquen_test_" + std::to_string(getpid());
    const char* saved = getenv("USERNAME");
    saved_ = saved ? saved : "";
    had_ = saved != nullptr;
    setenv("USERNAME", user_.c_str(), 1);
  }
  void TearDown() override {
    shm_unlink(("/SharememUAlias" + user_).c_str());
    if (had_)
      setenv("USERNAME", saved_.c_str(), 1);
    else
      unsetenv("USERNAME");
    Aliases::TearDown();
  }
  void publish(const std::u16string& block, size_t cut_bytes = 0) {
    int fd = shm_open(("/SharememUAlias" + user_).c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    size_t bytes = block.size() * 2 - cut_bytes;
    ASSERT_EQ(write(fd, block.data(), bytes), static_cast<ssize_t>(bytes));
    close(fd);
  }
  std::string user_;
  std::string saved_;
  bool had_ = false;
};

TEST_F(SharedAliases, StringsUpToTheEmptyOne) {
  publish(u"w:=C:\\w\0skip=me\0d\u00e9j\u00e0:=C:\\\u00fc\\\0\0after:=x\0"s);
  load_shared_aliases();
  EXPECT_EQ(alias("w:"), "C:\\w\\");
  EXPECT_EQ(alias("d\xc3\xa9j\xc3\xa0:"), "C:\\\xc3\xbc\\");
  EXPECT_EQ(alias("after:"), "<none>");
}

TEST_F(SharedAliases, EndsOfTheSequence) {
  const std::u16string ends[] = {u"=x\0late:=y\0\0"s, u"plain\0late:=y\0\0"s};
  for (const std::u16string& block : ends) {
    release_aliases();
    publish(block);
    load_shared_aliases();
    EXPECT_EQ(alias("late:"), "<none>");
  }
  // A last string that the block cuts off, an odd byte and an empty block define nothing.
  release_aliases();
  publish(u"ok:=y\0cut:=zz"s, 1);
  load_shared_aliases();
  EXPECT_EQ(alias("ok:"), "y\\");
  EXPECT_EQ(alias("cut:"), "<none>");
  release_aliases();
  publish(std::u16string());
  load_shared_aliases();
  EXPECT_EQ(alias("ok:"), "<none>");
}

TEST_F(SharedAliases, NothingWithoutUserOrBlock) {
  load_shared_aliases();  // no block published
  EXPECT_EQ(find_alias("w:"), nullptr);
  std::string saved[2];
  const char* names[] = {"USER", "LOGNAME"};
  for (int i = 0; i < 2; ++i) saved[i] = getenv(names[i]) ? getenv(names[i]) : "";
  unsetenv("USERNAME");
  unsetenv("USER");
  unsetenv("LOGNAME");
  publish(u"w:=x\0\0"s);
  load_shared_aliases();
  EXPECT_EQ(alias("w:"), "<none>");
  for (int i = 0; i < 2; ++i)
    if (!saved[i].empty()) setenv(names[i], saved[i].c_str(), 1);
}

}  // namespace
