// The spine of a run: which paths are listed, how wrong command lines end, the line limit,
// output to a file, default arguments and the diagnostic traces.
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "harness.h"

namespace e2e {
namespace {

// A pattern that begins with (?![\s\S]*x) refuses the whole output if x occurs anywhere in it, and
// the rest of the pattern says what must be there. One expression thus checks absence and
// presence: in the first row .hidden must not appear and a.txt must.
const E2ECase FOUNDATION_CASES[] = {
    {.name = "lists-current-folder",
     .tree = {file_node("a.txt", "x"), dir_node("sub"), file_node(".hidden", "")},
     .out = matches("(?![\\s\\S]*\\.hidden)[\\s\\S]*a\\.txt[\\s\\S]*"),
     .check = [](const RunResult& r,
                 Fixture&) { EXPECT_NE(r.out.find("sub"), std::string::npos); }},
    {.name = "folder-argument-lists-its-contents",
     .tree = {file_node("a.txt", "x"), file_node("sub/f1", "")},
     .args = {"sub"},
     .out = matches("(?![\\s\\S]*a\\.txt)[\\s\\S]*f1[\\s\\S]*")},
    {.name = "three-dots-go-two-levels-up",
     .tree = {file_node("top.txt", ""), dir_node("x/y")},
     .args = {"..."},
     .out = has_line(".*top\\.txt"),
     .cwd = "x/y"},
    {.name = "folder-with-a-blank",
     .tree = {file_node("My Folder/inner.txt", "")},
     .args = {"My Folder"},
     .out = has_line(".*inner\\.txt")},
    {.name = "missing-path-is-reported-and-the-listing-goes-on",
     .tree = {file_node("a.txt", "")},
     .args = {"nosuch", "a.txt"},
     .out = matches("nosuch: The system cannot find the file specified\\. \\(Code 00000002\\)\n"
                    "[\\s\\S]*a\\.txt[\\s\\S]*")},
    {.name = "over-long-path-is-refused-and-skipped",
     .tree = {file_node("a.txt", "")},
     .args = {std::string(5000, 'n'), "a.txt"},
     .out = matches("n+: The filename, directory name, or volume label syntax is incorrect\\. "
                    "\\(Code 0000007B\\)\n[\\s\\S]*a\\.txt[\\s\\S]*")},
    {.name = "illegal-option",
     .args = {"/9"},
     .out = matches("MolQuen rev 6\\.40\n[\\s\\S]*\n\nIllegal argument: /9\n"),
     .status = 3},
    {.name = "slash-alone",
     .args = {"/"},
     .out = contains("\nMissing argument after /\n"),
     .status = 3},
    {.name = "unclosed-format",
     .args = {"/(D S"},
     .out = contains("\nMismatched /(): /(D S"),
     .status = 3},
    {.name = "star-colon-needs-three-characters",
     .args = {"/*:ab"},
     .out = contains("\n/*: should have exactly 3 characters\n"),
     .status = 3},
    {.name = "line-limit-two",
     .tree = {file_node("a", ""), file_node("b", ""), file_node("c", ""), file_node("d", "")},
     .args = {"/>2"},
     .check = [](const RunResult& r, Fixture&) { EXPECT_EQ(lines(r.out).size(), 2u) << r; }},
    {.name = "output-into-a-file",
     .tree = {file_node("a.txt", "")},
     .args = {"/>:out.txt"},
     .out = exact(""),
     .check =
         [](const RunResult&, Fixture& fx) {
           // The listing went to the file, so it is read back from the fixture. A file that was
           // never made gives an empty text, and the search below then fails the case without an
           // exception.
           std::ifstream in(fx.path("out.txt"));
           std::stringstream text;
           text << in.rdbuf();
           EXPECT_NE(text.str().find("a.txt"), std::string::npos) << text.str();
         }},
    {.name = "output-appended-to-a-file",
     .tree = {file_node("a.txt", ""), file_node("log.txt", "before\n")},
     .args = {"/>:>log.txt"},
     .check =
         [](const RunResult&, Fixture& fx) {
           std::ifstream in(fx.path("log.txt"));
           std::stringstream text;
           text << in.rdbuf();
           // rfind with position 0 tests only the very start of the text: the old content must
           // still come first, which it would not if the file had been overwritten.
           EXPECT_EQ(text.str().rfind("before\n", 0), 0u) << text.str();
           EXPECT_NE(text.str().find("a.txt"), std::string::npos) << text.str();
         }},
    {.name = "output-file-that-cannot-be-opened",
     .args = {"/>:nofolder\\x.txt"},
     .out = contains("Unable to open output file \"nofolder\\x.txt\"\n"
                     "The system cannot find the path specified. (Code 00000003)\n"),
     .status = 3},
    {.name = "environment-words-come-first-and-toggles-cancel",
     .tree = {file_node("a.txt", "")},
     .args = {"/D:C"},
     .env = {{"MOLQUEN", "/D:C"}},
     .out = matches("(?![\\s\\S]*Command line:)[\\s\\S]*")},
    {.name = "argument-echo",
     .tree = {file_node("a.txt", "")},
     .args = {"a.txt", "/FTP:P:secret"},
     .env = {{"MOLQUEN", "/D:C"}},
     .status = -1,
     .check = [](const RunResult& r,
                 Fixture&) { EXPECT_EQ(r.out.find("secret"), std::string::npos) << r; }},
    {.name = "path-in-environment-counts-as-a-path",
     .tree = {file_node("a.txt", ""), file_node("sub/f1", "")},
     .env = {{"MOLQUEN", "sub"}},
     .out = matches("(?![\\s\\S]*a\\.txt)[\\s\\S]*f1[\\s\\S]*")},
    {.name = "unbalanced-quote-in-environment",
     .env = {{"MOLQUEN", "/S \"/B:a b"}},
     .out = contains("Mismatched quotes in SET MOLQUEN=/S \"/B:a b"),
     .status = 3},
    {.name = "trace-shows-tokens-and-arguments",
     .tree = {file_node("a.txt", "")},
     .args = {"/D:P", "a.txt"},
     .out = matches("[\\s\\S]*>P1 Arg \"a\\.txt\"\n[\\s\\S]*>Parse \"[\\s\\S]*"
                    ">Token / \"/D:P\" -> \"/D:P\"\n[\\s\\S]*>P2 Arg \"a\\.txt\"[\\s\\S]*")},
};
// Four nested folders with names of 100 characters make a relative path of over 400, beyond the
// classic Windows limit of 260, while each single name stays within the 255 bytes common on Linux
// file systems.
TEST(Foundation, DeepFolderKeepsItsWholePath) {
  Fixture fx;
  // The same path is built twice: with slashes to create the file, with backslashes for the
  // command line.
  std::string rel, win;
  for (char c : std::string("abcd")) {
    rel += std::string(100, c) + "/";
    win += std::string(100, c) + "\\";
  }
  fx.file(rel + "deep.txt", "x");
  E2E_CHECK_FIXTURE(fx);
  RunResult r = fx.run({"/F:F", win + "deep.txt"});
  EXPECT_EQ(r.status, 0) << r;
  EXPECT_NE(r.out.find(fx.winpath(rel + "deep.txt")), std::string::npos) << r;
}

INSTANTIATE_TEST_SUITE_P(Foundation, E2ETable, ::testing::ValuesIn(FOUNDATION_CASES), case_name);

// head leaves after one line while the program still has thousands of rows to write, so its later
// writes meet a pipe that nobody reads. Nothing may appear on the error output because of that.
TEST(Foundation, ClosedPipeEndsQuietly) {
  Fixture fx;
  for (int i = 0; i < 3000; ++i) fx.file("file" + std::to_string(i) + ".txt", "");
  E2E_CHECK_FIXTURE(fx);
  RunOptions opts;
  opts.program = "/bin/sh";
  // In a pipeline $? is the status of the last command, here head, so the program's own behaviour
  // is judged by the empty error output. The single quotes keep a blank in the program's path from
  // splitting it.
  RunResult r = fx.run({"-c", "'" + molquen_binary() + "' | head -1; echo status=$?"}, opts);
  EXPECT_EQ(r.status, 0) << r;
  EXPECT_EQ(r.err, "") << r;
  // One line comes through head, the other is the echoed status.
  EXPECT_EQ(lines(r.out).size(), 2u) << r;
}

// A listing that cannot be written is not reported as a success.
TEST(Foundation, OutputThatCannotBeWrittenFailsTheRun) {
  Fixture fx;
  fx.file("a.txt", "");
  E2E_CHECK_FIXTURE(fx);
  // /dev/full can be opened for writing, but every write to it fails for lack of space; that
  // yields a write error without filling a real disk.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  RunOptions opts;
  opts.program = "/bin/sh";
  // No pipeline this time, so $? is the program's own status. The redirection covers the program
  // alone, and the echo still reaches r.out.
  RunResult r = fx.run({"-c", "'" + molquen_binary() + "' > /dev/full; echo status=$?"}, opts);
  EXPECT_EQ(r.out, "status=3\n") << r;
  EXPECT_EQ(r.err,
            "Unable to write the listing: There is not enough space on the disk. (Code 00000070)\n")
      << r;
}

// Forty files cannot fit into a window of 10 rows, so the prompt has to come before the listing
// ends.
TEST(Foundation, PagingPromptWaitsForAKey) {
  Fixture fx;
  for (int i = 0; i < 40; ++i) fx.file("file" + std::to_string(i) + ".txt", "");
  E2E_CHECK_FIXTURE(fx);
  // After the 10 rows and 80 columns come pairs of a text to wait for and the keys to answer it
  // with; \x1b is the ESC key.
  PtyRun r = fx.run_pty({"/P"}, 10, 80, {{"Press ESC to quit, Enter to go nonstop", "\x1b"}});
  EXPECT_EQ(r.status, 0) << r;
  EXPECT_FALSE(r.timed_out) << r;
  // The window has 10 rows: the prompt comes after 8 lines.
  std::string text = terminal_text(r.out);
  size_t prompt = text.find("Press ESC");
  // This has to stop the test: without a prompt, npos as a length would make the count below cover
  // the whole output.
  ASSERT_NE(prompt, std::string::npos) << r;
  EXPECT_EQ(lines(text.substr(0, prompt)).size(), 8u) << text;
}

TEST(Foundation, CtrlCAtThePromptTakesTheFatalExit) {
  Fixture fx;
  for (int i = 0; i < 40; ++i) fx.file("file" + std::to_string(i) + ".txt", "");
  E2E_CHECK_FIXTURE(fx);
  // The default fatal exit is the runtime's abnormal termination; /D:A makes it quiet. Either
  // way the run ends by SIGINT, so that a shell loop around it stops as after any Ctrl-C.
  PtyRun aborted = fx.run_pty({"/P"}, 10, 80, {{"Press ESC to quit", "\x03"}});
  // The signal is checked, not an exit status: a shell tells an interrupted program by the signal
  // that ended it. The byte \x03 is what Ctrl-C sends.
  EXPECT_EQ(aborted.signal, SIGINT) << aborted;
  EXPECT_NE(terminal_text(aborted.out).find("abnormal program termination"), std::string::npos)
      << aborted;
  PtyRun quiet = fx.run_pty({"/P", "/D:A", "/-P"}, 10, 80, {{"Press ESC to quit", "\x03"}});
  EXPECT_EQ(quiet.signal, SIGINT) << quiet;
  EXPECT_EQ(terminal_text(quiet.out).find("abnormal program termination"), std::string::npos)
      << quiet;
  // Although a signal ends the run at the prompt, the terminal must be back to echo, line input
  // and working signal keys; otherwise the user's shell would go on without them.
  EXPECT_TRUE(quiet.modes_read && quiet.echo && quiet.canonical && quiet.signal_keys) << quiet;
}

TEST(Foundation, PagingEnterGoesNonstop) {
  Fixture fx;
  for (int i = 0; i < 40; ++i) fx.file("file" + std::to_string(i) + ".txt", "");
  E2E_CHECK_FIXTURE(fx);
  // \r is the byte a terminal sends for Enter.
  PtyRun r = fx.run_pty({"/P"}, 10, 80, {{"Press ESC to quit", "\r"}});
  EXPECT_EQ(r.status, 0) << r;
  std::string text = terminal_text(r.out);
  // The first and the last occurrence are at the same place, so no second prompt followed the
  // answer.
  EXPECT_EQ(text.find("Press ESC"), text.rfind("Press ESC")) << text;
  EXPECT_NE(text.find("file39.txt"), std::string::npos) << text;
}

}  // namespace
}  // namespace e2e
