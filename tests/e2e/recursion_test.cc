// Recursion into subfolders: order, depth, start level, hidden folders, junctions and their
// loops, exclusion by path, patterns carried into subfolders, folder totals, deep trees.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "one_processor.h"

namespace e2e {
namespace {

const std::string LOOP_MESSAGE = "Aborting /S infinite loop at \"";

// A check that the run listed exactly the full paths of `rels` (in any order) and printed the
// loop message for exactly the paths of `loops`. The message stream is standard output here.
std::function<void(const RunResult&, Fixture&)> listing(std::vector<std::string> rels,
                                                        std::vector<std::string> loops = {}) {
  return [rels, loops](const RunResult& r, Fixture& fx) {
    std::vector<std::string> rows, messages, want_rows, want_messages;
    for (const std::string& line : lines(r.out)) {
      if (line.rfind(LOOP_MESSAGE, 0) == 0) {
        messages.push_back(line);
      } else {
        // A link's row ends with its target in brackets: the path is what counts here.
        size_t target = line.back() == ']' ? line.rfind(" [") : std::string::npos;
        rows.push_back(line.substr(0, target));
      }
    }
    for (const std::string& rel : rels) want_rows.push_back(fx.winpath(rel));
    for (const std::string& rel : loops)
      want_messages.push_back(LOOP_MESSAGE + fx.winpath(rel) + "\"");
    for (auto* list : {&rows, &messages, &want_rows, &want_messages})
      std::sort(list->begin(), list->end());
    EXPECT_EQ(rows, want_rows) << r;
    EXPECT_EQ(messages, want_messages) << r;
  };
}

// The same entries in every folder: a file, a plain subfolder and a deeper one.
std::vector<Node> three_levels() {
  return {file_node("f1", ""), file_node("a/f2", ""), file_node("a/aa/f3", ""),
          file_node("b/f4", "")};
}

std::vector<Node> with_hidden_folder() {
  return {file_node("vis/v1", ""), file_node(".hid/h1", "")};
}

const E2ECase RECURSION_CASES[] = {
    {.name = "depth-one-lists-the-direct-subfolders-only",
     .tree = three_levels(),
     .args = {"/S:1", "/B"},
     .check = listing({"f1", "a", "b", "a/f2", "a/aa", "b/f4"})},
    {.name = "start-one-lists-everything-but-the-top-folder-entries",
     .tree = three_levels(),
     .args = {"/S", "/S:+1", "/B"},
     .check = listing({"a/f2", "a/aa", "a/aa/f3", "b/f4"})},
    {.name = "a-selection-of-files-still-enters-every-subfolder",
     .tree = three_levels(),
     .args = {"/S", "/B", "/A:-D"},
     .check = listing({"f1", "a/f2", "a/aa/f3", "b/f4"})},
    {.name = "hidden-folders-are-entered-by-default",
     .tree = with_hidden_folder(),
     .args = {"/S", "/B"},
     .check = listing({"vis", "vis/v1", ".hid/h1"})},
    {.name = "nd-keeps-out-of-hidden-folders",
     .tree = with_hidden_folder(),
     .args = {"/S", "/B", "/ND"},
     .check = listing({"vis", "vis/v1"})},
    {.name = "folder-counts-enter-hidden-folders-even-under-nd",
     .tree = with_hidden_folder(),
     .args = {"/S", "/B", "/ND", "/\\:#"},
     .out = has_line(".*\\\\\\.hid\\\\h1")},
    {.name = "folder-count-includes-the-dot-entries",
     .tree = {file_node("two/a", ""), file_node("two/b", "")},
     .args = {"/S", "/A:D", "/[\\4]"},
     .out = has_line(".* two")},
    {.name = "folder-count-without-dot-entries-under-h",
     .tree = {file_node("two/a", ""), file_node("two/b", "")},
     .args = {"/S", "/A:D", "/H", "/[\\2]"},
     .out = has_line(".* two")},
    {.name = "folder-count-under-h-is-not-four",
     .tree = {file_node("two/a", ""), file_node("two/b", "")},
     .args = {"/S", "/A:D", "/H", "/[\\4]"},
     .out = matches("(?![\\s\\S]* two\\n)[\\s\\S]*")},
    {.name = "folder-count-includes-everything-below",
     .tree = {file_node("two/a", ""), file_node("two/b", ""), file_node("two/in/c", "")},
     .args = {"/S", "/A:D", "/[\\8]"},
     .out = has_line(".* two")},
    {.name = "folder-size-is-the-size-of-its-contents",
     .tree = {size_node("two/a", 10), size_node("two/b", 20), size_node("two/in/c", 5)},
     .args = {"/\\:S"},
     .out = has_line(".* 35 two")},
    {.name = "entries-after-a-folder-walked-for-its-size-keep-their-own-facts",
     .tree = {size_node("a", 1), size_node("m/x", 7), size_node("m/y", 20), size_node("z", 300)},
     .args = {"/\\:S"},
     .out = matches("(?=[\\s\\S]* 27 m\\n)(?=[\\s\\S]* 1 a\\n)(?=[\\s\\S]* 300 z\\n)"
                    "(?=[\\s\\S]* 20 y\\n)[\\s\\S]*")},
    {.name = "links-are-entered-by-default",
     .tree = {file_node("real/r1", ""), link_node("lnk", "real")},
     .args = {"/S", "/B"},
     .check = listing({"real", "lnk", "real/r1", "lnk/r1"})},
    {.name = "nj-enters-no-link",
     .tree = {file_node("real/r1", ""), link_node("lnk", "real")},
     .args = {"/S", "/B", "/NJ"},
     .check = listing({"real", "lnk", "real/r1"})},
    {.name = "nj-enters-no-link-under-folder-totals",
     .tree = {file_node("real/r1", ""), link_node("lnk", "real")},
     .args = {"/S", "/B", "/NJ", "/[\\0,]"},
     .check = listing({"real", "lnk", "real/r1"})},
    {.name = "link-to-its-own-folder-is-entered-once",
     .tree = {file_node("f", ""), link_node("self", ".")},
     .args = {"/S", "/B", "/!"},
     .check = listing({"f", "self", "self/f", "self/self"}, {"self/self"})},
    {.name = "loop-is-cut-silently-without-the-error-switch",
     .tree = {file_node("f", ""), link_node("self", ".")},
     .args = {"/S", "/B"},
     .check = listing({"f", "self", "self/f", "self/self"})},
    {.name = "link-to-the-parent-is-entered-once",
     .tree = {link_node("sub/up", "..")},
     .args = {"/S", "/B", "/!"},
     .check = listing({"sub", "sub/up", "sub/up/sub", "sub/up/sub/up"}, {"sub/up/sub/up"})},
    {.name = "link-to-the-grandparent-is-entered-once",
     .tree = {link_node("a/b/gp", "../..")},
     .args = {"/S", "/B", "/!"},
     .check = listing({"a", "a/b", "a/b/gp", "a/b/gp/a", "a/b/gp/a/b", "a/b/gp/a/b/gp"},
                      {"a/b/gp/a/b/gp"})},
    {.name = "two-links-pointing-at-each-other",
     .tree = {link_node("x/toy", "../y"), link_node("y/tox", "../x")},
     .args = {"/S", "/B", "/!", "x", "y"},
     .check =
         listing({"x/toy", "x/toy/tox", "x/toy/tox/toy", "y/tox", "y/tox/toy", "y/tox/toy/tox"},
                 {"x/toy/tox/toy", "y/tox/toy/tox"})},
    {.name = "a-target-entered-through-a-link-is-not-entered-again-through-another",
     .tree = {link_node("x/toy", "../y"), link_node("y/tox", "../x")},
     .args = {"/S", "/B", "/!"},
     .check =
         [](const RunResult& r, Fixture&) {
           // Whichever folder the search meets first, its link to the other and the other's
           // link back are entered once each; the second folder's link back is met a second
           // time and denied: six rows and two loop messages.
           size_t rows = 0, loops = 0;
           for (const std::string& line : lines(r.out))
             ++(line.rfind(LOOP_MESSAGE, 0) == 0 ? loops : rows);
           EXPECT_EQ(rows, 6u) << r;
           EXPECT_EQ(loops, 2u) << r;
         }},
    {.name = "loop-found-by-the-folder-totals-schedule",
     .tree = {file_node("f", ""), link_node("self", ".")},
     .args = {"/S", "/B", "/!", "/[\\0,]"},
     .check = listing({"f", "self", "self/f", "self/self"}, {"self/self"})},
    {.name = "path-exclusion-keeps-out-of-every-obj-folder",
     .tree = {file_node("obj/o1", ""), file_node("a/obj/o2", ""), file_node("a/b/keep", "")},
     .args = {"/S", "/B", "/N:\\*\\obj\\*"},
     .check = listing({"obj", "a", "a/obj", "a/b", "a/b/keep"})},
    {.name = "path-exclusion-stops-the-walk-not-only-the-names",
     .tree = {file_node("obj/o1", ""), file_node("a/obj/o2", ""), file_node("a/b/keep", "")},
     .args = {"/S", "/B", "/D:P", "/N:\\*\\obj\\*"},
     .check =
         [](const RunResult& r, Fixture& fx) {
           std::vector<std::string> inhibited, entered;
           for (const std::string& line : lines(r.out)) {
             size_t at = line.find(">Inhibited by path. ");
             if (at != std::string::npos) inhibited.push_back(line.substr(at + 20));
             if (line.find(">Recurse level") != std::string::npos &&
                 line.find("obj") != std::string::npos)
               entered.push_back(line);
           }
           std::sort(inhibited.begin(), inhibited.end());
           EXPECT_EQ(inhibited,
                     (std::vector<std::string>{fx.winpath("a/obj/*"), fx.winpath("obj/*")}))
               << r;
           EXPECT_EQ(entered, std::vector<std::string>{}) << r;
         }},
    {.name = "plain-exclusion-only-hides-the-name",
     .tree = {file_node("obj/o1", ""), file_node("a/obj/o2", ""), file_node("a/b/keep", "")},
     .args = {"/S", "/B", "/N:obj"},
     .check = listing({"obj/o1", "a", "a/obj/o2", "a/b", "a/b/keep"})},
    {.name = "plain-exclusion-that-matches-an-empty-text-still-enters-folders",
     .tree = {file_node("sub/keep", ""), file_node("hello", ""), file_node("other", "")},
     .args = {"/S", "/B", "/N:::o*$"},
     .check = listing({"sub", "sub/keep", "other"})},
    {.name = "grep-pattern-is-carried-into-subfolders",
     .tree = {file_node("dir/apple", ""), file_node("dir/zed", ""),
              file_node("dir/sub/avocado", ""), file_node("dir/sub/pear", ""),
              file_node("dir/sub/deep/almond", "")},
     .args = {"/S", "/B", "dir\\::^a"},
     .check = listing({"dir/apple", "dir/sub/avocado", "dir/sub/deep/almond"})},
    {.name = "regular-expression-mode-is-carried-into-subfolders",
     .tree = {file_node("apple", ""), file_node("zed", ""), file_node("sub/avocado", ""),
              file_node("sub/pear", "")},
     .args = {"/S", "/B", "/R", "^a"},
     .check = listing({"apple", "sub/avocado"})},
    {.name = "name-pattern-is-carried-into-subfolders",
     .tree = {file_node("top.c", ""), file_node("top.h", ""), file_node("sub/low.c", ""),
              file_node("sub/low.h", "")},
     .args = {"/S", "/B", "*.c"},
     .check = listing({"top.c", "sub/low.c"})},
    {.name = "folder-totals-walk-the-subfolders-that-the-pattern-leaves-out",
     .tree = {file_node("top.c", ""), file_node("top.h", ""), file_node("sub/low.c", ""),
              file_node("sub/low.h", ""), file_node("sub/deep/bottom.c", "")},
     .args = {"/S", "/B", "/\\:#", "*.c"},
     .check = listing({"top.c", "sub/low.c", "sub/deep/bottom.c"})},
    {.name = "folder-totals-walk-subfolders-of-a-folder-without-matches",
     .tree = {file_node("top.h", ""), file_node("sub/low.c", "")},
     .args = {"/S", "/B", "/[\\0,]", "*.c"},
     .err = exact(""),
     .check = listing({"sub/low.c"})},
    {.name = "folder-size-includes-the-matches-of-subfolders-that-do-not-match",
     .tree = {size_node("lib.c/x.c", 10), size_node("lib.c/x.h", 7), size_node("lib.c/sub/y.c", 5)},
     .args = {"/\\:S", "/A:D", "*.c"},
     .out = has_line(".* 15 lib\\.c")},
    {.name = "a-subfolder-named-star-is-listed-as-itself",
     .tree = {file_node("sub/a.txt", ""), file_node("sub/*/inner.txt", "")},
     .args = {"/S", "/B"},
     .check = listing({"sub", "sub/a.txt", "sub/*", "sub/*/inner.txt"})},
    {.name = "no-match-in-the-top-folder-is-silent-under-recursion",
     .tree = {file_node("top.h", ""), file_node("sub/low.c", "")},
     .args = {"/S", "/B", "*.c"},
     .err = exact(""),
     .check = listing({"sub/low.c"})},
};
INSTANTIATE_TEST_SUITE_P(Recursion, E2ETable, ::testing::ValuesIn(RECURSION_CASES), case_name);

// On one processor nothing is read ahead: the walks with and without the read-ahead list the
// same rows in the same order, also where a link, a hidden folder or a name pattern decides
// which subfolders are entered.
TEST(Recursion, OneProcessorWalksTheTreeTheReadAheadWalks) {
  Fixture fx;
  for (const Node& node : three_levels()) add_node(fx, node);
  for (const Node& node : with_hidden_folder()) add_node(fx, node);
  add_node(fx, link_node("lnk", "a"));
  add_node(fx, file_node("b/deep/x.c", ""));
  add_node(fx, file_node("b/deep/y.h", ""));
  E2E_CHECK_FIXTURE(fx);
  const std::vector<std::vector<std::string>> runs = {
      {"/S", "/O:U"}, {"/S", "/B", "/ND"}, {"/S", "/B", "/NJ"}, {"/S", "/O:U", "*.c"}};
  for (const std::vector<std::string>& args : runs) {
    RunResult many = fx.run(args);
    RunResult one = on_one_processor([&] { return fx.run(args); });
    ASSERT_EQ(many.status, 0) << many;
    ASSERT_EQ(one.status, 0) << one;
    EXPECT_TEXT_EQ(without_free_space(one.out), without_free_space(many.out)) << args[1];
    EXPECT_EQ(one.err, "") << one;
  }
}

// Subfolders come after all entries of their folder, each subtree walked whole before the next.
TEST(Recursion, SubfoldersFollowTheFolderEntriesDepthFirst) {
  Fixture fx;
  for (const Node& node : three_levels()) add_node(fx, node);
  E2E_CHECK_FIXTURE(fx);
  RunResult r = fx.run({"/S", "/B", "/O:U"});
  ASSERT_EQ(r.status, 0) << r;
  // The folder of each row, in the order printed, one entry per run of equal folders.
  std::vector<std::string> folders;
  for (const std::string& line : lines(r.out)) {
    std::string folder = line.substr(0, line.rfind('\\'));
    if (folders.empty() || folders.back() != folder) folders.push_back(folder);
  }
  const std::string top = fx.winpath("");
  const std::vector<std::string> a_first = {top, top + "\\a", top + "\\a\\aa", top + "\\b"};
  const std::vector<std::string> b_first = {top, top + "\\b", top + "\\a", top + "\\a\\aa"};
  EXPECT_TRUE(folders == a_first || folders == b_first) << r;
  EXPECT_EQ(lines(r.out).size(), 7u) << r;
}

// The traces of the subfolder search come in the order of the search: a subfolder is walked
// before the search moves on to the next name.
TEST(Recursion, SubfolderTracesFollowTheSearch) {
  Fixture fx;
  fx.file("sub/f", "");
  E2E_CHECK_FIXTURE(fx);
  RunResult r = fx.run({"/S", "/B", "/D:P"});
  ASSERT_EQ(r.status, 0) << r;
  std::vector<std::string> got;
  for (const std::string& line : lines(r.out)) {
    size_t at = line.find('>');
    if (at == std::string::npos) continue;
    std::string text = line.substr(at + 1);
    for (const char* start : {"Recursing?", "Not interesting", "Got recursed", "Recurse level"})
      if (text.rfind(start, 0) == 0) got.push_back(text);
  }
  const std::string top = fx.winpath(""), sub = fx.winpath("sub");
  const std::vector<std::string> want = {
      "Recursing? FindFirstFile(" + top + "\\*)=00000001(.)",
      "Not interesting directory.",
      "Got recursed next name? FindNextFile=00000001(..)",
      "Not interesting directory.",
      "Got recursed next name? FindNextFile=00000001(sub)",
      "Recurse level 1 with \"" + sub + "\\*\"",
      "Recursing? FindFirstFile(" + sub + "\\*)=00000001(.)",
      "Not interesting directory.",
      "Got recursed next name? FindNextFile=00000001(..)",
      "Not interesting directory.",
      "Got recursed next name? FindNextFile=00000001(f)",
      "Not interesting directory.",
      "Got recursed next name? FindNextFile=FFFFFFFF(n/a)",
      "Got recursed next name? FindNextFile=FFFFFFFF(n/a)",
  };
  EXPECT_EQ(got, want) << r;
}

// Runs as the unprivileged user 65534 when the tests run as root, for whom the mode bits count;
// the fixture's base folder, private to its creator, is opened to that user.
RunOptions as_unprivileged_user(Fixture& fx) {
  RunOptions opts;
  opts.as_nobody = true;
  if (!permissions_enforced()) {
    EXPECT_EQ(::chmod((fx.root() + "/..").c_str(), 0755), 0);
  }
  return opts;
}

// A folder that cannot be searched is reported under /! and the walk goes on; without /! the
// walk passes it silently. Run as an unprivileged user, for whom the mode bits count.
TEST(Recursion, UnreadableFolderIsReportedUnderTheErrorSwitch) {
  Fixture fx;
  fx.file("open/o", "");
  fx.file("shut/s", "");
  fx.chmod("shut", 0);
  E2E_CHECK_FIXTURE(fx);
  RunOptions opts = as_unprivileged_user(fx);
  const std::string denied = fx.winpath("shut") + "\\*: Access is denied. (Code 00000005)";
  for (bool errors : {true, false}) {
    std::vector<std::string> args = {"/S", "/B", "/O:U"};
    if (errors) args.push_back("/!");
    RunResult r = fx.run(args, opts);
    if (!r.error.empty()) E2E_SKIP("cannot run as another user: " + r.error);
    ASSERT_EQ(r.status, 0) << r;
    std::vector<std::string> got = lines(r.out);
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = {fx.winpath("open"), fx.winpath("open/o"), fx.winpath("shut")};
    if (errors) want.push_back(denied);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << r;
  }
}

// A folder that can be read but not searched gives its entries no status: they are listed by
// their names and types (a folder still selects as one, a dot name is still hidden), and what is
// below them cannot be entered. Run as an unprivileged user, for whom the mode bits count.
TEST(Recursion, EntriesOfAFolderThatCannotBeSearchedKeepTheirNamesAndTypes) {
  Fixture fx;
  fx.file("shut/f", "");
  fx.file("shut/.h", "");
  fx.file("shut/sub/inner", "");
  fx.chmod("shut", 0644);
  E2E_CHECK_FIXTURE(fx);
  RunOptions opts = as_unprivileged_user(fx);
  // The names of the rows of the full listing (whose entries ask for a status): by default the
  // dot name is hidden; a selection of attributes shows it as a file.
  struct Run {
    std::vector<std::string> selection;
    std::vector<std::string> names;
  };
  const Run runs[] = {
      {{}, {".", "..", "f", "sub"}}, {{"/A:D"}, {".", "..", "sub"}}, {{"/A:-D"}, {".h", "f"}}};
  for (const Run& run : runs) {
    std::vector<std::string> args = {"/S", "/O:N"};
    args.insert(args.end(), run.selection.begin(), run.selection.end());
    args.push_back(fx.winpath("shut"));
    RunResult r = fx.run(args, opts);
    if (!r.error.empty()) E2E_SKIP("cannot run as another user: " + r.error);
    ASSERT_EQ(r.status, 0) << r;
    std::vector<std::string> names;
    for (const std::string& line : lines(r.out))
      if (line.size() > 2 && line[2] == '/') names.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(names, run.names) << r;
  }
}

// A chain of folders deeper than the process may open files: no folder stays open while its
// subfolders are walked, in either schedule.
TEST(Recursion, DeepChainNeedsNoOpenFolderPerLevel) {
  Fixture fx;
  std::string chain = "d";
  for (int i = 1; i < 300; ++i) chain += "/d";
  fx.file(chain + "/leaf", "");
  E2E_CHECK_FIXTURE(fx);
  for (std::string extra : {"", " '/\\:#'"}) {
    RunOptions opts;
    opts.program = "/bin/sh";
    RunResult r =
        fx.run({"-c", "ulimit -n 64 && exec '" + molquen_binary() + "' /S /B /O:U" + extra}, opts);
    ASSERT_EQ(r.status, 0) << r;
    auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 301u) << r;
    // Under folder totals a folder's row follows the rows inside it.
    EXPECT_EQ(extra.empty() ? rows.back() : rows.front(), fx.winpath(chain + "/leaf")) << extra;
  }
}

}  // namespace
}  // namespace e2e
