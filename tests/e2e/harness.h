// End-to-end test harness: fixture trees in a temporary folder, runs of the built binary through
// pipes or a pseudo-terminal, text helpers for comparisons, and a runner for tables of cases.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Tables of cases and fixture facts are written with designated initializers that name only the
// fields they set; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace e2e {

// ---- Times --------------------------------------------------------------------------------------

// A file time with nanosecond precision; an unset stamp leaves that time alone.
struct Stamp {
  bool set = false;
  int64_t sec = 0;   // Unix seconds
  int64_t nsec = 0;  // 0..999999999
};

// Parses "YYYY-MM-DD HH:MM:SS[.fffffff]" (UTC, up to nine fraction digits). On bad text it adds a
// test failure and returns an unset stamp.
Stamp utc(std::string_view text);
// A stamp from a FILETIME (100 ns units since 1601-01-01 UTC) or from Unix seconds.
Stamp filetime(uint64_t ft);
Stamp unix_time(int64_t sec, int64_t nsec = 0);
// The FILETIME of a stamp (nanoseconds cut to 100 ns units).
uint64_t to_filetime(const Stamp& s);

// Optional facts of a fixture entry. mode < 0 keeps the default (0644 files, 0755 folders).
struct Meta {
  Stamp mtime;
  Stamp atime;
  int mode = -1;
};

// The size of a generated file; its content is a fixed byte pattern, or a hole when sparse.
struct Size {
  uint64_t bytes = 0;
  bool sparse = false;
};

enum class XattrResult { SET, UNSUPPORTED, FAILED };

// ---- Runs ---------------------------------------------------------------------------------------

// Sets (value) or removes (nullopt) one variable of the child's environment.
struct EnvChange {
  std::string name;
  std::optional<std::string> value;
};
using EnvChanges = std::vector<EnvChange>;

struct RunOptions {
  std::string cwd;         // empty: the fixture root; relative: below the fixture root
  EnvChanges env;          // applied in order over the default environment
  std::string stdin_text;  // written to standard input, which is then closed
  int timeout_ms = 20000;  // the child's process group is killed when it runs longer
  std::string program;     // Fixture runs: empty runs molquen_binary()
  // > 0: the child's descriptor limit (RLIMIT_NOFILE, soft and hard).
  int open_files_limit = 0;
  // When the tests run as root, the child drops to the user and group 65534 first.
  bool as_nobody = false;
  int run_as_uid = -1;  // >= 0: the child takes this user and group id (and no groups)
                        // after entering its folder; needs root
};

// The result of one run. On a terminal, `out` holds everything the terminal received.
struct RunResult {
  std::string program;
  std::vector<std::string> args;
  std::string cwd;
  std::string out;
  std::string err;
  int status = -1;         // exit code; -1 when the process did not exit normally
  int signal = 0;          // the signal that ended the process, 0 when none did
  bool timed_out = false;  // killed at the time limit
  std::string error;       // why the program could not be started; empty when it ran
};

// One scripted key press: `send` is written once the output after the previous match contains
// `wait_for` (at once when it is empty), after `delay_ms`.
// With `signal` set, that signal is sent to the program instead of typing `send`.
struct Key {
  std::string wait_for;
  std::string send;
  int delay_ms = 0;
  int signal = 0;
};

struct PtyRun : RunResult {
  int rows = 0;
  int cols = 0;
  size_t keys_sent = 0;  // keys sent before the run ended
  // The terminal's line discipline once the program ended: echo, line editing (canonical mode)
  // and signal keys on, as a shell expects to find them.
  bool modes_read = false;
  bool echo = false;
  bool canonical = false;
  bool signal_keys = false;
};

// Prints the command, working folder, status and both streams with visible control characters.
std::ostream& operator<<(std::ostream& os, const RunResult& r);
std::ostream& operator<<(std::ostream& os, const PtyRun& r);

// The program under test: $MOLQUEN_TEST_BINARY when set, else the path the build compiled in.
const std::string& molquen_binary();

// The default environment: PATH and HOME of the test process, TZ=UTC, LC_ALL=C, nothing else.
EnvChanges default_env();

// Runs `program` with `args` (argv[0] is the program path) through pipes and captures both
// streams and the exit status. opts.cwd must be absolute or empty (the current folder).
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& opts = {});

// Runs `program` in a pseudo-terminal of rows x cols and types `keys` into it.
PtyRun run_pty_program(const std::string& program, const std::vector<std::string>& args, int rows,
                       int cols, const std::vector<Key>& keys, const RunOptions& opts = {});

// ---- Fixture ------------------------------------------------------------------------------------

// A fresh temporary tree per test: <base>/tree is the root of the entries and the default working
// folder, <base>/home the HOME of every run. Removed at destruction unless $MOLQUEN_KEEP_FIXTURES
// is set. Helpers take paths relative to the root with "/" separators, create missing parent
// folders, and on failure add a "broken fixture" test failure and return false.
class Fixture {
 public:
  Fixture();
  ~Fixture();
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  const std::string& root() const { return root_; }
  const std::string& home() const { return home_; }
  std::string path(std::string_view rel) const;     // absolute Linux path
  std::string winpath(std::string_view rel) const;  // "C:\tmp\...\tree\rel"

  bool file(std::string_view rel, std::string_view contents, const Meta& meta = {});
  bool file(std::string_view rel, Size size, const Meta& meta = {});
  // A folder's mode is applied just before each run, so entries can still be added below it.
  bool dir(std::string_view rel, const Meta& meta = {});
  // `target` is the literal link text; the times are the link's own.
  bool symlink(std::string_view target, std::string_view link, const Meta& meta = {});
  bool hardlink(std::string_view existing, std::string_view link);
  bool fifo(std::string_view rel, const Meta& meta = {});
  // Sets the extended attribute `name` (e.g. "user.note"). UNSUPPORTED records a skip reason.
  XattrResult xattr(std::string_view rel, std::string_view name, std::string_view value);
  bool chmod(std::string_view rel, int mode);
  // Records times for an entry (not following a link) and applies them now and before each run,
  // since adding entries to a folder changes the folder's times.
  bool set_times(std::string_view rel, const Meta& meta);

  // Applies the recorded times and folder modes; run() and run_pty() call it.
  bool prepare();

  bool broken() const { return broken_; }
  const std::string& skip_reason() const { return skip_reason_; }
  // Asks for the test to be skipped (reported by E2E_CHECK_FIXTURE and run_case).
  void skip(std::string reason) { skip_reason_ = std::move(reason); }

  // Runs molquen with the default environment, HOME set to home(), then opts.env.
  RunResult run(const std::vector<std::string>& args, const RunOptions& opts = {});
  PtyRun run_pty(const std::vector<std::string>& args, int rows, int cols,
                 const std::vector<Key>& keys, const RunOptions& opts = {});

 private:
  bool fail(const std::string& what);
  bool make_parents(std::string_view rel);
  RunOptions resolve(const RunOptions& opts) const;

  struct Recorded {
    std::string rel;
    Meta meta;
  };
  std::string base_;
  std::string root_;
  std::string home_;
  std::vector<Recorded> times_;
  std::vector<Recorded> dir_modes_;
  bool broken_ = false;
  std::string skip_reason_;
};

// True when mode bits stop this process (not root), so access-denied cases can run.
bool permissions_enforced();
// True when $MOLQUEN_E2E_STRICT is set: skips then fail, so CI never skips silently.
bool strict_skips();

// Skips the current test with `reason`, or fails it under MOLQUEN_E2E_STRICT.
#define E2E_SKIP(reason)                                               \
  do {                                                                 \
    if (::e2e::strict_skips()) {                                       \
      FAIL() << "skip refused under MOLQUEN_E2E_STRICT: " << (reason); \
    } else {                                                           \
      GTEST_SKIP() << (reason);                                        \
    }                                                                  \
  } while (0)

// Ends the test when the fixture is broken (already reported) or asked to be skipped.
#define E2E_CHECK_FIXTURE(fx)                                      \
  do {                                                             \
    if ((fx).broken()) return;                                     \
    if (!(fx).skip_reason().empty()) E2E_SKIP((fx).skip_reason()); \
  } while (0)

// ---- Text ---------------------------------------------------------------------------------------

// Splits at "\n"; a "\r" before it is dropped, and a final "\n" adds no empty line.
std::vector<std::string> lines(std::string_view text);
// Removes CSI, OSC and two-byte escape sequences.
std::string strip_ansi(std::string_view text);
// What a terminal run printed as plain text: escapes removed, "\r\n" turned into "\n".
std::string terminal_text(std::string_view raw);
// Shows control characters as \r \t \e \xNN and a backslash as "\\".
std::string visible(std::string_view text);
// The column (in UTF-8 characters) where `sub` starts in `line`, or std::string::npos.
size_t column_of(std::string_view line, std::string_view sub);
// The text line by line, indented, with visible control characters and "$" at line ends.
std::string show(std::string_view text);
// A line-by-line diff of two texts with visible control characters and "$" at line ends.
std::string diff(std::string_view expected, std::string_view actual);

// Predicate formatter: succeeds when the texts are equal, else shows diff().
::testing::AssertionResult text_eq(const char* expected_expr, const char* actual_expr,
                                   std::string_view expected, std::string_view actual);
#define EXPECT_TEXT_EQ(expected, actual) EXPECT_PRED_FORMAT2(::e2e::text_eq, expected, actual)
#define ASSERT_TEXT_EQ(expected, actual) ASSERT_PRED_FORMAT2(::e2e::text_eq, expected, actual)

// ---- Tables of cases ----------------------------------------------------------------------------

enum class Match { ANY, EXACT, CONTAINS, REGEX, LINE_REGEX };
struct Expect {
  Match how = Match::ANY;
  std::string text;
};
inline Expect any_text() {
  return {};
}
inline Expect exact(std::string text) {
  return {Match::EXACT, std::move(text)};
}
inline Expect contains(std::string text) {
  return {Match::CONTAINS, std::move(text)};
}
// The whole text matches the ECMAScript regex ("." stops at line ends; use [\s\S]).
inline Expect matches(std::string re) {
  return {Match::REGEX, std::move(re)};
}
// Some line (without its "\n") matches the regex as a whole.
inline Expect has_line(std::string re) {
  return {Match::LINE_REGEX, std::move(re)};
}
::testing::AssertionResult meets(const Expect& expect, std::string_view actual);

// One entry of a declarative fixture tree.
struct Node {
  enum Kind { FILE, SIZED, DIR, LINK, HARDLINK, FIFO } kind = FILE;
  std::string path;
  std::string text;  // contents, or the link target / existing entry
  uint64_t size = 0;
  Meta meta;
};
inline Node file_node(std::string p, std::string text, Meta m = {}) {
  return {Node::FILE, std::move(p), std::move(text), 0, m};
}
inline Node size_node(std::string p, uint64_t bytes, Meta m = {}) {
  return {Node::SIZED, std::move(p), {}, bytes, m};
}
inline Node dir_node(std::string p, Meta m = {}) {
  return {Node::DIR, std::move(p), {}, 0, m};
}
inline Node link_node(std::string link, std::string target, Meta m = {}) {
  return {Node::LINK, std::move(link), std::move(target), 0, m};
}
inline Node hardlink_node(std::string link, std::string existing) {
  return {Node::HARDLINK, std::move(link), std::move(existing), 0, {}};
}
inline Node fifo_node(std::string p, Meta m = {}) {
  return {Node::FIFO, std::move(p), {}, 0, m};
}
bool add_node(Fixture& fx, const Node& node);

// A terminal for a case; rows == 0 runs through pipes instead.
struct Terminal {
  int rows = 0;
  int cols = 0;
  std::vector<Key> keys;
};

// One end-to-end case. In args, env values, cwd and expected texts "{root}" stands for the
// fixture root in Windows form and "{posix_root}" in Linux form (regex-escaped in regexes).
struct E2ECase {
  std::string name;  // the behaviour it guards, e.g. "sort-size-reverse"
  std::vector<Node> tree;
  std::function<void(Fixture&)> setup;  // runs after the tree is built
  std::vector<std::string> args;
  EnvChanges env;
  Expect out;
  Expect err;      // not checked on a terminal, where both streams are in out
  int status = 0;  // expected exit code; -1 accepts any
  std::string cwd;
  std::string stdin_text;
  Terminal terminal;  // on a terminal, out is compared with terminal_text()
  std::function<void(const RunResult&, Fixture&)> check;  // further invariants
  std::string program;                                    // empty: molquen_binary()
};

// Builds a fixture for the case, runs it and checks every expectation.
void run_case(const E2ECase& c);
// Prints the case name where gtest shows a parameter.
void PrintTo(const E2ECase& c, std::ostream* os);
// A gtest parameter name from the case name ("sort-size-reverse" -> "sort_size_reverse").
std::string case_name(const ::testing::TestParamInfo<E2ECase>& info);

// Instantiate with INSTANTIATE_TEST_SUITE_P(Group, E2ETable, ::testing::ValuesIn(rows),
// ::e2e::case_name); the single TEST_P runs run_case on each row.
class E2ETable : public ::testing::TestWithParam<E2ECase> {};

}  // namespace e2e
