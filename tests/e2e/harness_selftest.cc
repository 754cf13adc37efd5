// Checks of the end-to-end harness itself, run against the shell and small system tools.
#include <gtest/gtest-spi.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "harness.h"

namespace e2e {
namespace {

// SELF_CASES below reads this string while static objects are being set up, so the definition has
// to stay above the table: within one source file such objects are initialised from top to bottom.
const std::string SH = "/bin/sh";

// Passes the whole script as the single argument after -c, so pipes, redirections and quotes in it
// are the shell's work and not the harness's.
RunResult sh(const std::string& script, RunOptions opts = {}) {
  return run_program(SH, {"-c", script}, opts);
}

// Uses lstat, not stat, so that a symbolic link is described itself and not its target; the
// S_ISLNK and link time checks below depend on that. On failure the expectation is recorded and a
// zeroed struct comes back, so the caller goes on.
struct stat stat_of(const std::string& p) {
  struct stat st = {};
  EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
  return st;
}

TEST(HarnessRun, CapturesBothStreamsAndExitCode) {
  RunResult r = sh("echo out; echo err >&2; exit 7");
  EXPECT_TRUE(r.error.empty()) << r;
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.signal, 0);
  EXPECT_FALSE(r.timed_out);
}

TEST(HarnessRun, ReportsDeathBySignal) {
  // $$ is the shell's own process id, so the shell ends itself by SIGTERM (15). A death by signal
  // leaves no exit code, which the harness shows as status -1.
  RunResult r = sh("kill -TERM $$");
  EXPECT_EQ(r.status, -1) << r;
  EXPECT_EQ(r.signal, 15) << r;
}

TEST(HarnessRun, KillsTheProcessGroupAtTheTimeLimit) {
  RunOptions o;
  o.timeout_ms = 300;
  // The background sleep inherits the output pipes. Were the shell alone killed, both sleeps would
  // live on and hold the pipes open for up to 30 seconds, so the signal must reach the whole
  // group. The echo after the second sleep shows that the script did not run on.
  RunResult r = sh("sleep 30 & sleep 30; echo never", o);
  EXPECT_TRUE(r.timed_out) << r;
  EXPECT_EQ(r.signal, 9) << r;
  EXPECT_EQ(r.out, "");
}

TEST(HarnessRun, MovesLargeStreamsBothWaysWithoutDeadlock) {
  std::string input;
  // Makes 2,288,890 bytes, far more than a pipe holds. tee copies them to both output streams, so
  // a harness that wrote all its input before reading, or read one stream to its end before the
  // other, would block for good.
  for (int i = 0; i < 200000; ++i) input += "line " + std::to_string(i) + "\n";
  RunOptions o;
  o.stdin_text = input;
  RunResult r = sh("tee /dev/stderr", o);
  EXPECT_EQ(r.status, 0) << r.err.size();
  EXPECT_EQ(r.out.size(), input.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text; the sizes
  // above give the first hint.
  EXPECT_TRUE(r.out == input && r.err == input);
}

TEST(HarnessRun, ClosesStandardInputWhenNoTextIsGiven) {
  // cat ends only at end of input. If standard input stayed open with nothing to read, the script
  // would hang there and "done" would not appear.
  RunResult r = sh("cat; echo done");
  EXPECT_EQ(r.out, "done\n") << r;
}

TEST(HarnessRun, GivesNoControllingTerminal) {
  // Opening /dev/tty fails for a process without a controlling terminal. The exec is in a subshell
  // because a failed redirection there ends that shell, and the outer one must survive to print
  // "none".
  EXPECT_EQ(sh("(exec 3</dev/tty) 2>/dev/null && echo tty || echo none").out, "none\n");
}

TEST(HarnessRun, StartsWithAMinimalEnvironment) {
  // Set in the test process itself, to show that the child does not inherit them. They are unset
  // before the first assertion, because ASSERT_EQ may leave the test early and later tests share
  // this process.
  setenv("MOLQUEN", "/S", 1);
  setenv("COLORDIR", "/nowhere", 1);
  RunResult r = run_program("/usr/bin/env", {});
  unsetenv("MOLQUEN");
  unsetenv("COLORDIR");
  auto env = lines(r.out);
  // env prints in no promised order; sorted, the four names have fixed places: HOME, LC_ALL, PATH,
  // TZ.
  std::sort(env.begin(), env.end());
  ASSERT_EQ(env.size(), 4u) << r;
  EXPECT_EQ(env[0], "HOME=" + std::string(std::getenv("HOME") ? std::getenv("HOME") : "/"));
  EXPECT_EQ(env[1], "LC_ALL=C");
  EXPECT_EQ(env[2].substr(0, 5), "PATH=");
  EXPECT_EQ(env[3], "TZ=UTC");
}

TEST(HarnessRun, AppliesEnvironmentChangesInOrder) {
  RunOptions o;
  // nullopt removes a variable instead of emptying it, and ${TZ-unset} tells the two apart: it
  // yields "unset" only for a variable that does not exist. MOLQUEN is given twice, and the later
  // value "/W" must win.
  o.env = {{"MOLQUEN", "/O:-S"}, {"TZ", std::nullopt}, {"LC_ALL", "de_DE"}, {"MOLQUEN", "/W"}};
  RunResult r = sh("echo \"${MOLQUEN}|${TZ-unset}|${LC_ALL}\"", o);
  EXPECT_EQ(r.out, "/W|unset|de_DE\n") << r;
}

TEST(HarnessRun, ReportsAProgramThatCannotStart) {
  // A failure to start is told through r.error, which names the step that failed: executing the
  // program here, entering the working folder below.
  RunResult r = run_program("/nonexistent/molquen", {});
  EXPECT_NE(r.error.find("cannot execute /nonexistent/molquen"), std::string::npos) << r;
  RunOptions o;
  o.cwd = "/nonexistent";
  r = sh("true", o);
  EXPECT_NE(r.error.find("cannot enter /nonexistent"), std::string::npos) << r;
}

TEST(HarnessFixture, RunsInTheRootWithItsOwnHome) {
  Fixture fx;
  ASSERT_TRUE(fx.dir("sub"));
  RunOptions o;
  o.program = SH;
  RunResult r = fx.run({"-c", "pwd; echo $HOME"}, o);
  EXPECT_EQ(r.out, fx.root() + "\n" + fx.home() + "\n") << r;
  // A relative cwd is taken from the fixture root, not from the folder the test process is in.
  o.cwd = "sub";
  EXPECT_EQ(fx.run({"-c", "pwd"}, o).out, fx.path("sub") + "\n");
}

TEST(HarnessFixture, NamesPathsInBothForms) {
  Fixture fx;
  ASSERT_FALSE(fx.broken());
  EXPECT_EQ(fx.path("a/b.txt"), fx.root() + "/a/b.txt");
  std::string win = fx.winpath("a/b.txt");
  EXPECT_EQ(win.substr(0, 3), "C:\\");
  EXPECT_EQ(win.find('/'), std::string::npos);
  // The last eight characters are the relative path with each slash turned into a backslash.
  EXPECT_EQ(win.substr(win.size() - 8), "\\a\\b.txt");
  // The drive prefix "C:" accounts for the 2; an empty path must not add a trailing backslash.
  EXPECT_EQ(fx.winpath("").size(), fx.root().size() + 2);
}

TEST(HarnessFixture, BuildsEntriesWithExactFacts) {
  Fixture fx;
  // Seven decimals are steps of 100 ns, so .1234567 must arrive as 123,456,700 ns. The access time
  // uses all nine digits, to show that nothing is rounded on the way to the disk.
  Stamp m = utc("2021-03-04 05:06:07.1234567");
  Stamp a = unix_time(1000000000, 999999999);
  // The parents d and d/e are not made beforehand: file() creates them, and the last check finds d
  // with mode 0755.
  ASSERT_TRUE(fx.file("d/e/f.txt", "hello", {.mtime = m, .atime = a, .mode = 0600}));
  ASSERT_TRUE(fx.file("big.bin", Size{300000}));
  ASSERT_TRUE(fx.file("holes.bin", Size{1 << 24, true}));
  ASSERT_TRUE(fx.symlink("d/e/f.txt", "link", {.mtime = utc("2000-01-01 00:00:00")}));
  ASSERT_TRUE(fx.hardlink("d/e/f.txt", "hard.txt"));
  ASSERT_TRUE(fx.fifo("pipe"));
  struct stat st = stat_of(fx.path("d/e/f.txt"));
  EXPECT_EQ(st.st_size, 5);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1614834367);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_atim.tv_nsec, 999999999);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(stat_of(fx.path("big.bin")).st_size, 300000);
  struct stat holes = stat_of(fx.path("holes.bin"));
  EXPECT_EQ(holes.st_size, 1 << 24);
  // st_blocks counts units of 512 bytes. Fewer allocated bytes than the size of 16,777,216 proves
  // that the file really has holes.
  EXPECT_LT(holes.st_blocks * 512, holes.st_size);
  struct stat ln = stat_of(fx.path("link"));
  EXPECT_TRUE(S_ISLNK(ln.st_mode));
  EXPECT_EQ(ln.st_mtim.tv_sec, 946684800);
  EXPECT_TRUE(S_ISFIFO(stat_of(fx.path("pipe")).st_mode));
  EXPECT_EQ(stat_of(fx.path("d")).st_mode & 07777, 0755u);
}

TEST(HarnessFixture, KeepsFolderTimesAndModesUntilTheRun) {
  Fixture fx;
  // Mode 0555 forbids new entries and adding one changes the folder's time, yet a file is put
  // below it next. Both facts can therefore be applied only at the end, by prepare().
  ASSERT_TRUE(fx.dir("locked", {.mtime = utc("2010-05-06 07:08:09"), .mode = 0555}));
  ASSERT_TRUE(fx.file("locked/inner/x.txt", "x"));
  ASSERT_TRUE(fx.prepare());
  struct stat st = stat_of(fx.path("locked"));
  EXPECT_EQ(st.st_mode & 07777, 0555u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1273129689);
  EXPECT_TRUE(fx.prepare()) << "a second run must find the tree as before";
}

TEST(HarnessFixture, RemovesItsTreeEvenWhenLocked) {
  if (std::getenv("MOLQUEN_KEEP_FIXTURES")) GTEST_SKIP() << "fixtures are kept";
  std::string root;
  {
    // The inner block ends the fixture's life before the check, so its destructor has already run;
    // root was copied out for that reason.
    Fixture fx;
    root = fx.root();
    // With mode 0 an ordinary user can neither list nor enter the folder, so the cleanup has to
    // open it again before it can delete c.
    ASSERT_TRUE(fx.dir("a/b", {.mode = 0}));
    ASSERT_TRUE(fx.file("a/b/c", "c"));
    ASSERT_TRUE(fx.prepare());
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root).parent_path()));
}

TEST(HarnessFixture, ReportsABrokenFixture) {
  Fixture fx;
  ASSERT_TRUE(fx.file("plain", ""));
  // "plain" is a regular file, so nothing can be created below it. file() records the failure
  // itself; the macro catches it and wants exactly one, whose message contains the given text.
  EXPECT_NONFATAL_FAILURE(fx.file("plain/child", "x"), "broken fixture: create");
  EXPECT_TRUE(fx.broken());
}

TEST(HarnessFixture, SetsExtendedAttributesOrSkips) {
  Fixture fx;
  ASSERT_TRUE(fx.file("a.txt", "a"));
  XattrResult x = fx.xattr("a.txt", "user.note", "hello");
  E2E_CHECK_FIXTURE(fx);
  EXPECT_EQ(x, XattrResult::SET);
  char buf[16] = {};
  // getxattr returns the length of the value, 5 for "hello", without a terminating null.
  EXPECT_EQ(getxattr(fx.path("a.txt").c_str(), "user.note", buf, sizeof buf), 5);
}

TEST(HarnessTimes, ParsesAndConvertsStamps) {
  // A file time counts steps of 100 ns from the start of 1601, so that moment is 0, and one step
  // after the start of 1970 is 116444736000000000 + 1.
  EXPECT_EQ(to_filetime(utc("1601-01-01 00:00:00")), 0u);
  EXPECT_EQ(to_filetime(utc("1970-01-01 00:00:00.0000001")), 116444736000000001u);
  Stamp s = filetime(132000000001234567u);
  EXPECT_EQ(to_filetime(s), 132000000001234567u);
  // The last seven digits of the file time, 1234567, are the fraction of a second in 100 ns steps;
  // times 100 they give the nanoseconds.
  EXPECT_EQ(s.nsec, 123456700);
  EXPECT_EQ(utc("2024-02-29 23:59:59.5").nsec, 500000000);
  for (const char* bad :
       {"2023-02-29 00:00:00", "2020-01-01 24:00:00", "2020-01-01", "2020-01-01 00:00:00.",
        "2020-01-01 00:00:00x", "2020-01-01 00:00:00.1234567890"}) {
    SCOPED_TRACE(bad);
    // utc() must both record one failure and return a stamp that is not set. If the stamp were
    // set, the inner EXPECT_FALSE would add a second failure and the outer macro, which accepts
    // just one, would fail.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(utc(bad).set), "bad UTC time");
  }
}

TEST(HarnessPty, ShowsTheWindowSizeAndTypesKeys) {
  std::string script =
      "stty size; printf 'Press ESC to quit'; read a; printf 'Press ESC to quit'; read b;"
      " echo \"got:$a$b\"; exit 4";
  // Each pair is a text to wait for and the keys to type then. keys_sent counts pairs, not
  // characters, hence 2. The terminal turns the typed "\r" into a newline, which ends the shell's
  // read.
  PtyRun r = run_pty_program(SH, {"-c", script}, 30, 100,
                             {{"Press ESC to quit", "1\r"}, {"Press ESC to quit", "2\r"}});
  EXPECT_EQ(r.status, 4) << r;
  EXPECT_EQ(r.keys_sent, 2u) << r;
  auto ls = lines(terminal_text(r.out));
  ASSERT_FALSE(ls.empty()) << r;
  EXPECT_EQ(ls.front(), "30 100");
  EXPECT_EQ(ls.back(), "got:12");
}

TEST(HarnessPty, StopsWhenTheAwaitedTextNeverComes) {
  RunOptions o;
  o.timeout_ms = 300;
  // The program writes to standard error, but a terminal has one output, so the text lands in
  // r.out. The read keeps it waiting until the time limit.
  PtyRun r = run_pty_program(SH, {"-c", "echo hi >&2; read a"}, 24, 80, {{"never", "\r"}}, o);
  EXPECT_TRUE(r.timed_out) << r;
  EXPECT_EQ(r.keys_sent, 0u);
  EXPECT_EQ(terminal_text(r.out), "hi\n");
}

TEST(HarnessText, SplitsStripsAndMeasures) {
  EXPECT_EQ(lines("a\r\nb\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(lines("a\n"), std::vector<std::string>{"a"});
  EXPECT_TRUE(lines("").empty());
  // Covers colour sequences, titles ended by BEL or by ESC and a backslash, and a character set
  // choice, whose final B must not remain in front of "ok".
  EXPECT_EQ(strip_ansi("\x1b[1;31mred\x1b[0m \x1b]0;title\a\x1b(Bok\x1b]2;t\x1b\\!"), "red ok!");
  EXPECT_EQ(terminal_text("\x1b[Ka\r\nb\r"), "a\nb\r");
  EXPECT_EQ(visible("C:\\tmp\t\x1b[0m\r\x7f"), "C:\\tmp<TAB><ESC>[0m<CR><DEL>");
  // Counts characters, not bytes: the two-byte letter counts once, so x is at 10, where a byte
  // offset would be 11.
  EXPECT_EQ(column_of("12  n\xc3\xa4me  x", "x"), 10u);
  EXPECT_EQ(column_of("abc", "z"), std::string::npos);
}

TEST(HarnessText, DiffShowsChangedLinesVisibly) {
  std::string expected = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n",
              actual = "a\nb\nc\nd\ne\nf\ng\nh\nI\r\nj";
  std::string d = diff(expected, actual);
  EXPECT_NE(d.find("line 9, column 1"), std::string::npos) << d;
  EXPECT_NE(d.find("- i$\n"), std::string::npos) << d;
  EXPECT_NE(d.find("+ I<CR>$\n"), std::string::npos) << d;
  EXPECT_NE(d.find("- j$\n"), std::string::npos) << d;
  EXPECT_NE(d.find("+ j\n"), std::string::npos) << d;
  EXPECT_NE(d.find("... 5 equal lines"), std::string::npos) << d;
  EXPECT_NONFATAL_FAILURE(EXPECT_TEXT_EQ(expected, actual), "actual differs from expected");
}

TEST(HarnessText, MeetsEachKindOfExpectation) {
  EXPECT_TRUE(meets(any_text(), "x"));
  EXPECT_TRUE(meets(exact("a\n"), "a\n"));
  EXPECT_FALSE(meets(exact("a\n"), "a"));
  EXPECT_TRUE(meets(contains("b c"), "a b c d"));
  EXPECT_FALSE(meets(contains("x"), "abc"));
  EXPECT_TRUE(meets(matches("a[\\s\\S]*z\n"), "a\nb\nz\n"));
  // A regular expression must cover the whole text, and in has_line a whole line; a match
  // somewhere inside is not enough.
  EXPECT_FALSE(meets(matches("b"), "abc"));
  EXPECT_TRUE(meets(has_line(" *\\d+ files?"), "x\n   12 files\ny\n"));
  EXPECT_FALSE(meets(has_line("files"), "12 files\n"));
  // A malformed expression counts as not met, and does not end the test program with an exception.
  EXPECT_FALSE(meets(matches("("), "x"));
}

// Each row runs the shell in place of the tested program and exercises one part of the table
// runner. {root} stands for the fixture root with drive and backslashes, {posix_root} for the same
// folder with slashes; inside a regular expression the backslashes of {root} have to be matched
// literally. size_node fills its file with counting digits, so 3 bytes read "012".
const E2ECase SELF_CASES[] = {
    {.name = "tree-from-nodes",
     .tree = {file_node("b.txt", "bb"), dir_node("sub"), size_node("sub/c.bin", 3),
              link_node("ln", "b.txt")},
     .args = {"-c", "ls -1; cat sub/c.bin"},
     .out = exact("b.txt\nln\nsub\n012"),
     .program = SH},
    {.name = "root-in-both-forms",
     .args = {"-c", "pwd; printf '%s\\n' \"C:$(pwd | tr / '\\\\')\" {posix_root}"},
     .out = matches("{posix_root}\n{root}\n{posix_root}\n"),
     .program = SH},
    {.name = "root-in-a-line-regex",
     .args = {"-c", "printf '%s\\n' \"C:$(pwd | tr / '\\\\')\\x.txt\""},
     .out = has_line("{root}\\\\x\\.txt"),
     .program = SH},
    {.name = "stderr-and-status",
     .args = {"-c", "echo oops >&2; exit 3"},
     .env = {{"MOLQUEN", "/?"}},
     .out = exact(""),
     .err = exact("oops\n"),
     .status = 3,
     .program = SH},
    {.name = "stdin-and-cwd",
     .setup = [](Fixture& fx) { fx.dir("work"); },
     .args = {"-c", "cat; basename \"$(pwd)\""},
     .out = exact("typed\nwork\n"),
     .cwd = "work",
     .stdin_text = "typed\n",
     .program = SH},
    {.name = "terminal-with-keys",
     .args = {"-c", "stty size; printf 'more? '; read k; echo \"[$k]\""},
     .out = contains("5 40\nmore? y\n[y]\n"),
     .terminal = {5, 40, {{"more? ", "y\r"}}},
     .program = SH},
    {.name = "aligned-column-invariant",
     .args = {"-c", "printf '    1 a\\n   22 bb\\n  333 ccc\\n'"},
     .check =
         [](const RunResult& r, Fixture&) {
           auto ls = lines(r.out);
           // ASSERT_EQ leaves only this lambda, but that is enough to keep the indexing below
           // within the list.
           ASSERT_EQ(ls.size(), 3u);
           // The leading space in the searched text is the separator after the right-aligned
           // number; it is at column 5 in all three rows.
           EXPECT_EQ(column_of(ls[1], " bb"), column_of(ls[0], " a"));
           EXPECT_EQ(column_of(ls[2], " ccc"), column_of(ls[0], " a"));
         },
     .program = SH},
};

// gtest allows no hyphens in test names, so the names of the rows cannot serve as they stand;
// case_name supplies the name for each row.
INSTANTIATE_TEST_SUITE_P(HarnessTable, E2ETable, ::testing::ValuesIn(SELF_CASES), case_name);

TEST(HarnessCases, FailingCaseIsReported) {
  E2ECase c{.name = "wrong-status", .args = {"-c", "exit 1"}, .program = SH};
  // run_case must report the wrong status by a nonfatal failure, and by one only. "Which is: 1" is
  // how gtest prints the actual value.
  EXPECT_NONFATAL_FAILURE(run_case(c), "Which is: 1");
}

}  // namespace
}  // namespace e2e
