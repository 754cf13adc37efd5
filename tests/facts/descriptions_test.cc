#include "facts/descriptions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../platform/temp_folder.h"
#include "control/memory.h"

namespace {

// The folder part of a Windows-shaped path, ending in "\", as the walk passes it.
std::string folder_of(const TempFolder& folder, const std::string& sub = "") {
  std::string shaped = folder.windows(sub).substr(2);
  return shaped + "\\";
}

class Descriptions : public ::testing::Test {
 protected:
  void TearDown() override { reset_descriptions(); }
  std::string ask(const std::string& name, const std::string& sub = "") {
    return find_description("C:", folder_of(folder_, sub).c_str(), name.c_str());
  }
  TempFolder folder_;
};

const char SAMPLE[] =
    "readme.txt   Read me first\r\n"
    "\"my file.doc\" Notes\r\n"
    "\"tight\"Close to the quote\n"
    "noblankline\n"
    "\"unclosed quote line\n"
    "dup.txt first\n"
    "dup.txt second\n"
    "DUP.TXT third\n"
    "bin.dat \x01\xff\xfe bytes\n"
    "nul.txt before\0after\n"
    "last.txt no line end";

const struct {
  const char* name;
  const char* description;
} SAMPLE_ANSWERS[] = {
    {"readme.txt", "Read me first"},
    {"README.TXT", "Read me first"},
    {"my file.doc", "Notes"},
    {"tight", "Close to the quote"},
    {"noblankline", ""},
    {"\"unclosed", ""},
    {"dup.txt", "first"},
    {"Dup.Txt", "first"},
    {"bin.dat", "\x01\xff\xfe bytes"},
    {"nul.txt", "before"},
    {"last.txt", "no line end"},
    {"missing.txt", ""},
};

// Only the ASCII letters match their other case: characters 0x20 apart that are no letters, and
// bytes above 0x7F, stay different. The names span the 8-byte steps in which names are hashed.
TEST_F(Descriptions, OnlyAsciiLettersMatchTheirOtherCase) {
  const struct {
    const char* line_name;
    const char* asked;
    bool found;
  } cases[] = {
      {"a", "A", true},
      {"z", "Z", true},
      {"@", "`", false},
      {"[", "{", false},
      {"x\xe1", "X\xc1", false},
      {"abcdefgh", "ABCDEFGH", true},
      {"abcdefghi", "aBCDEFGHI", true},
      {"abcdefgh^", "ABCDEFGH~", false},
      {"mnopqrstuvwxyz0", "MNOPQRSTUVWXYZ0", true},
      {"abcdefghijklmnop@", "ABCDEFGHIJKLMNOP`", false},
      {"File0123.Txt", "fILE0123.tXT", true},
  };
  std::string text;
  for (size_t i = 0; i < std::size(cases); ++i)
    text += std::string(cases[i].line_name) + " d" + std::to_string(i) + "\n";
  folder_.write_file("DESCRIPT.ION", text);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ask(cases[i].asked), cases[i].found ? "d" + std::to_string(i) : "") << cases[i].asked;
}

// Whatever order the names are asked in, and however often, each gets the first line's text.
TEST_F(Descriptions, AnswersDoNotDependOnTheOrderOfQuestions) {
  folder_.write_file("DESCRIPT.ION", std::string(SAMPLE, sizeof SAMPLE - 1));
  size_t n = sizeof SAMPLE_ANSWERS / sizeof SAMPLE_ANSWERS[0];
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::vector<std::vector<size_t>> orders = {order, {order.rbegin(), order.rend()}};
  std::mt19937 random(7);
  std::shuffle(order.begin(), order.end(), random);
  orders.push_back(order);
  for (const auto& o : orders) {
    reset_descriptions();
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i : o) {
        EXPECT_EQ(ask(SAMPLE_ANSWERS[i].name), SAMPLE_ANSWERS[i].description)
            << SAMPLE_ANSWERS[i].name << ", pass " << pass;
      }
    }
  }
}

// A line longer than the reader takes at once goes on as a line of its own.
TEST_F(Descriptions, LongLinesAreReadInPieces) {
  std::string head = "long.txt ";
  std::string filler(DESCRIPTION_LINE_CHARS - head.size(), 'x');
  folder_.write_file("DESCRIPT.ION", head + filler + "ghost.txt haunted\nafter.txt ok\n");
  EXPECT_EQ(ask("after.txt"), "ok");
  EXPECT_EQ(ask("long.txt"), filler);
  EXPECT_EQ(ask("ghost.txt"), "haunted");
}

TEST_F(Descriptions, FoldersWithoutADescriptionFile) {
  folder_.make_folder("none");
  folder_.make_folder("folder");
  folder_.make_folder("folder/DESCRIPT.ION");
  folder_.make_folder("fifo");
  mkfifo(folder_.native("fifo/DESCRIPT.ION").c_str(), 0644);  // opening it would wait
  folder_.make_folder("link");
  symlink("../fifo/DESCRIPT.ION", folder_.native("link/DESCRIPT.ION").c_str());
  for (const char* sub : {"none", "folder", "fifo", "link", "missing"})
    EXPECT_EQ(ask("readme.txt", sub), "") << sub;
}

// A file of several hundred kilobytes with lines of every length, from empty to more than two
// pieces, with CR LF, NUL bytes, repeated names in other cases and no line end at the end:
// wherever the reader's large reads happen to cut it, every name gets what the first line for
// it says when the file is taken piece by piece.
TEST_F(Descriptions, LargeFileOfMixedLinesMatchesThePieceByPieceReading) {
  std::mt19937 random(23);
  std::string text;
  for (int i = 0; text.size() < 700000; ++i) {
    std::string name = (i % 5 == 0 ? "\"n " : "n") + std::to_string(random() % 30000);
    if (i % 5 == 0) name += "\"";
    std::string line = name + std::string(1 + random() % 3, ' ');
    size_t filler = random() % 100 == 0 ? random() % 9000 : random() % 60;
    for (size_t k = 0; k < filler; ++k) line += static_cast<char>('a' + random() % 26);
    if (i % 97 == 0) line += std::string(1, '\0') + "hidden";
    line += i % 3 == 0 ? "\r\n" : "\n";
    if (i % 11 == 0) std::transform(line.begin(), line.end(), line.begin(), ::toupper);
    text += line;
  }
  text += "tail.txt without line end";
  folder_.write_file("DESCRIPT.ION", text);

  // The reference: pieces of at most DESCRIPTION_LINE_CHARS bytes ending at line feeds.
  std::map<std::string, std::string> first;
  for (size_t at = 0; at < text.size();) {
    size_t feed = text.find('\n', at);
    size_t end =
        std::min(feed == std::string::npos ? text.size() : feed + 1, at + DESCRIPTION_LINE_CHARS);
    std::string piece = text.substr(at, end - at);
    at = end;
    const char* name;
    const char* description;
    if (!split_description_line(piece.data(), &name, &description)) continue;
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), ::toupper);
    first.emplace(key, description);
  }
  ASSERT_GT(first.size(), 5000u);
  std::vector<std::pair<std::string, std::string>> asked(first.begin(), first.end());
  std::shuffle(asked.begin(), asked.end(), random);
  for (const auto& [key, description] : asked) ASSERT_EQ(ask(key), description) << key;
  EXPECT_EQ(ask("TAIL.TXT"), "without line end");
  EXPECT_EQ(ask("n30001"), "");
}

// The end of the file found by the read after a nearly full first one, while the last line
// (without a line end) waits to be split: that line is still split where it is terminated.
TEST_F(Descriptions, LastLineWithoutLineEndAfterANearlyFullRead) {
  std::string text;
  for (int i = 0; text.size() < 60000; ++i) text += "f" + std::to_string(i) + " entry\n";
  text += "last.txt the end";
  folder_.write_file("DESCRIPT.ION", text);
  EXPECT_EQ(ask("last.txt"), "the end");
  EXPECT_EQ(ask("f0"), "entry");
}

// Another folder replaces the cache; a reset forgets what was read.
TEST_F(Descriptions, EachFolderHasItsOwnFile) {
  folder_.make_folder("a");
  folder_.make_folder("b");
  folder_.write_file("a/DESCRIPT.ION", "x.txt from a\n");
  folder_.write_file("b/descript.ion", "x.txt from b\n");  // the name as some tools write it
  EXPECT_EQ(ask("x.txt", "a"), "from a");
  EXPECT_EQ(ask("x.txt", "b"), "from b");
  EXPECT_EQ(ask("x.txt", "a"), "from a");
  folder_.write_file("a/DESCRIPT.ION", "x.txt changed\n");
  EXPECT_EQ(ask("x.txt", "a"), "from a");
  reset_descriptions();
  EXPECT_EQ(ask("x.txt", "a"), "changed");
}

// Many entries asked in another order than the file's: every one is found, and the reset
// gives back every counted byte.
TEST_F(Descriptions, ManyEntriesInShuffledOrder) {
  constexpr int COUNT = 20000;
  std::vector<int> order(COUNT);
  for (int i = 0; i < COUNT; ++i) order[i] = i;
  std::mt19937 random(11);
  std::shuffle(order.begin(), order.end(), random);
  std::string text;
  for (int i : order)
    text += "File" + std::to_string(i) + ".dat description " + std::to_string(i) + "\r\n";
  folder_.write_file("DESCRIPT.ION", text);
  std::shuffle(order.begin(), order.end(), random);
  uint64_t before = g_memory.current;
  for (int i : order) {
    ASSERT_EQ(ask("file" + std::to_string(i) + ".DAT"), "description " + std::to_string(i));
  }
  reset_descriptions();
  EXPECT_EQ(g_memory.current, before);
}

}  // namespace
