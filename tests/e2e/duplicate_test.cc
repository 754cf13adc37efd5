// Duplicates (/&): rows kept or dropped by name, name root, size or content, in both phases of
// the flush, with the totals of what remains.
#include "harness.h"

namespace e2e {
namespace {

// The two files named a.txt differ in size and content, so the name alone makes them duplicates.
// once.txt has no partner and is the single row that the reversed filter leaves.
std::vector<Node> twin_names() {
  return {file_node("x/a.txt", "a"), file_node("y/a.txt", "bb"), file_node("once.txt", "c")};
}

// Content twins in different folders under different names, and a folder of their own.
std::vector<Node> twin_contents() {
  // "diff" is as long as "same", so a comparison by size would take all three files as equal and
  // only the content separates them. The twins add up to the 8 bytes in 2 files that the summary
  // case expects.
  return {file_node("a/one", "same"), file_node("b/two", "same"), file_node("c/three", "diff"),
          file_node("c/empty", ""), dir_node("d")};
}

// Rows are compared with their neighbours in sorted order. That is why a.b and a.c, both with the
// root "a", are not paired: a.b.c, with the root "a.b", stands between them. Names match
// regardless of case, as README.md and readme.txt show. By size, an empty file and a folder pair
// up at 0. Several content kinds can be given together, and a twin must still be found, whereas a
// bare /& given twice switches the filter off. A leading "-" keeps the rows without a partner
// instead.
const E2ECase DUPLICATE_CASES[] = {
    {.name = "same-name-in-two-folders",
     .tree = twin_names(),
     .args = {"/S", "/&", "/B", "/A:-D"},
     .out = exact("{root}\\x\\a.txt\n{root}\\y\\a.txt\n")},
    {.name = "reverse-keeps-exactly-the-others",
     .tree = twin_names(),
     .args = {"/S", "/&:-", "/B", "/A:-D"},
     .out = exact("{root}\\once.txt\n")},
    {.name = "reverse-prefix-before-a-kind",
     .tree = {file_node("a", "12345"), file_node("b", "54321"), file_node("c", "1")},
     .args = {"/&:-S", "/B", "/A:-D"},
     .out = exact("c\n")},
    {.name = "name-root-ignores-the-extension",
     .tree = {file_node("readme.txt", ""), file_node("README.md", ""), file_node("other.c", "")},
     .args = {"/&:N", "/B", "/A:-D"},
     .out = exact("README.md\nreadme.txt\n")},
    {.name = "full-name-needs-the-extension-too",
     .tree = {file_node("readme.txt", ""), file_node("readme.md", ""), file_node("other.c", "")},
     .args = {"/&", "/B", "/A:-D"},
     .out = exact("")},
    {.name = "only-neighbours-are-compared",
     .tree = {file_node("a.b", ""), file_node("a.b.c", ""), file_node("a.c", "")},
     .args = {"/&:N", "/B", "/A:-D"},
     .out = exact("")},
    {.name = "size-twins-include-folders",
     .tree = {file_node("five", "12345"), file_node("also-five", "54321"), file_node("one", "1"),
              file_node("empty", ""), dir_node("sub")},
     .args = {"/&:S", "/B", "/O:N"},
     .out = exact("also-five\nempty\nfive\nsub\n")},
    {.name = "content-twins-anywhere-in-the-tree",
     .tree = twin_contents(),
     .args = {"/S", "/&:SHA256", "/B", "/O:N"},
     .out = exact("{root}\\a\\one\n{root}\\b\\two\n")},
    {.name = "content-twins-by-every-kind",
     .tree = twin_contents(),
     .args = {"/S", "/&:3", "/&:C", "/&:5", "/&:M", "/&:SHA1", "/&:SHA512", "/B", "/O:N"},
     .out = exact("{root}\\a\\one\n{root}\\b\\two\n")},
    {.name = "content-twins-keep-their-digest-column",
     .tree = twin_contents(),
     .args = {"/S", "/&:5", "/-T", "/K", "/M", "/F:N", "/O:N"},
     .out = exact("            4 51037A4A37730F52C8732586D3AAA316 one\n"
                  "            4 51037A4A37730F52C8732586D3AAA316 two\n")},
    {.name = "summary-counts-what-remains",
     .tree = twin_contents(),
     .args = {"/S", "/&:SHA1", "/-T", "/K", "/NF"},
     .out = has_line(" +8 bytes in 2 files and 0 directories\\.")},
    {.name = "unsorted-rows-come-in-the-duplicate-order",
     .tree = {file_node("b.txt", ""), file_node("sub/b.txt", ""), file_node("a.txt", ""),
              file_node("sub/a.txt", "")},
     .args = {"/S", "/&", "/O:U", "/F:N", "/B", "/A:-D"},
     .out = exact("a.txt\na.txt\nb.txt\nb.txt\n")},
    {.name = "sorted-by-the-duplicate-order-filters-after-the-sort",
     .tree = twin_names(),
     .args = {"/S", "/&", "/O:GNEP", "/B", "/A:-D"},
     .out = exact("{root}\\x\\a.txt\n{root}\\y\\a.txt\n")},
    {.name = "toggled-off-lists-everything",
     .tree = twin_names(),
     .args = {"/&", "/&", "/S", "/B", "/A:-D", "/O:N"},
     .out = exact("{root}\\x\\a.txt\n{root}\\y\\a.txt\n{root}\\once.txt\n")},
};
// Each case runs as a test of its own, so one that fails does not keep the later ones from
// running.
INSTANTIATE_TEST_SUITE_P(Duplicates, E2ETable, ::testing::ValuesIn(DUPLICATE_CASES), case_name);

}  // namespace
}  // namespace e2e
