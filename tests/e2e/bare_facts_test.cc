// Bare listings read only names and entry types unless an option needs a status fact: what
// they list and in which order must not change with what the search is asked for.
#include "harness.h"

namespace e2e {
namespace {

// A FIFO (a system file), a folder link, a read-only file and files of two sizes.
std::vector<Node> bare_tree() {
  return {file_node("a.txt", "x"),
          size_node("big.txt", 5000),
          file_node("ro.txt", "r", {.mode = 0444}),
          fifo_node("p"),
          file_node("sub/inner.txt", "i"),
          link_node("l", "sub")};
}

const E2ECase BARE_FACT_CASES[] = {
    {.name = "system-files-hidden-by-default",
     .tree = bare_tree(),
     .args = {"/B"},
     .out = exact("l [{root}\\sub]\nsub\na.txt\nbig.txt\nro.txt\n")},
    {.name = "system-files-with-every-attribute",
     .tree = bare_tree(),
     .args = {"/B", "/A"},
     .out = exact("l [{root}\\sub]\nsub\na.txt\nbig.txt\np\nro.txt\n")},
    {.name = "hidden-errors-shown-yet-none-of-unread-times",
     .tree = bare_tree(),
     .args = {"/B", "/!"},
     .out = exact("l [{root}\\sub]\nsub\na.txt\nbig.txt\nro.txt\n"),
     .err = exact("")},
    {.name = "only-system-files", .tree = bare_tree(), .args = {"/B", "/A:S"}, .out = exact("p\n")},
    {.name = "read-only-selection-reads-the-mode",
     .tree = bare_tree(),
     .args = {"/B", "/A:R"},
     .out = exact("ro.txt\n")},
    {.name = "size-order-reads-the-sizes",
     .tree = bare_tree(),
     .args = {"/B", "/O:-S"},
     .out = exact("big.txt\nro.txt\na.txt\nl [{root}\\sub]\nsub\n")},
    {.name = "recursion-enters-the-folder-link",
     .tree = bare_tree(),
     .args = {"/S", "/B", "/A:-D"},
     .out = exact("{root}\\a.txt\n{root}\\big.txt\n{root}\\l\\inner.txt\n{root}\\sub\\inner.txt\n"
                  "{root}\\p\n{root}\\ro.txt\n")},
    {.name = "recursion-lists-the-folder-link-as-a-folder",
     .tree = bare_tree(),
     .args = {"/S", "/B", "/A:D"},
     .out = exact("{root}\\l [{root}\\sub]\n{root}\\sub\n")},
};
INSTANTIATE_TEST_SUITE_P(BareFacts, E2ETable, ::testing::ValuesIn(BARE_FACT_CASES), case_name);

}  // namespace
}  // namespace e2e
