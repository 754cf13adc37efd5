// The frame of a listing: the volume line before it and the summary of counts, bytes and free
// space after it, and the switches that shape or drop them.
#include <algorithm>

#include "harness.h"

namespace e2e {
namespace {

// The label, serial number and type depend on the machine; the shape does not. A fixture below a
// mount point shows that mount as "Volume at".
const std::string VOLUME =
    " Volume (in drive C|at C:\\\\\\S*) is .* Serial Number: [0-9A-F]{4}:[0-9A-F]{4} Type: \\S+";
// The dot stops at a newline, so one ROW is exactly one line, blank lines included. Repeated as
// {6} it takes the whole listing of three_files(): ".", "..", "sub" and three files.
const std::string ROW = ".*\n";
// The amounts depend on the machine, so only their shape is matched. The line for this user is
// optional, which lets a pattern ending in FREE hold with or without it.
const std::string FREE = " *[0-9,]+ bytes free\\.\n( *[0-9,]+ bytes free for this user\\.\n)?";
// The sum is 1,000 + 4,000 + 0, right-aligned in 15 columns: ten blanks, then "5,000". The three
// directories are "sub" plus the "." and ".." rows.
const std::string COUNTS = "          5,000 bytes in 3 files and 3 directories\\.\n";

// COUNTS, the {6} repeats and the exact /B listing all depend on this tree, so a change here must
// be carried into each of them. The empty c.txt adds a file to the count but no bytes.
std::vector<Node> three_files() {
  return {size_node("a.txt", 1000), size_node("b.txt", 4000), size_node("c.txt", 0),
          dir_node("sub")};
}

// Counts the lines that begin with `start`; an empty `start` would count every line. The two-path
// case needs it because the [\s\S]* in its pattern would also accept a second volume line.
size_t count_lines(const std::string& text, const std::string& start) {
  auto all = lines(text);
  return static_cast<size_t>(std::count_if(
      all.begin(), all.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

// The index of the first line that starts with `start`, or the number of lines.
size_t line_index(const std::string& text, const std::string& start) {
  auto all = lines(text);
  // rfind with position 0 can match only at the start of the line, so the text found further along
  // a row is not taken for a heading.
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].rfind(start, 0) == 0) return i;
  // This value is one past the last line, so a caller has to compare it with the line count before
  // using it as an index.
  return all.size();
}

// The patterns are joined from the strings above when the program starts, so those must stay
// defined before this table. Rows without .args show the default run.
const E2ECase SUMMARY_CASES[] = {
    {.name = "default-run-has-header-and-summary",
     .tree = three_files(),
     .out = matches(VOLUME + "\n(" + ROW + "){6}" + COUNTS + FREE)},
    {.name = "no-header-with-K",
     .tree = three_files(),
     .args = {"/K"},
     .out = matches("(" + ROW + "){6}" + COUNTS + FREE)},
    {.name = "no-summary-with-M",
     .tree = three_files(),
     .args = {"/M"},
     .out = matches(VOLUME + "\n(" + ROW + "){6}")},
    {.name = "NH-and-NS-are-the-same-toggles",
     .tree = three_files(),
     .args = {"/NH", "/NS"},
     .out = matches("(" + ROW + "){6}"),
     .check = [](const RunResult& r,
                 Fixture&) { EXPECT_EQ(r.out.find("bytes"), std::string::npos) << r; }},
    {.name = "bare-output-has-neither",
     .tree = three_files(),
     .args = {"/B"},
     .out = exact("sub\na.txt\nb.txt\nc.txt\n")},
    {.name = "search-patterns-have-neither",
     .tree = {file_node("x/a.c", ""), file_node("x/b.h", "")},
     .args = {"/B:x", "/P:*.c"},
     .out = matches(".*a\\.c\n")},
    {.name = "search-patterns-with-summary-mode",
     .tree = {file_node("x/a.c", "abc"), file_node("x/b.h", "")},
     .args = {"/B:x", "/P:*.c", "/M:L"},
     .out = matches(".*a\\.c\n              3 bytes in 1 files and 0 directories\\.\n")},
    {.name = "listed-files-only",
     .tree = three_files(),
     .args = {"/K", "/M:L"},
     .out = matches("(" + ROW + "){6}" + COUNTS)},
    {.name = "without-thousands-separators",
     .tree = three_files(),
     .args = {"/K", "/M:L", "/-C"},
     .out = matches("(" + ROW + "){6}           5000 bytes in 3 files and 3 directories\\.\n")},
    {.name = "total-and-used-space",
     .tree = three_files(),
     .args = {"/K", "/M:T"},
     .out = matches("(" + ROW + "){6}" + COUNTS + " *[0-9,]+ bytes total disk space\\.\n" +
                    " *[0-9,]+ bytes used\\.\n" + FREE)},
    {.name = "no-free-space-with-NF",
     .tree = three_files(),
     .args = {"/K", "/NF"},
     .out = matches("(" + ROW + "){6}" + COUNTS)},
    {.name = "compression-lines",
     .tree = three_files(),
     .args = {"/K", "/M:L", "/C"},
     .out = matches("(" + ROW + "){6}" + COUNTS +
                    "          5,000 bytes after compressing 0 files\\.\n"
                    "              0 bytes saved by compressing\\.\n")},
    {.name = "two-paths-on-one-volume-give-one-volume-line",
     .tree = three_files(),
     .args = {"sub", "a.txt"},
     .out = matches(VOLUME + "\n[\\s\\S]*\nSummary for {root}\\\\sub\\\\\n" + FREE +
                    "\nSummary for {root}\\\\\n" + FREE),
     .check = [](const RunResult& r,
                 Fixture&) { EXPECT_EQ(count_lines(r.out, " Volume "), 1u) << r; }},
    {.name = "free-space-of-one-path-only",
     .tree = three_files(),
     .args = {"/M:1", "sub", "a.txt"},
     .check =
         [](const RunResult& r, Fixture&) {
           // Shows that a summary was printed at all; without this, empty output would satisfy the
           // next check.
           EXPECT_NE(r.out.find(" bytes in "), std::string::npos) << r;
           // Two paths are listed here, and with /M:1 neither summary may carry a free-space line.
           EXPECT_EQ(r.out.find("bytes free"), std::string::npos) << r;
         }},
    {.name = "capabilities-with-K-A",
     .tree = three_files(),
     .args = {"/K:A", "/M"},
     .out = matches(VOLUME + "\n File System Capabilities:\n(  [0-9A-F]{8} [YN] The .*\n){19}" +
                    "(    [0-9A-F]{8}\n)?(" + ROW + "){6}")},
    {.name = "only-the-summary-with-U",
     .tree = three_files(),
     .args = {"/U", "/K"},
     .out = matches(COUNTS + FREE)},
    {.name = "current-time-before-the-summary",
     .tree = three_files(),
     .args = {"/K", "/M:L", "/T:N"},
     .out = matches("(" + ROW + "){6}.*[0-9]{2}:[0-9]{2}.*\n" + COUNTS)},
    {.name = "illegal-summary",
     .args = {"/M:X"},
     .out = contains("\nIllegal summary: /M:X\n"),
     .status = 3},
};
// GoogleTest requires the names that case_name returns to be unique within this instantiation.
INSTANTIATE_TEST_SUITE_P(Summary, E2ETable, ::testing::ValuesIn(SUMMARY_CASES), case_name);

// Compares where the volume line stands in two runs over the same one-file folder, first with the
// rows collected, then with /O:U.
TEST(Summary, HeaderFollowsADirectListing) {
  Fixture fx;
  fx.file("a.txt", "x");
  E2E_CHECK_FIXTURE(fx);
  RunResult collected = fx.run({});
  EXPECT_EQ(line_index(collected.out, " Volume "), 0u) << collected;
  // Unsorted output prints each row as it is found, before the header.
  RunResult direct = fx.run({"/O:U"});
  size_t header = line_index(direct.out, " Volume ");
  auto all = lines(direct.out);
  // With no volume line, header equals all.size(); this fatal check then ends the test before
  // header serves as an index.
  ASSERT_LT(header, all.size()) << direct;
  EXPECT_EQ(header, 3u) << direct;  // ".", ".." and a.txt come first
  EXPECT_NE(all[header + 1].find(" bytes in 1 files and 2 directories."), std::string::npos)
      << direct;
}

}  // namespace
}  // namespace e2e
