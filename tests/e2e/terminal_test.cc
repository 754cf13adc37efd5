// What a Linux terminal and shell meet: names that would steer the terminal, the terminal's
// modes after a signal, the end of a listing whose reader went away, and names measured in
// display columns under a UTF-8 locale.
#include <signal.h>
#include <sys/resource.h>

#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The display columns of the characters the fixtures below use: the CJK and full-width forms
// take two, combining accents none.
size_t columns_of(std::string_view text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t c = lead;
    if (length > 1) {
      c = lead & (0x3F >> (length - 1));
      for (size_t k = 1; k < length && i + k < text.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    if (c >= 0x0300 && c <= 0x036F) continue;
    columns += (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF60) ? 2 : 1;
  }
  return columns;
}

// The display columns at which the words of a line (runs without blanks) begin.
std::vector<size_t> word_columns(const std::string& line) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] != ' ' && (i == 0 || line[i - 1] == ' '))
      starts.push_back(columns_of(line.substr(0, i)));
  return starts;
}

const EnvChanges UTF8 = {{"LC_ALL", "C.UTF-8"}};

// ---- Names that would steer a terminal ----------------------------------------------------------

const char* const ODD_NAMES[] = {"esc\x1b[31mred",
                                 "new\nline",
                                 "bad\xff"
                                 "byte",
                                 "del\x7f"
                                 "x",
                                 "c1\xc2\x9b"
                                 "x",
                                 "\xe4\xb8\xad\xe6\x96\x87.txt"};

TEST(TerminalNames, ControlsAndBrokenSequencesShowAsQuestionMarksOnATerminalOnly) {
  struct Row {
    EnvChanges env;
    std::vector<std::string> shown;  // in the order of ODD_NAMES
  };
  const Row rows[] = {
      {UTF8,
       {"esc?[31mred", "new?line", "bad?byte", "del?x", "c1?x", "\xe4\xb8\xad\xe6\x96\x87.txt"}},
      // In the C locale a name is bytes: only the controls change.
      {{},
       {"esc?[31mred", "new?line",
        "bad\xff"
        "byte",
        "del?x",
        "c1\xc2\x9b"
        "x",
        "\xe4\xb8\xad\xe6\x96\x87.txt"}},
  };
  for (const Row& row : rows) {
    Fixture fx;
    for (const char* name : ODD_NAMES) fx.file(name, "");
    E2E_CHECK_FIXTURE(fx);
    RunOptions opts;
    opts.env = row.env;
    PtyRun shown = fx.run_pty({"/B", "/A"}, 24, 100, {}, opts);
    ASSERT_EQ(shown.status, 0) << shown;
    std::vector<std::string> got = lines(terminal_text(shown.out));
    for (const std::string& name : row.shown)
      EXPECT_NE(std::find(got.begin(), got.end(), name), got.end()) << visible(name) << shown;
    EXPECT_EQ(shown.out.find("\x1b[31m"), std::string::npos) << shown;
    // A pipe gets every name as its bytes.
    RunResult piped = fx.run({"/B", "/A"}, opts);
    ASSERT_EQ(piped.status, 0) << piped;
    for (const char* name : ODD_NAMES)
      EXPECT_NE(piped.out.find(std::string(name) + "\n"), std::string::npos) << visible(name);
  }
}

TEST(TerminalNames, MessagesShowANameInItsSafeForm) {
  Fixture fx;
  E2E_CHECK_FIXTURE(fx);
  PtyRun r = fx.run_pty({"no\x1b[31mthere"}, 24, 100, {});
  EXPECT_NE(terminal_text(r.out).find("no?[31mthere: The system cannot find the file specified."),
            std::string::npos)
      << r;
  EXPECT_EQ(r.out.find("\x1b[31m"), std::string::npos) << r;
}

// ---- Signals at the paging prompt ---------------------------------------------------------------

TEST(TerminalSignals, EveryEndAtThePromptGivesTheTerminalBackAndEndsByTheSignal) {
  // SIGQUIT's default action writes a core file: none is wanted from a test.
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  struct Row {
    int signal;
    std::vector<std::string> args;
    bool message;  // "abnormal program termination"
  };
  const Row rows[] = {
      {SIGTERM, {"/P"}, true}, {SIGHUP, {"/P"}, true},           {SIGQUIT, {"/P"}, true},
      {SIGINT, {"/P"}, true},  {SIGTERM, {"/P", "/D:A"}, false},  // the orderly fatal exit
  };
  Fixture fx;
  for (int i = 0; i < 40; ++i) fx.file("file" + std::to_string(i) + ".txt", "");
  E2E_CHECK_FIXTURE(fx);
  for (const Row& row : rows) {
    PtyRun r = fx.run_pty(row.args, 10, 80, {{"Press ESC to quit", "", 0, row.signal}});
    EXPECT_EQ(r.signal, row.signal) << r;
    EXPECT_FALSE(r.timed_out) << r;
    ASSERT_TRUE(r.modes_read) << r;
    EXPECT_TRUE(r.echo && r.canonical && r.signal_keys)
        << "echo " << r.echo << " line editing " << r.canonical << " signal keys " << r.signal_keys
        << "\n"
        << r;
    bool message = terminal_text(r.out).find("abnormal program termination") != std::string::npos;
    EXPECT_EQ(message, row.message) << r;
  }
}

// ---- A reader that goes away --------------------------------------------------------------------

TEST(ClosedPipe, WithSigpipeIgnoredTheListingEndsQuietlyWithStatusThree) {
  Fixture fx;
  // More than a pipe holds, so that writes meet the closed pipe after the reader has gone.
  std::string long_name(200, 'n');
  for (int i = 0; i < 1000; ++i) fx.file(long_name + std::to_string(i), "");
  E2E_CHECK_FIXTURE(fx);
  RunOptions opts;
  opts.program = "/bin/sh";
  RunResult r = fx.run(
      {"-c", "trap '' PIPE; ('" + molquen_binary() + "' /B; echo status=$? >&2) | head -c 10"},
      opts);
  EXPECT_EQ(r.err, "status=3\n") << r;
  EXPECT_EQ(r.out, "nnnnnnnnnn") << r;
}

// ---- Display columns under UTF-8 ----------------------------------------------------------------

// 中文名字.txt (12 columns, 16 bytes), ｆｕｌｌ.c (10 columns, 14 bytes), café.txt with a
// combining accent (8 columns, 9 bytes) and plain ASCII names.
const char* const WIDE_NAMES[] = {
    "\xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d\xe5\xad\x97.txt",
    "\xef\xbd\x86\xef\xbd\x95\xef\xbd\x8c\xef\xbd\x8c.c",
    "cafe\xcc\x81.txt",
    "a.txt",
    "plain.doc",
    "x.c",
    "another.h",
};

TEST(DisplayColumns, WideAndVerticalCellsLineUpInColumns) {
  Fixture fx;
  for (const char* name : WIDE_NAMES) fx.file(name, "");
  E2E_CHECK_FIXTURE(fx);
  RunOptions opts;
  opts.env = UTF8;
  for (const char* layout : {"/W", "/V"}) {
    PtyRun r = fx.run_pty({layout, "/A:-D"}, 24, 60, {}, opts);
    ASSERT_EQ(r.status, 0) << r;
    std::set<size_t> grid;
    size_t cells = 0;
    for (const std::string& line : lines(terminal_text(r.out))) {
      bool listing_line = false;
      for (const char* name : WIDE_NAMES) listing_line |= line.find(name) != std::string::npos;
      if (!listing_line) continue;
      std::vector<size_t> starts = word_columns(line);
      cells += starts.size();
      // The first line gives the grid; every cell of every line starts on it.
      if (grid.empty()) grid.insert(starts.begin(), starts.end());
      for (size_t start : starts) EXPECT_TRUE(grid.count(start)) << layout << ": " << line;
      EXPECT_LE(columns_of(line), 60u) << layout << ": " << line;
    }
    EXPECT_EQ(cells, std::size(WIDE_NAMES)) << r;
    EXPECT_GT(grid.size(), 1u) << r;
  }
}

TEST(DisplayColumns, JustifiedNamesStartInOneColumn) {
  Fixture fx;
  fx.file("\xe4\xb8\xad\xe6\x96\x87/x.txt", "");  // 中文: four columns, six bytes
  fx.file("abcd/y.txt", "");
  fx.file("z.txt", "");
  E2E_CHECK_FIXTURE(fx);
  RunOptions opts;
  opts.env = UTF8;
  RunResult r = fx.run({"/J", "/F", "/S", "*.txt"}, opts);
  ASSERT_EQ(r.status, 0) << r;
  std::set<size_t> name_columns;
  for (const std::string& line : lines(r.out)) {
    size_t at = line.find_last_of('\\');
    if (at != std::string::npos) name_columns.insert(columns_of(line.substr(0, at + 1)));
  }
  EXPECT_EQ(name_columns.size(), 1u) << r;
}

const E2ECase COLUMN_CASES[] = {
    // /Z counts columns and cuts between characters; a wide character that would stand across
    // the cut leaves a blank, so the name is exactly the limit wide. The C locale counts bytes.
    {.name = "cut-names-on-character-boundaries",
     .tree = {file_node(WIDE_NAMES[0], ""), file_node(WIDE_NAMES[2], ""),
              file_node("abcdefgh", "")},
     .args = {"/B", "/Z:6", "/O:N"},  // bytes above 0x7F sort first
     .env = UTF8,
     .out = exact("\xe4\xb8\xad\xe6\x96\x87 \x1a\nabcde\x1a\ncafe\xcc\x81.\x1a\n")},
    {.name = "cut-names-in-bytes-in-the-c-locale",
     .tree = {file_node(WIDE_NAMES[0], "")},
     .args = {"/B", "/Z:6"},
     .out = exact("\xe4\xb8\xad\xe6\x96\x1a\n")},
    {.name = "name-width-counts-columns",
     .tree = {file_node(WIDE_NAMES[0], "")},
     .args = {"/#", "/A:-D"},
     .env = UTF8,
     .out = has_line(".* #12 \xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d\xe5\xad\x97\\.txt")},
    {.name = "name-width-counts-bytes-in-the-c-locale",
     .tree = {file_node(WIDE_NAMES[0], "")},
     .args = {"/#", "/A:-D"},
     .out = has_line(".* #16 \xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d\xe5\xad\x97\\.txt")},
    {.name = "format-width-and-precision-count-columns",
     .tree = {file_node(WIDE_NAMES[0], "")},
     .args = {"/A:-D", "/(-14F|.5F|)"},
     .env = UTF8,
     .out = has_line("\xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d\xe5\xad\x97\\.txt  \\|"
                     "\xe4\xb8\xad\xe6\x96\x87\\|")},
};
INSTANTIATE_TEST_SUITE_P(DisplayColumns, E2ETable, ::testing::ValuesIn(COLUMN_CASES), case_name);

}  // namespace
}  // namespace e2e
