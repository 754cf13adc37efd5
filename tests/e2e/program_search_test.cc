// Which program would run: the current folder and the PATH folders searched in order, each once,
// and the registered applications made from fixture desktop entries.
#include <algorithm>

#include "harness.h"

namespace e2e {
namespace {

// "tool" exists in three folders, so that search order and repeated folders show in the results.
// The files in cur have no execute mode of their own: the plain program search lists them all the
// same.
std::vector<Node> program_tree() {
  // Programs must be executable to be found along PATH for a desktop entry.
  const Meta program = {.mode = 0755};
  return {file_node("cur/tool", "x"),         file_node("p1/tool", "x", program),
          file_node("p2/tool", "x", program), file_node("p1/other", "x", program),
          file_node("cur/apple", "x"),        file_node("cur/avocado", "x"),
          file_node("cur/banana", "x"),       dir_node("cur/sub")};
}

// The desktop entries of the fixture, not those of the machine.
EnvChanges entries_env(const std::string& path) {
  // The root is unknown when the tables are built, so the paths hold placeholders that are filled
  // in for each run. Both XDG variables are set because a default left in place would bring in the
  // desktop entries of the machine.
  return {{"PATH", path},
          {"XDG_DATA_HOME", "{posix_root}/xdg"},
          {"XDG_DATA_DIRS", "{posix_root}/xdg-system"}};
}

// Takes the tree by value and returns it with four entries, of which two can yield a program: tool
// and other. The user's folder (xdg) comes before the system one (xdg-system), which decides
// between entries of the same program name.
std::vector<Node> with_entries(std::vector<Node> tree) {
  // %U is a placeholder for arguments in the desktop entry format, so only "tool" is the program
  // to look for along PATH.
  tree.push_back(file_node("xdg/applications/tool.desktop", "[Desktop Entry]\nExec=tool %U\n"));
  tree.push_back(
      file_node("xdg-system/applications/other.desktop", "[Desktop Entry]\nExec=other\n"));
  // No folder of the tree holds this program, so the entry must give no row.
  tree.push_back(
      file_node("xdg-system/applications/gone.desktop", "[Desktop Entry]\nExec=not-installed\n"));
  // Names a program that does exist, so that only Hidden=true can be what keeps the entry out.
  tree.push_back(file_node("xdg-system/applications/hidden.desktop",
                           "[Desktop Entry]\nExec=other\nHidden=true\n"));
  return tree;
}

// `text` with {root} made the fixture root.
std::string rooted(std::string text, Fixture& fx) {
  // winpath("x") ends in "\x"; cutting these two characters leaves the root without a trailing
  // backslash, as the expected texts add their own.
  std::string root = fx.winpath("x");
  root.resize(root.size() - 2);
  // The search starts from the beginning after each replacement, so it ends only because the root
  // itself does not contain "{root}". The 6 is the length of that word.
  for (size_t at; (at = text.find("{root}")) != std::string::npos;) text.replace(at, 6, root);
  return text;
}

// The rows of a listing from their path on (the date and size columns cut off).
std::vector<std::string> row_paths(const std::string& out) {
  std::vector<std::string> paths;
  for (const std::string& line : lines(out)) {
    size_t at = line.find("C:\\");
    // A line without a path is kept whole, so an unexpected message makes the comparison fail and
    // does not vanish.
    paths.push_back(at == std::string::npos ? line : line.substr(at));
  }
  return paths;
}

// An entry that names its program by a full path (in quotes), a second "tool".
void absolute_entry(Fixture& fx) {
  // Made in a setup function and not in the tree because the full path is known only once the
  // fixture exists. The path leads to p2/tool whether or not p2 is on PATH.
  fx.file("xdg-system/applications/full.desktop",
          "[Desktop Entry]\nExec=\"" + fx.path("p2/tool") + "\" --x\n");
}

// Compares complete lists, so a missing, extra or repeated row fails. With any_order both sides
// are sorted first, which gives up the check of the order but still counts duplicates.
void expect_rows(const std::string& expected, const RunResult& r, Fixture& fx,
                 bool any_order = false) {
  auto want = lines(rooted(expected, fx));
  auto got = row_paths(r.out);
  if (any_order) {
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
  }
  EXPECT_EQ(got, want) << r;
}

// The current folder is searched before PATH although no row asks for it. In the first row PATH
// names p1 twice (once with a trailing slash) and the current folder three times, as ".", as an
// empty element and by its path; each still gives one line, with cur first. Rows without a cwd run
// in the root, which holds no program itself, so their results come from the named folders alone.
const E2ECase PROGRAM_SEARCH_CASES[] = {
    {.name = "program-search-lists-each-folder-once",
     .tree = program_tree(),
     .args = {"/B", "/PathE", "tool"},
     .env = {{"PATH", "{posix_root}/p1:{posix_root}/p2:{posix_root}/p1/:.::{posix_root}/cur"}},
     .out = exact("{root}\\cur\\tool\n{root}\\p1\\tool\n{root}\\p2\\tool\n"),
     .cwd = "cur"},
    {.name = "program-search-reports-what-is-no-folder",
     .tree = program_tree(),
     .args = {"/B", "/PathE", "tool"},
     .env = {{"PATH", "{posix_root}/missing:{posix_root}/p1/tool:{posix_root}/p2"}},
     .out = exact("/B:\"{root}\\missing\" does not specify a folder\n"
                  "/B:\"{root}\\p1\\tool\" does not specify a folder\n"
                  "{root}\\p2\\tool\n")},
    {.name = "program-search-quiet-about-bad-folders-under-nb",
     .tree = program_tree(),
     .args = {"/NB", "/B", "/PathE", "tool"},
     .env = {{"PATH", "{posix_root}/missing:{posix_root}/p2"}},
     .out = exact("{root}\\p2\\tool\n")},
    {.name = "program-search-keeps-the-order-of-the-names",
     .tree = program_tree(),
     .args = {"/B", "/PathE", "other", "tool", "tool"},
     .env = {{"PATH", "{posix_root}/p1"}},
     .out = exact("{root}\\cur\\tool\n{root}\\p1\\other\n{root}\\p1\\tool\n"),
     .cwd = "cur"},
    {.name = "program-search-without-a-name-lists-every-file",
     .tree = program_tree(),
     .args = {"/B", "/PathE", "/A:-D"},
     .env = {{"PATH", "{posix_root}/p1"}},
     .cwd = "cur",
     .check =
         [](const RunResult& r, Fixture& fx) {
           // No sort order is asked for, so the files of a folder come as the file system returns
           // them and only the set of rows can be checked. /A:-D keeps cur\\sub out.
           expect_rows(
               "{root}\\cur\\apple\n{root}\\cur\\avocado\n{root}\\cur\\banana\n{root}\\cur\\tool\n"
               "{root}\\p1\\other\n{root}\\p1\\tool\n",
               r, fx, true);
         }},
    {.name = "program-search-with-wildcards-reads-the-folders",
     .tree = program_tree(),
     .args = {"/B", "/PathE", "T?OL", "*ther"},
     .env = {{"PATH", "{posix_root}/p1"}},
     .out = matches("{root}\\\\cur\\\\tool\n({root}\\\\p1\\\\(tool|other)\n){2}"),
     .cwd = "cur"},
    {.name = "program-search-extensions",
     .tree = {file_node("p1/run.sh", ""), file_node("p1/run.txt", ""), file_node("p1/x.CMD", "")},
     .args = {"/B", "/PathE", "/PathExt:.SH;.cmd"},
     .env = {{"PATH", "{posix_root}/p1"}, {"PATHEXT", ".TXT"}},
     .check =
         [](const RunResult& r, Fixture& fx) {
           // The switch replaces PATHEXT, or run.txt would be listed through ".TXT". Case does not
           // matter in either direction: .SH finds run.sh and .cmd finds x.CMD.
           expect_rows("{root}\\p1\\run.sh\n{root}\\p1\\x.CMD\n", r, fx, true);
         }},
    {.name = "search-pattern-with-a-backslash-tests-the-full-path",
     .tree = program_tree(),
     .args = {"/B", "/O:N", "/P:\\*\\a*"},
     .out = exact("{root}\\cur\\apple\n{root}\\cur\\avocado\n"),
     .cwd = "cur"},
    {.name = "search-pattern-with-a-backslash-names-a-folder",
     .tree = program_tree(),
     .args = {"/B", "/O:N", "/P:\\*\\p1\\*", "/B:{root}\\p1;{root}\\p2"},
     .out = exact("{root}\\p1\\other\n{root}\\p1\\tool\n")},
    {.name = "registered-applications-after-the-path-folders",
     .tree = with_entries(program_tree()),
     .setup = absolute_entry,
     .args = {"/Path", "tool"},
     .env = entries_env("{posix_root}/p1"),
     .cwd = "cur",
     .check =
         [](const RunResult& r, Fixture& fx) {
           // p1\\tool comes twice, first as a file found along PATH and then as a registered
           // application, marked by its name in brackets. The order is checked here: current
           // folder, PATH, applications.
           expect_rows("{root}\\cur\\tool\n{root}\\p1\\tool\n{root}\\p1\\tool [tool]\n", r, fx);
         }},
    {.name = "registered-applications-only",
     .tree = with_entries(program_tree()),
     .setup = absolute_entry,
     .args = {"/PathR"},
     .env = entries_env("{posix_root}/p1"),
     .cwd = "cur",
     .check =
         [](const RunResult& r, Fixture& fx) {
           // Nothing from the current folder or PATH is listed as such; PATH serves only to find
           // the programs that the entries name.
           expect_rows("{root}\\p1\\other [other]\n{root}\\p1\\tool [tool]\n", r, fx);
         }},
    {.name = "registered-applications-first-entry-wins",
     .tree = with_entries(program_tree()),
     .setup = absolute_entry,
     .args = {"/PathR", "/D:P", "/A:-D"},
     .env = entries_env("{posix_root}/p1:{posix_root}/p2"),
     .out = contains(">Scanning 2 App Path sub keys\n"),
     .check =
         [](const RunResult& r, Fixture& fx) {
           // Both entries name a program "tool": the user's own, found along PATH, wins.
           EXPECT_NE(r.out.find(rooted("found App {root}\\p1\\tool\n", fx)), std::string::npos)
               << r;
           // The entry with the full path is dropped although its program exists, since the name
           // "tool" is taken. That is why the scan counts 2, tool and other, and not 3.
           EXPECT_EQ(r.out.find(rooted("found App {root}\\p2\\tool\n", fx)), std::string::npos)
               << r;
         }},
    {.name = "registered-applications-under-regular-expressions",
     .tree = with_entries(program_tree()),
     .setup = absolute_entry,
     .args = {"/PathR", "/R", "^t.*l$"},
     .env = entries_env("{posix_root}/p1"),
     .cwd = "cur",
     .check = [](const RunResult& r,
                 Fixture& fx) { expect_rows("{root}\\p1\\tool [tool]\n", r, fx); }},
    {.name = "registered-applications-matched-by-their-path",
     .tree = with_entries(program_tree()),
     .setup = absolute_entry,
     .args = {"/PathR", "\\*\\p1\\o*"},
     .env = entries_env("{posix_root}/p2:{posix_root}/p1"),
     .cwd = "cur",
     .check = [](const RunResult& r,
                 Fixture& fx) { expect_rows("{root}\\p1\\other [other]\n", r, fx); }},
};
INSTANTIATE_TEST_SUITE_P(ProgramSearch, E2ETable, ::testing::ValuesIn(PROGRAM_SEARCH_CASES),
                         case_name);

}  // namespace
}  // namespace e2e
