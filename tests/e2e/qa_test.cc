// Runs that a script writer or a power user makes on awkward trees and option mixes: odd names,
// links that go nowhere or in circles, same names in many folders, switches with stray values.
#include "harness.h"

namespace e2e {
namespace {

// Names that look like printf directives, options or need quoting.
const std::vector<Node> ODD_NAMES = {file_node("%s%n%x", ""), file_node("-dash", ""),
                                     file_node("sp ace.txt", "")};

// The same name at several depths: rows tie on their names and are ordered by their paths.
const std::vector<Node> SAME_NAMES = {file_node("x.txt", "1"), file_node("a/x.txt", "22"),
                                      file_node("b/x.txt", "333"), file_node("a/z/x.txt", "4444")};

const char SAME_NAMES_BY_PATH[] =
    "{root}\\a\\x.txt\n{root}\\a\\z\\x.txt\n{root}\\b\\x.txt\n{root}\\x.txt\n";

const E2ECase QA_CASES[] = {
    {.name = "hidden-errors-switch-ignores-its-value",
     .tree = {file_node("a.txt", "")},
     .args = {"/!x", "/B"},
     .out = exact("a.txt\n")},
    {.name = "percent-names-print-literally-bare",
     .tree = ODD_NAMES,
     .args = {"/B"},
     .out = exact("%s%n%x\n-dash\nsp ace.txt\n")},
    {.name = "percent-names-print-literally-in-a-format",
     .tree = ODD_NAMES,
     .args = {"/(F)", "/K", "/M", "/H"},
     .out = exact("%s%n%x\n-dash\nsp ace.txt\n")},
    {.name = "percent-names-print-literally-unsorted",
     .tree = ODD_NAMES,
     .args = {"/O:U", "/B"},
     .out = has_line("%s%n%x")},
    {.name = "quoting-always-encloses-path-and-name",
     .tree = ODD_NAMES,
     .args = {"/Q:A", "/F", "-dash"},
     .out = exact("\"{root}\\-dash\"\n")},
    {.name = "same-names-in-many-folders-sort-by-path",
     .tree = SAME_NAMES,
     .args = {"/S", "/T", "/F:F", "/B", "/A:-D"},
     .out = exact(SAME_NAMES_BY_PATH)},
    {.name = "same-names-sort-by-path-with-default-columns",
     .tree = SAME_NAMES,
     .args = {"/S", "/F:F", "/A:-D", "/K", "/M"},
     .out = matches("[^\n]* {root}\\\\a\\\\x\\.txt\n[^\n]* {root}\\\\a\\\\z\\\\x\\.txt\n"
                    "[^\n]* {root}\\\\b\\\\x\\.txt\n[^\n]* {root}\\\\x\\.txt\n")},
    {.name = "link-loop-and-dangling-link-are-listed-without-hanging",
     .tree = {link_node("loop1", "loop2"), link_node("loop2", "loop1"),
              link_node("dangling", "nowhere"), file_node("plain", "")},
     .args = {"/S", "/B"},
     .out = exact("{root}\\dangling\n{root}\\loop1\n{root}\\loop2\n{root}\\plain\n")},
};
INSTANTIATE_TEST_SUITE_P(QA, E2ETable, ::testing::ValuesIn(QA_CASES), case_name);

}  // namespace
}  // namespace e2e
