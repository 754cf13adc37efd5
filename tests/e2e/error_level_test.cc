#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Empty files f0.txt ...: 256 of them would read as 0 in a status that wrapped to 8 bits.
std::vector<Node> many_files(int count) {
  std::vector<Node> tree;
  for (int i = 0; i < count; ++i) tree.push_back(file_node("f" + std::to_string(i) + ".txt", ""));
  return tree;
}

const std::vector<Node> THREE_FILES = {size_node("a.txt", 1000), size_node("b.txt", 3000),
                                       size_node("c.txt", 1000), dir_node("sub")};

const E2ECase ERROR_LEVEL_CASES[] = {
    {.name = "default-run-ends-with-0", .tree = THREE_FILES, .args = {"*.txt"}, .status = 0},
    {.name = "files-shown", .tree = THREE_FILES, .args = {"/E:F", "*.txt"}, .status = 3},
    {.name = "folders-shown", .tree = THREE_FILES, .args = {"/E:D", "/H"}, .status = 1},
    {.name = "kilobytes-base-2", .tree = THREE_FILES, .args = {"/E:KB", "*.txt"}, .status = 4},
    {.name = "kilobytes-base-10", .tree = THREE_FILES, .args = {"/E:kb", "*.txt"}, .status = 5},
    {.name = "mixed-case-unit-refused",
     .args = {"/E:Kb"},
     .out = contains("Illegal argument: /E:Kb\n"),
     .status = 3},
    {.name = "number", .args = {"/E:7"}, .status = 7},
    {.name = "negative-number-ends-with-255", .args = {"/E:-5"}, .status = 255},
    {.name = "count-above-255-ends-with-255",
     .tree = many_files(256),
     .args = {"/E:F", "/B"},
     .status = 255},
    {.name = "missing-path-without-codes-keeps-status",
     .tree = THREE_FILES,
     .args = {"missing.txt", "a.txt"},
     .out = has_line(".* a\\.txt"),
     .status = 0},
    {.name = "missing-path-ends-at-once",
     .tree = THREE_FILES,
     .args = {"/D:!", "/B", "missing.txt", "a.txt"},
     .out = matches("[^\n]*missing\\.txt: The system cannot find the file specified\\.[^\n]*\n"),
     .status = 1},
    {.name = "missing-folder-takes-general-level",
     .tree = THREE_FILES,
     .args = {"/D:!", "/B", "nowhere\\x.txt", "a.txt"},
     .out = matches("[^\n]*nowhere[^\n]*\n"),
     .status = 255},
    {.name = "chosen-level-for-code",
     .tree = THREE_FILES,
     .args = {"/D:!7=2", "/B", "missing.txt"},
     .status = 7},
    {.name = "unmatched-code-uses-error-level",
     .tree = THREE_FILES,
     .args = {"/D:!7=5", "/E:F", "/B", "a.txt", "missing.txt"},
     .status = 1},
    // Rows that the line filter drops give back what they counted, no more: a link to a file
    // was counted as a directory, a stream row as nothing, a folder's walked size not at all
    // without /\:S.
    {.name = "dropped-file-link-leaves-the-files",
     .tree = {size_node("a.txt", 6), link_node("l.txt", "a.txt")},
     .args = {"/E:F", "/=:!*l.txt"},
     .status = 1},
    {.name = "dropped-stream-row-leaves-the-files",
     .tree = {size_node("a.txt", 6)},
     .setup = [](Fixture& fx) { fx.xattr("a.txt", "user.note", "hello"); },
     .args = {"/E:F", "/:", "/=:!*note*"},
     .status = 1},
    // A folder's walked size is no byte of the listing, compressed or not: nothing was saved.
    {.name = "walked-folder-size-saves-nothing",
     .tree = {size_node("a.txt", 6), size_node("d/x", 8)},
     .args = {"/E:SC", "/C", "/\\:#"},
     .status = 0},
    {.name = "dropped-folder-leaves-the-bytes",
     .tree = {size_node("a.txt", 6), size_node("d/x", 8)},
     .args = {"/E:B", "/\\:#", "/=:!* d"},
     .status = 14},
};
INSTANTIATE_TEST_SUITE_P(ErrorLevel, E2ETable, ::testing::ValuesIn(ERROR_LEVEL_CASES), case_name);

}  // namespace
}  // namespace e2e
