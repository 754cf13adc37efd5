// DESCRIPT.ION descriptions under /+: the column, folders without the file, recursion, the
// sort key and the format letter.
#include "harness.h"

namespace e2e {
namespace {

std::vector<std::string> columns(std::vector<std::string> args) {
  // Header and summary are not switched off here, so the patterns below allow other text before
  // and after the rows.
  args.insert(args.begin(), {"/-T", "/NF"});
  return args;
}

// Covers a name in other case than the file README.TXT, a quoted name with a space, both kinds of
// line ending, and an entry whose file does not exist.
const char SAMPLE[] =
    "readme.txt   Read me first\r\n"
    "\"my notes.doc\" Notes\r\n"
    "zeta.txt Alpha\n";

// Text and padding together make 40 characters: "Notes" is 5 + 35, "Read me first" 13 + 27. A file
// without a description gets blanks and sorts first, so /O:+ gives c.txt, then Apple, then Zebra.
// The folder "none" has no DESCRIPT.ION and shows blanks: the parent's text for a.txt is not taken
// over.
const E2ECase DESCRIPTION_CASES[] = {
    {.name = "description-column-forty-wide",
     .tree = {file_node("DESCRIPT.ION", SAMPLE), file_node("README.TXT", "abc"),
              file_node("my notes.doc", "ab"), file_node("other.txt", "")},
     .args = columns({"/+", "/ON"}),
     .out = matches("[\\s\\S]*\n +[0-9]+ {41}DESCRIPT\\.ION\n"
                    " +2 Notes {35}my notes\\.doc\n"
                    " +0 {41}other\\.txt\n"
                    " +3 Read me first {27}README\\.TXT\n[\\s\\S]*")},
    {.name = "description-folders-each-their-own",
     .tree = {file_node("DESCRIPT.ION", "a.txt top\n"), file_node("a.txt", ""),
              file_node("sub/a.txt", ""), file_node("sub/DESCRIPT.ION", "a.txt below\n"),
              file_node("none/a.txt", "")},
     .args = columns({"/+", "/S", "a.txt"}),
     .out = matches("[\\s\\S]*\n +0 top {37}a\\.txt\n(?:[\\s\\S]*\n)?"
                    " +0 {41}a\\.txt\n(?:[\\s\\S]*\n)?"
                    " +0 below {35}a\\.txt\n[\\s\\S]*")},
    {.name = "description-sort-key",
     .tree = {file_node("DESCRIPT.ION", "a.txt Zebra\nb.txt Apple\n"), file_node("a.txt", ""),
              file_node("b.txt", ""), file_node("c.txt", "")},
     .args = columns({"/O:+", "/B", "*.txt"}),
     .out = exact("c.txt\nb.txt\na.txt\n")},
    {.name = "description-format-letter",
     .tree = {file_node("DESCRIPT.ION", "a.txt Described\n"), file_node("a.txt", "")},
     .args = columns({"/(+|N)", "a.txt"}),
     .out = has_line("Described {31}\\|a")},
};
INSTANTIATE_TEST_SUITE_P(Descriptions, E2ETable, ::testing::ValuesIn(DESCRIPTION_CASES), case_name);

}  // namespace
}  // namespace e2e
