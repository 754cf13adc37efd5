// What a user of a POSIX shell tries first: --help, --version, and a path typed with forward
// slashes.
#include "harness.h"

namespace e2e {
namespace {

const E2ECase HABIT_CASES[] = {
    {.name = "long-help-shows-the-brief-help",
     .args = {"--help"},
     .out = matches("MolQuen rev [\\s\\S]*\nMOLQUEN \\[arguments\\][\\s\\S]*\n/\\?          "
                    "Brief help[\\s\\S]*")},
    {.name = "long-version-shows-the-banner",
     .args = {"--version"},
     .out = matches("MolQuen rev [0-9.]+\n[^\n]*\nBuilt [^\n]*\n\n")},
    {.name = "a-file-named-like-a-long-option",
     .tree = {file_node("--help", ""), file_node("other", "")},
     .args = {".\\--help", "/B"},
     .out = exact("--help\n")},
    // The fixture root lies below /tmp, which the command line reads as /T with a value.
    {.name = "path-with-slashes-gets-a-hint",
     .tree = {dir_node("sub")},
     .args = {"{posix_root}/sub"},
     .out = matches("[\\s\\S]*\n\nIllegal [^\n]*\nTo list {posix_root}/sub, write "
                    "'{root}\\\\sub' or '[^':]*\\\\sub'\\.\n"),
     .status = 3},
    {.name = "path-that-names-nothing-gets-no-hint",
     .args = {"/Q:?", "{posix_root}/missing"},
     .out = matches("(?![\\s\\S]*To list)[\\s\\S]*\n\nIllegal [^\n]*\n"),
     .status = 3},
};
INSTANTIATE_TEST_SUITE_P(ShellHabits, E2ETable, ::testing::ValuesIn(HABIT_CASES), case_name);

}  // namespace
}  // namespace e2e
