// Times, text helpers, comparisons and the table runner of the end-to-end harness.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <regex>

#include "harness.h"

namespace e2e {
namespace {

// 134774 days of 86400 seconds each. It is subtracted when reading a FILETIME and added when
// writing one, so the two conversions undo each other.
constexpr int64_t FILETIME_UNIX_OFFSET = 11644473600;  // seconds from 1601 to 1970
// Equal lines that diff() keeps on each side of a change.
constexpr size_t DIFF_CONTEXT = 3;
// Each cell is a uint32_t, so the table stays near 16 MB. Two texts of 1999 lines just fit (2000 *
// 2000 cells); two of 2000 lines do not.
constexpr size_t LCS_LIMIT = 4000000;  // cells of the line table; larger texts compare by position

// Lines without their "\n"; `ended` tells whether the last one had one.
std::vector<std::string_view> raw_lines(std::string_view t, bool* ended) {
  // The views point into the caller's text, which must outlive them. "a\nb" gives a, b with ended
  // false; "a\n" gives a with ended true; empty text gives no lines with ended true.
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t at; (at = t.find('\n', start)) != std::string_view::npos; start = at + 1)
    out.push_back(t.substr(start, at - start));
  *ended = start == t.size();
  if (!*ended) out.push_back(t.substr(start));
  return out;
}

// A last line without a newline gets no "$", which is how a diff shows two texts that differ only
// in their final newline.
std::string shown_line(char tag, std::string_view line, bool ended) {
  return std::string("    ") + tag + " " + visible(line) + (ended ? "$" : "") + "\n";
}

// `line` is a view into one of the compared texts, so a script must not outlive them.
struct Op {
  char tag;  // ' ' both, '-' expected only, '+' actual only
  std::string_view line;
  bool ended;
};

// A shortest edit script between the line lists (longest common subsequence).
std::vector<Op> edit_script(const std::vector<std::string_view>& a, bool a_end,
                            const std::vector<std::string_view>& b, bool b_end) {
  size_t n = a.size(), m = b.size();
  // Only the last line of a list can lack its newline, so one flag per list is enough.
  auto ended_a = [&](size_t i) { return i + 1 < n || a_end; };
  auto ended_b = [&](size_t j) { return j + 1 < m || b_end; };
  // The line end counts as part of the line: "x" with a newline and "x" without one are different,
  // and come out as a '-' and '+' pair.
  auto same = [&](size_t i, size_t j) { return a[i] == b[j] && ended_a(i) == ended_b(j); };
  std::vector<Op> ops;
  // Past the limit line k is compared only with line k. An inserted line then marks nearly
  // everything after it as changed, but memory and time stay linear.
  if ((n + 1) * (m + 1) > LCS_LIMIT) {
    for (size_t k = 0; k < std::max(n, m); ++k) {
      if (k < n && k < m && same(k, k)) {
        ops.push_back({' ', a[k], ended_a(k)});
        continue;
      }
      if (k < n) ops.push_back({'-', a[k], ended_a(k)});
      if (k < m) ops.push_back({'+', b[k], ended_b(k)});
    }
    return ops;
  }
  // Cell (i, j) holds the longest common subsequence of a from i on and b from j on. The extra row
  // and column stand for an exhausted list and stay 0.
  std::vector<uint32_t> lcs((n + 1) * (m + 1), 0);
  auto at = [&](size_t i, size_t j) -> uint32_t& { return lcs[i * (m + 1) + j]; };
  // Filled from the end, because each cell reads its neighbours below, to the right and diagonally
  // below right.
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      at(i, j) = same(i, j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  size_t i = 0, j = 0;
  // Walks forward along the larger remaining count. For a = x, y and b = y, dropping x keeps 1
  // match and adding y keeps 0, so the script is -x, then y as common. Ties take '-', which puts
  // expected lines before actual ones.
  while (i < n || j < m) {
    if (i < n && j < m && same(i, j)) {
      ops.push_back({' ', a[i], ended_a(i)}), ++i, ++j;
    } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
      ops.push_back({'-', a[i], ended_a(i)}), ++i;
    } else {
      ops.push_back({'+', b[j], ended_b(j)}), ++j;
    }
  }
  return ops;
}

std::string regex_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::strchr(".^$|()[]{}*+?\\", c)) out += '\\';
    out += c;
  }
  return out;
}

// Replaces "{root}" and "{posix_root}" with the fixture's root.
std::string expand(std::string_view text, const Fixture& fx, bool for_regex = false) {
  // Parallel to `values`, index by index. "{root}" does not occur inside "{posix_root}" because of
  // its brace, so the order of replacement does not matter.
  static const std::string_view names[] = {"{root}", "{posix_root}"};
  const std::string values[] = {fx.winpath(""), fx.root()};
  static_assert(std::size(names) == std::size(values));
  std::string out(text);
  for (size_t k = 0; k < std::size(names); ++k) {
    // In a regex the backslashes of the Windows form must be doubled, or "\t" in "C:\tmp" would
    // match a tab. Only the inserted root is escaped; the pattern around it keeps its meaning.
    std::string value = for_regex ? regex_escape(values[k]) : values[k];
    for (size_t at = 0; (at = out.find(names[k], at)) != std::string::npos; at += value.size())
      out.replace(at, names[k].size(), value);
  }
  return out;
}

// Picks escaping by the kind of match, so EXACT and CONTAINS texts receive the root literally.
Expect expand(const Expect& e, const Fixture& fx) {
  bool re = e.how == Match::REGEX || e.how == Match::LINE_REGEX;
  return {e.how, expand(e.text, fx, re)};
}

// Shorter than operator<<, for messages where meets() already shows the output.
std::string command_of(const RunResult& r) {
  std::string s = "  command: " + r.program;
  for (const auto& a : r.args) s += " '" + a + "'";
  return s + "\n  cwd: " + r.cwd + "\n";
}

}  // namespace

// ---- Times --------------------------------------------------------------------------------------

Stamp utc(std::string_view text) {
  int y, mo, d, h, mi, s, used = 0;
  std::string t(text);
  // %n stores how many characters were read and is not counted in the result, so 6 means that all
  // fields were found and `used` marks where the fraction may start.
  if (std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) == 6) {
    using namespace std::chrono;
    year_month_day ymd{year(y), month(mo), day(d)};
    int64_t nsec = 0, scale = 100000000;
    size_t i = used;
    // ymd.ok() rejects dates such as 30 February; a leap second (:60) is rejected too.
    bool ok = ymd.ok() && h < 24 && mi < 60 && s < 60 && h >= 0 && mi >= 0 && s >= 0;
    if (i < t.size() && t[i] == '.') {
      ok = ok && i + 1 < t.size();
      // Each digit is worth a tenth of the one before: ".5" gives 500000000 ns. After nine digits
      // scale reaches 0 and the loop stops, so a tenth digit is left over and fails the end check
      // below.
      for (++i; ok && i < t.size() && scale > 0; ++i, scale /= 10) {
        ok = t[i] >= '0' && t[i] <= '9';
        nsec += (t[i] - '0') * scale;
      }
    }
    if (ok && i == t.size()) {
      // Whole days since 1970, negative before it. "1970-01-02 00:00:01.5" gives 86400 + 1 seconds
      // and 500000000 ns.
      int64_t days = sys_days(ymd).time_since_epoch().count();
      return {true, days * 86400 + h * 3600 + mi * 60 + s, nsec};
    }
  }
  ADD_FAILURE() << "broken fixture: bad UTC time \"" << text << "\"";
  return {};
}

Stamp filetime(uint64_t ft) {
  // The cast comes before the subtraction, so times before 1970 become negative instead of
  // wrapping. 116444736000000001 gives 0 s and 100 ns.
  return {true, static_cast<int64_t>(ft / 10000000) - FILETIME_UNIX_OFFSET,
          static_cast<int64_t>(ft % 10000000) * 100};
}

Stamp unix_time(int64_t sec, int64_t nsec) {
  return {true, sec, nsec};
}

uint64_t to_filetime(const Stamp& s) {
  // Does not look at `set`: a default stamp converts as 1970-01-01. Times before 1601 have no
  // FILETIME and would wrap.
  return static_cast<uint64_t>(s.sec + FILETIME_UNIX_OFFSET) * 10000000 + s.nsec / 100;
}

std::ostream& operator<<(std::ostream& os, const RunResult& r) {
  os << "\n  command: " << r.program;
  for (const auto& a : r.args) os << " '" << a << "'";
  os << "\n  cwd: " << (r.cwd.empty() ? "(inherited)" : r.cwd);
  if (!r.error.empty()) os << "\n  error: " << r.error;
  os << "\n  status: " << r.status;
  if (r.signal) os << " (signal " << r.signal << ")";
  if (r.timed_out) os << " (timed out and killed)";
  return os << "\n  stdout:\n" << show(r.out) << "  stderr:\n" << show(r.err);
}

std::ostream& operator<<(std::ostream& os, const PtyRun& r) {
  // rows stays 0 when run_case() stores a pipe run in a PtyRun, and the terminal line is then left
  // out.
  if (r.rows > 0)
    os << "\n  terminal " << r.rows << "x" << r.cols << ", keys sent: " << r.keys_sent;
  // The cast selects the base overload; without it this operator would call itself forever.
  return os << static_cast<const RunResult&>(r);
}

std::vector<std::string> lines(std::string_view text) {
  bool ended;
  std::vector<std::string> out;
  for (auto l : raw_lines(text, &ended)) {
    // Drops one "\r" at most, also from a last line without a newline.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    out.emplace_back(l);
  }
  return out;
}

std::string strip_ansi(std::string_view t) {
  std::string out;
  for (size_t i = 0, n = t.size(); i < n;) {
    // Bytes outside escape sequences are copied unchanged, including other control characters.
    if (t[i] != '\x1b') {
      out += t[i++];
      continue;
    }
    // A lone ESC at the end of the text is dropped.
    if (++i >= n) break;
    unsigned char c = t[i++];
    if (c == '[') {  // parameters and intermediates, then one final byte
      while (i < n && (t[i] < 0x40 || t[i] > 0x7e)) ++i;
      // Skips the final byte, such as the m of "ESC[31m". In an unfinished sequence i passes n,
      // which the outer loop condition accepts.
      ++i;
    } else if (c == ']') {  // operating-system command up to BEL or ESC backslash
      while (i < n && t[i] != '\a' && !(t[i] == '\x1b' && i + 1 < n && t[i + 1] == '\\')) ++i;
      // BEL is one byte and ESC backslash two. An unterminated command swallows the rest of the
      // text.
      i += i < n && t[i] == '\a' ? 1 : 2;
    } else {
      while (c >= 0x20 && c <= 0x2f && i < n) c = t[i++];
    }
  }
  return out;
}

std::string terminal_text(std::string_view raw) {
  // Escapes go first, so a "\r" and "\n" separated only by a sequence still count as a line end. A
  // "\r" elsewhere is kept, so overwritten text stays visible to the comparison.
  std::string s = strip_ansi(raw), out;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

std::string visible(std::string_view text) {
  // Indexed by the byte value, so the order must follow the control codes 0 to 31.
  static const char* const names[32] = {"NUL", "x01", "x02", "x03", "x04", "x05", "x06", "BEL",
                                        "BS",  "TAB", "LF",  "x0B", "FF",  "CR",  "x0E", "x0F",
                                        "x10", "x11", "x12", "x13", "x14", "x15", "x16", "x17",
                                        "x18", "x19", "x1A", "ESC", "x1C", "x1D", "x1E", "x1F"};
  std::string out;
  for (unsigned char c : text) {
    if (c < 32)
      out += std::string("<") + names[c] + ">";
    else if (c == 0x7f)
      out += "<DEL>";
    else
      out += static_cast<char>(c);
  }
  return out;
}

size_t column_of(std::string_view line, std::string_view sub) {
  size_t at = line.find(sub);
  if (at == std::string_view::npos) return at;
  size_t column = 0;
  // Counts only bytes that start a character; continuation bytes have the form 10xxxxxx. In "é|"
  // the bar is at byte 2 but column 1, counting from 0. A double-width character counts as one.
  for (size_t i = 0; i < at; ++i) column += (static_cast<unsigned char>(line[i]) & 0xc0) != 0x80;
  return column;
}

std::string show(std::string_view text) {
  if (text.empty()) return "    (empty)\n";
  bool ended;
  auto ls = raw_lines(text, &ended);
  std::string out;
  // Only the last line can be unended, so `ended` matters just for that one.
  for (size_t i = 0; i < ls.size(); ++i) out += shown_line('|', ls[i], i + 1 < ls.size() || ended);
  return out;
}

std::string diff(std::string_view expected, std::string_view actual) {
  // Length of the common prefix in bytes; line and column are derived from it.
  size_t first = 0;
  while (first < expected.size() && first < actual.size() && expected[first] == actual[first])
    ++first;
  size_t line = 1 + std::count(actual.begin(), actual.begin() + first, '\n');
  // The last newline before the difference. With it at offset 3 and the difference at 5, the
  // column is 2. Columns here count bytes from 1, unlike column_of().
  size_t line_start = actual.rfind('\n', first == 0 ? 0 : first - 1);
  size_t column =
      first == 0 || line_start == std::string_view::npos ? first + 1 : first - line_start;
  std::string out = "  first difference at line " + std::to_string(line) + ", column " +
                    std::to_string(column) + " (- expected, + actual, $ = end of line)\n";
  bool a_end, b_end;
  auto a = raw_lines(expected, &a_end);
  auto b = raw_lines(actual, &b_end);
  auto ops = edit_script(a, a_end, b, b_end);
  // Each round prints one stretch of equal lines, shortened if long, then the changes after it.
  for (size_t k = 0; k < ops.size();) {
    size_t run = k;
    while (run < ops.size() && ops[run].tag == ' ') ++run;
    size_t same = run - k;
    bool head = k == 0, tail = run == ops.size();
    // Equal lines at the very start or end have a change on one side only, so they need context
    // only there.
    size_t keep_before = head ? 0 : DIFF_CONTEXT, keep_after = tail ? 0 : DIFF_CONTEXT;
    // The extra 1 avoids replacing a single line with a marker. Between two changes 7 equal lines
    // are printed in full; 8 become 3, "... 2 equal lines" and 3.
    if (same > keep_before + keep_after + 1) {
      for (size_t i = 0; i < keep_before; ++i)
        out += shown_line(' ', ops[k + i].line, ops[k + i].ended);
      out += "    ... " + std::to_string(same - keep_before - keep_after) + " equal lines\n";
      k = run - keep_after;
    }
    for (; k < run; ++k) out += shown_line(' ', ops[k].line, ops[k].ended);
    for (; k < ops.size() && ops[k].tag != ' '; ++k)
      out += shown_line(ops[k].tag, ops[k].line, ops[k].ended);
  }
  return out;
}

::testing::AssertionResult text_eq(const char* expected_expr, const char* actual_expr,
                                   std::string_view expected, std::string_view actual) {
  // The parameter list is the one EXPECT_PRED_FORMAT2 requires: both expression texts, then both
  // values.
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual_expr << " differs from " << expected_expr << ":\n"
                                       << diff(expected, actual);
}

::testing::AssertionResult meets(const Expect& e, std::string_view actual) {
  switch (e.how) {
    case Match::ANY:
      return ::testing::AssertionSuccess();
    case Match::EXACT:
      return text_eq("expected", "actual", e.text, actual);
    case Match::CONTAINS:
      if (actual.find(e.text) != std::string_view::npos) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "missing \"" << visible(e.text) << "\" in:\n"
                                           << show(actual);
    case Match::REGEX:
    case Match::LINE_REGEX:
      break;
  }
  std::regex re;
  // A mistyped pattern becomes a failure that names it, rather than an exception that hides which
  // expectation was wrong.
  try {
    re.assign(e.text, std::regex::ECMAScript);
  } catch (const std::regex_error& err) {
    return ::testing::AssertionFailure() << "bad regex \"" << e.text << "\": " << err.what();
  }
  // std::regex_match has no overload for string_view.
  std::string text(actual);
  if (e.how == Match::REGEX && std::regex_match(text, re)) return ::testing::AssertionSuccess();
  // Uses lines(), so a "\r" before the newline need not be in the pattern. Empty output has no
  // lines, so even ".*" fails on it.
  if (e.how == Match::LINE_REGEX)
    for (const auto& l : lines(text))
      if (std::regex_match(l, re)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (e.how == Match::REGEX ? "text does not match /" : "no line matches /") << e.text
         << "/:\n"
         << show(actual);
}

bool add_node(Fixture& fx, const Node& n) {
  switch (n.kind) {
    case Node::FILE:
      return fx.file(n.path, n.text, n.meta);
    case Node::SIZED:
      // Leaves `sparse` false, so a table entry gets the byte pattern; a hole needs a call to
      // Fixture::file in setup.
      return fx.file(n.path, Size{n.size}, n.meta);
    case Node::DIR:
      return fx.dir(n.path, n.meta);
    case Node::LINK:
      // For both kinds of link, text holds what is linked to and path the new name, so the
      // arguments swap places.
      return fx.symlink(n.text, n.path, n.meta);
    case Node::HARDLINK:
      return fx.hardlink(n.text, n.path);
    case Node::FIFO:
      return fx.fifo(n.path, n.meta);
  }
  return false;
}

void run_case(const E2ECase& c) {
  SCOPED_TRACE("case " + c.name);
  Fixture fx;
  // The results can be ignored because the fixture remembers a failure, and broken() is tested
  // before anything runs.
  for (const auto& n : c.tree) add_node(fx, n);
  if (c.setup && !fx.broken()) c.setup(fx);
  // Comes after setup, which may itself ask for a skip. The macro returns from this function, so
  // the program is not run.
  E2E_CHECK_FIXTURE(fx);
  std::vector<std::string> args;
  for (const auto& a : c.args) args.push_back(expand(a, fx));
  RunOptions opts;
  // Standard input, terminal keys and the program path are passed on as written; placeholders in
  // them are not replaced.
  opts.cwd = expand(c.cwd, fx), opts.env = c.env, opts.stdin_text = c.stdin_text;
  opts.program = c.program;
  for (auto& change : opts.env)
    if (change.value) change.value = expand(*change.value, fx);
  bool on_terminal = c.terminal.rows > 0;
  // One variable serves both kinds of run, so the checks below are shared; a pipe run fills only
  // the base part.
  PtyRun r;
  if (on_terminal)
    r = fx.run_pty(args, c.terminal.rows, c.terminal.cols, c.terminal.keys, opts);
  else
    static_cast<RunResult&>(r) = fx.run(args, opts);
  // Ends the case here, since without a started program the other checks would only add noise. The
  // later ones are EXPECTs, so one run reports every mismatch.
  ASSERT_TRUE(r.error.empty()) << r;
  EXPECT_FALSE(r.timed_out) << r;
  EXPECT_EQ(r.signal, 0) << r;
  if (c.status >= 0) {
    EXPECT_EQ(r.status, c.status) << r;
  }
  if (on_terminal) {
    EXPECT_EQ(c.err.how, Match::ANY) << "a terminal has one stream: expect it in out";
    // A shortfall means that some wait_for text did not appear before the run ended.
    EXPECT_EQ(r.keys_sent, c.terminal.keys.size()) << "keys waited for in vain" << r;
    EXPECT_TRUE(meets(expand(c.out, fx), terminal_text(r.out))) << "terminal of\n" << command_of(r);
  } else {
    EXPECT_TRUE(meets(expand(c.out, fx), r.out)) << "stdout of\n" << command_of(r);
    EXPECT_TRUE(meets(expand(c.err, fx), r.err)) << "stderr of\n" << command_of(r);
  }
  // Runs even after failed expectations, so it must not assume the output was as expected.
  if (c.check) c.check(r, fx);
}

// gtest accepts only letters, digits and underscores, and names must be unique in a group: "a-b"
// and "a_b" would collide. An unnamed case uses its index, as in "case7".
std::string case_name(const ::testing::TestParamInfo<E2ECase>& info) {
  std::string name =
      info.param.name.empty() ? "case" + std::to_string(info.index) : info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

void PrintTo(const E2ECase& c, std::ostream* os) {
  *os << c.name;
}

// Without this, gtest reports a failure in a test binary that links the harness but instantiates
// no table.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(E2ETable);
TEST_P(E2ETable, Case) {
  run_case(GetParam());
}

}  // namespace e2e
