// The statistics report of /Y, the duty cycle of /D:run,sleep and the priorities.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "harness.h"

namespace e2e {
namespace {

// A report line: the label, a number right-aligned in 15 columns, the unit.
std::string report_line(const std::string& label, const std::string& digits,
                        const std::string& unit) {
  // The result is a regular expression, not literal text: `digits` is the inside of a character
  // class, so "0-9," yields "[ 0-9,]{15}". The space in the class admits the left padding, and
  // {15} fixes the column's width. Since `label` goes in unescaped, it must hold no characters
  // special to a pattern.
  return label + "[ " + digits + "]{15}" + unit + "\n";
}

// The four lines stand in the order the report prints them, joined without a gap, so a line
// printed between them, such as one for a checksum, breaks the match.
std::string work_lines(const std::string& digits) {
  return report_line("Time to gather data:    ", digits, "us") +
         report_line("Time to format output:  ", digits, "us") +
         report_line("Time to sort output:    ", digits, "us") +
         report_line("Time to print output:   ", digits, "us");
}

// The bare listing of this tree is exactly "a.txt\n", the prefix that the whole-output cases build
// on, and the name also satisfies the pattern ::a of the grep case.
std::vector<Node> one_file() {
  return {file_node("a.txt", "x")};
}

// Fails the case when a line starting with `label` is present (`wanted` false) or missing.
std::function<void(const RunResult&, Fixture&)> lines_shown(
    std::vector<std::pair<std::string, bool>> labels) {
  // The labels are captured by value because the check runs long after the table that built it was
  // initialised.
  return [labels](const RunResult& r, Fixture&) {
    for (const auto& [label, wanted] : labels) {
      bool found = false;
      // Searching backwards from position 0 can only match at the start of the line, so a label in
      // the middle of a line does not count.
      for (const std::string& l : lines(r.out)) found = found || l.rfind(label, 0) == 0;
      // An expectation rather than an assertion, so one wrong label does not hide the result for
      // the labels after it.
      EXPECT_EQ(found, wanted) << label << "\n" << r;
    }
  };
}

// A label fills 24 columns and its number 15, which gives the spaces in the literal lines:
// "Systemtime frequency:" has 21 characters and 10,000,000 has 10, leaving 39 - 31 = 8 spaces.
// Labels expected to be absent are written without their trailing padding, so the line is caught
// however it is padded.
const E2ECase STATISTICS_CASES[] = {
    {.name = "system-time-report-after-the-listing",
     .tree = one_file(),
     .args = {"/B", "/Y:S"},
     .out = matches("a\\.txt\n\nSystemtime frequency:        10,000,000hz\n" + work_lines("0-9,") +
                    report_line("Max memory allocated:   ", "0-9,", ""))},
    {.name = "numbers-without-separators-under-minus-c",
     .tree = one_file(),
     .args = {"/B", "/Y:S", "/-C"},
     .out = matches("a\\.txt\n\nSystemtime frequency:          10000000hz\n" + work_lines("0-9") +
                    report_line("Max memory allocated:   ", "0-9", ""))},
    {.name = "grouping-of-the-locale-without-its-decimals",
     .tree = one_file(),
     .args = {"/B", "/Y:S"},
     .env = {{"LC_ALL", "de_DE.UTF-8"}},
     .out = matches("a\\.txt\n\nSystemtime frequency:        10\\.000\\.000hz\n" +
                    work_lines("0-9.") + report_line("Max memory allocated:   ", "0-9.", ""))},
    {.name = "performance-counter-in-nanoseconds",
     .tree = one_file(),
     .args = {"/B", "/Y:P"},
     .out = has_line("Performance frequency:    1,000,000,000hz")},
    {.name = "second-y-switches-statistics-off",
     .tree = one_file(),
     .args = {"/B", "/Y:P", "/Y"},
     .out = exact("a.txt\n")},
    {.name = "crc-reads-but-no-md5-line",
     .tree = one_file(),
     .args = {"/B", "/Y:S", "/3"},
     .check = lines_shown({{"Time to read file data: ", true},
                           {"Time to CRC files:      ", true},
                           {"Time to MD5 files:", false}})},
    {.name = "sha256-line-without-a-read-line",
     .tree = one_file(),
     .args = {"/B", "/Y:S", "/SHA:256"},
     .check = lines_shown({{"Time to SHA256 files:   ", true},
                           {"Time to read file data:", false},
                           {"Time to SHA1 files:", false}})},
    {.name = "fragments-line-with-the-fragment-column",
     .tree = one_file(),
     .args = {"/B", "/Y:S", "/_"},
     .check = lines_shown({{"Time to get fragments:  ", true}, {"Time to grep:", false}})},
    {.name = "grep-line-when-a-regular-pattern-matched",
     .tree = one_file(),
     .args = {"/B", "/Y:P", "::a"},
     .check = lines_shown({{"Time to grep:           ", true}, {"Time to connect FTP:", false}})},
    {.name = "delays-line-with-a-duty-cycle",
     .tree = one_file(),
     .args = {"/B", "/Y:S", "/D:1,1"},
     .out = has_line("Time waiting for delays:[ 0-9,]{15}us")},
    {.name = "no-duty-cycle-with-zero-run-time",
     .tree = one_file(),
     .args = {"/B", "/Y:S", "/D:0,100"},
     .check = lines_shown({{"Time waiting for delays:", false}})},
    {.name = "report-obeys-the-line-limit",
     .tree = one_file(),
     .args = {"/B", "/Y:S", "/>3"},
     .out = exact("a.txt\n\nSystemtime frequency:        10,000,000hz\n")},
    {.name = "unknown-clock-letter",
     .args = {"/Y:Q"},
     .out = contains("Illegal argument: /Y:Q\n"),
     .status = 3},
};
INSTANTIATE_TEST_SUITE_P(Statistics, E2ETable, ::testing::ValuesIn(STATISTICS_CASES), case_name);

// Each refusal must quote the offending text and exit with status 3. A lone number without a
// comma, as in /D:5, is taken for a debug type and not for half a duty cycle, hence its different
// message.
const E2ECase DUTY_CYCLE_REFUSALS[] = {
    {.name = "unknown-priority-class",
     .args = {"/D:1,2,SLOW"},
     .out = contains("Illegal priority class: SLOW\n"),
     .status = 3},
    {.name = "unknown-thread-priority",
     .args = {"/D:1,2,,HIGHES"},
     .out = contains("Illegal priority class: HIGHES\n"),
     .status = 3},
    {.name = "run-time-out-of-range",
     .args = {"/D:99999999999,1"},
     .out = contains("Expected /D:run,sleep: 99999999999,1\n"),
     .status = 3},
    {.name = "run-time-missing",
     .args = {"/D:,5"},
     .out = contains("Expected /D:run,sleep: ,5\n"),
     .status = 3},
    {.name = "sleep-time-missing",
     .args = {"/D:5"},
     .out = contains("Illegal debug type: 5\n"),
     .status = 3},
};
INSTANTIATE_TEST_SUITE_P(DutyCycle, E2ETable, ::testing::ValuesIn(DUTY_CYCLE_REFUSALS), case_name);

// The first processor's speed in /proc/cpuinfo, rounded; 0 when it gives none.
uint64_t cpuinfo_megahertz() {
  std::ifstream file("/proc/cpuinfo");
  std::string line;
  // An empty line ends the first processor's block, so later processors are not looked at. A file
  // that cannot be opened ends the loop at once and gives 0.
  while (std::getline(file, line) && !line.empty()) {
    if (line.rfind("cpu MHz", 0) != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos || line.find("dynamic") != std::string::npos) return 0;
    // Adding 0.5 before the cast rounds to the nearest whole number: 2399.998 becomes 2400, where
    // the cast alone would give 2399.
    return static_cast<uint64_t>(std::stod(line.substr(colon + 1)) + 0.5);
  }
  return 0;
}

std::string grouped(uint64_t value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 2400000000 has ten,
    // so commas precede indexes 1, 4 and 7, giving 2,400,000,000. The test of `i` keeps a
    // six-digit number from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// /Y takes the time stamp counter at the processor speed of the registry, which comes from
// /proc/cpuinfo; without a speed (or a counter) the performance counter.
TEST(Statistics, FirstAvailableClockIsTheTimeStampCounterAtTheProcessorSpeed) {
  Fixture fx;
  fx.file("a.txt", "x");
  E2E_CHECK_FIXTURE(fx);
  RunResult r = fx.run({"/B", "/Y"});
  ASSERT_EQ(r.status, 0) << r;
  uint64_t megahertz = cpuinfo_megahertz();
#if defined(__x86_64__) || defined(__i386__)
  // A speed of 0 means none was found, and the performance counter is then expected even on these
  // processors.
  bool counter = megahertz != 0;
#else
  bool counter = false;
#endif
  std::string expected = counter ? "Time stamp frequency:   " : "Performance frequency:  ";
  std::string hertz = grouped(counter ? megahertz * 1000000 : 1000000000) + "hz";
  // The unit lies outside the 15 columns, so its two characters are taken off before padding:
  // 1,000,000,000 is 13 long and gets 2 spaces.
  expected += std::string(15 - (hertz.size() - 2), ' ') + hertz;
  // The line breaks on both sides make this a whole-line match.
  EXPECT_NE(r.out.find("\n" + expected + "\n"), std::string::npos) << r;
}

// A run held for a minute by its duty cycle ends at once on Ctrl-C, part way through.
TEST(DutyCycle, HeldRunEndsOnInterrupt) {
  Fixture fx;
  for (int i = 0; i < 3000; ++i) fx.file("f" + std::to_string(i) + ".txt", "");
  E2E_CHECK_FIXTURE(fx);
  // One millisecond of work is followed by a minute of sleep. Unsorted output lets rows appear
  // before the whole folder is gathered, and \x03 is the character that Ctrl-C types, sent once a
  // folder row shows that the listing has begun.
  PtyRun r = fx.run_pty({"/O:U", "/D:1,60000"}, 24, 100, {{"<DIR>", "\x03", 300}});
  ASSERT_FALSE(r.timed_out) << r;
  // Both endings are accepted: death by the signal itself, or an exit of the program's own with
  // status 3.
  EXPECT_TRUE(r.signal == SIGINT || r.status == 3) << r;
  // The closing summary must be absent, which shows that the run was cut short and did not simply
  // finish.
  EXPECT_EQ(terminal_text(r.out).find("bytes free"), std::string::npos) << r;
}

// The duty cycle slows the listing but never changes it.
TEST(DutyCycle, ListingIsTheSameWithShortCycles) {
  Fixture fx;
  for (int i = 0; i < 500; ++i) fx.file("sub/f" + std::to_string(i) + ".txt", "");
  E2E_CHECK_FIXTURE(fx);
  RunResult plain = fx.run({"/S", "/B"});
  RunResult cycled = fx.run({"/S", "/B", "/D:1,1"});
  ASSERT_EQ(cycled.status, 0) << cycled;
  EXPECT_TEXT_EQ(plain.out, cycled.out);
}

// A raise of priority that an ordinary user may not make is refused with the system's text. Run
// as the unprivileged account 65534 when root.
TEST(DutyCycle, RaisingPriorityAsAnOrdinaryUserIsAccessDenied) {
  rlimit limit;
  // The limit allows nice values down to 20 minus its value, so 21 permits -1, a real raise, and
  // no refusal could be expected.
  if (getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur >= 21)
    E2E_SKIP("this user may raise priorities (RLIMIT_NICE)");
  Fixture fx;
  E2E_CHECK_FIXTURE(fx);
  RunOptions as_user;
  // Root may raise priorities whatever the limit says, so the refusal only shows under another
  // account.
  if (geteuid() == 0) as_user.run_as_uid = 65534;
  // The empty third field in the last case leaves the priority class alone, so that the thread
  // priority is what gets refused.
  const std::pair<const char*, const char*> CASES[] = {
      {"/D:0,0,HIGH", "Error setting priority class: Access is denied. (Code 00000005)\n"},
      {"/D:0,0,REALTIME", "Error setting priority class: Access is denied. (Code 00000005)\n"},
      {"/D:0,0,,HIGHEST",
       "Error setting main thread priority: Access is denied. (Code 00000005)\n"},
  };
  for (const auto& [option, message] : CASES) {
    RunResult r = fx.run({option}, as_user);
    if (!r.error.empty()) E2E_SKIP("cannot run as the unprivileged account: " + r.error);
    EXPECT_EQ(r.status, 3) << r;
    EXPECT_NE(r.out.find(message), std::string::npos) << r;
  }
  // Lowering is open to everyone.
  RunResult lowered = fx.run({"/B", "/D:0,0,IDLE,LOWEST"}, as_user);
  EXPECT_EQ(lowered.status, 0) << lowered;
}

}  // namespace
}  // namespace e2e
