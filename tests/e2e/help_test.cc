// The help switches: brief, full, customized and per-switch help, the customization kept in the
// user's store, and the ways a broken store or a bad word end the run.

#include <filesystem>
#include <sstream>
#include <thread>

#include "harness.h"

namespace e2e {
namespace {

// The output after the banner (four lines: name, two stamps, an empty line).
std::string after_banner(const std::string& out) {
  size_t at = 0;
  for (int i = 0; i < 4 && at != std::string::npos; ++i) {
    at = out.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? "" : out.substr(at);
}

// The lines that begin with "/": the option lines of printed help.
std::vector<std::string> option_lines(const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& line : lines(text))
    if (!line.empty() && line[0] == '/') found.push_back(line);
  return found;
}

// The switch keys printed by the customization state, each with its sign.
std::vector<std::string> state_words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;)
    if (word[0] == '+' || word[0] == '-') words.push_back(word);
  return words;
}

const E2ECase HELP_CASES[] = {
    {.name = "brief-help-ends-the-run",
     .tree = {file_node("a.txt", "")},
     .args = {"/?"},
     .out = matches("MolQuen rev 6\\.40\n[^\n]*\n[^\n]*\n\nMOLQUEN \\[arguments\\][\\s\\S]*"
                    "/V:V +Show the file version of every program file\\.\n"),
     .status = 3},
    {.name = "full-help-lists-every-switch-within-80-columns",
     .tree = {file_node("a.txt", "")},
     .args = {"/??"},
     .status = 3,
     .check =
         [](const RunResult& r, Fixture&) {
           std::string help = after_banner(r.out);
           EXPECT_EQ(help.rfind("MOLQUEN [args] [drive:][path]", 0), 0u) << r;
           EXPECT_EQ(option_lines(help).size(), 123u) << r;
           EXPECT_EQ(r.out.find("a.txt"), std::string::npos) << "nothing is listed";
           for (const std::string& line : lines(help)) {
             EXPECT_LT(line.size(), 80u) << line;
             if (!line.empty() && line[0] == ' ' && line.size() > 13 && line[12] != ' ') {
               EXPECT_EQ(line.find_first_not_of(' '), 12u) << line;
             }
           }
           EXPECT_EQ(option_lines(help).back().rfind("/Z[:n]", 0), 0u);
         }},
    {.name = "customized-help-without-a-store-shows-everything",
     .args = {"/??-"},
     .status = 3,
     .check =
         [](const RunResult& r, Fixture&) {
           std::string help = after_banner(r.out);
           EXPECT_EQ(help.rfind("Customized help configuration:\nMOLQUEN [args]", 0), 0u) << r;
           EXPECT_EQ(option_lines(help).size(), 123u) << r;
         }},
    {.name = "switch-help-matches-the-whole-key",
     .args = {"/???", "/S"},
     .out = matches("MolQuen[^\n]*\n[^\n]*\n[^\n]*\n\n"
                    "/S +Toggle listing the subfolders too, at every level\\.\n")},
    {.name = "switch-help-of-a-key-with-a-value",
     .args = {"/???", "/s:N"},
     .out = matches("[\\s\\S]*\n\n/S:n +List the subfolders to n levels\\.\n")},
    {.name = "switch-help-for-a-format-is-not-grouped",
     .args = {"/???", "/("},
     .check =
         [](const RunResult& r, Fixture&) {
           std::string help = after_banner(r.out);
           EXPECT_EQ(help.rfind("/(format)   Output format:", 0), 0u) << r;
           EXPECT_NE(help.find("format       P path"), std::string::npos) << r;
           EXPECT_EQ(option_lines(help).size(), 1u) << r;
         }},
    {.name = "pattern-help-prints-each-match-with-its-entry",
     .args = {"/???", "*regular expression*"},
     .check =
         [](const RunResult& r, Fixture&) {
           std::string help = after_banner(r.out);
           // /R:?def matches only on its continuation line: its option line comes first.
           EXPECT_NE(help.find("/R:?def     Add colour definitions"), std::string::npos) << r;
           EXPECT_NE(help.find("            .WIN, .GREP or .DEF"), std::string::npos) << r;
           EXPECT_NE(help.find("/R          Patterns are regular"), std::string::npos) << r;
           EXPECT_EQ(help.find("/S "), std::string::npos) << r;
         }},
    {.name = "options-before-switch-help-apply-and-nothing-is-listed",
     .tree = {file_node("a.txt", "")},
     .args = {"/S", "/???", "/T", "plain"},
     .out = matches("[\\s\\S]*\n\n/T +Toggle a column with the attribute letters[^\n]*\n")},
    {.name = "unknown-help-type",
     .args = {"/?x"},
     .out = contains("\n\nInvalid help type: x\n"),
     .status = 3},
    {.name = "customization-word-without-sign",
     .args = {"/??=", "x"},
     .out = contains("Illegal customized help setting: x. Use /??= to see options\n"),
     .status = 3},
    {.name = "customization-of-an-unknown-switch",
     .args = {"/??=", "-/nosuch"},
     .out = contains("Illegal customized help setting: -/nosuch. Use /??= to see options\n"),
     .status = 3,
     .check =
         [](const RunResult&, Fixture& fx) {
           EXPECT_FALSE(std::filesystem::exists(fx.home() + "/.config/molquen/registry"));
         }},
    {.name = "customization-word-of-ten-thousand-characters",
     .args = {"/??=", "-" + std::string(10000, 'a')},
     .out = contains("Illegal customized help setting: -aaaa"),
     .status = 3,
     .check =
         [](const RunResult&, Fixture& fx) {
           EXPECT_FALSE(std::filesystem::exists(fx.home() + "/.config/molquen/registry"));
         }},
    {.name = "customization-state-in-a-wide-layout",
     .args = {"/W", "/??="},
     .status = 3,
     .check =
         [](const RunResult& r, Fixture&) {
           std::string state = after_banner(r.out);
           EXPECT_EQ(state.rfind("+/? +/?? +/??- +/??? +/??= +/. ", 0), 0u) << r;
           EXPECT_EQ(state.find('\n'), std::string::npos) << r;
         }},
};
INSTANTIATE_TEST_SUITE_P(Help, E2ETable, ::testing::ValuesIn(HELP_CASES), case_name);

TEST(HelpCustomization, HiddenSwitchesStayHiddenUntilShownAgain) {
  Fixture fx;
  E2E_CHECK_FIXTURE(fx);
  RunResult r = fx.run({"/??=", "-/S:n", "-/O:"});
  ASSERT_EQ(r.status, 0) << r;
  r = fx.run({"/??-"});
  ASSERT_EQ(r.status, 3) << r;
  EXPECT_EQ(option_lines(r.out).size(), 121u) << r;
  EXPECT_EQ(r.out.find("/S:n  "), std::string::npos) << r;
  EXPECT_EQ(r.out.find("/O:order"), std::string::npos) << r;
  EXPECT_EQ(r.out.find("order        G folders first"), std::string::npos) << "continuation";
  EXPECT_NE(r.out.find("/S:+n"), std::string::npos) << r;

  // Both lines whose key is /\: go with one word.
  ASSERT_EQ(fx.run({"/??=", "-/\\:"}).status, 0);
  r = fx.run({"/??="});
  ASSERT_EQ(r.status, 3) << r;
  std::vector<std::string> words = state_words(after_banner(r.out));
  ASSERT_EQ(words.size(), 123u) << r;
  std::vector<std::string> hidden;
  for (const std::string& word : words)
    if (word[0] == '-') hidden.push_back(word);
  EXPECT_EQ(hidden, (std::vector<std::string>{"-/\\:", "-/\\:", "-/O:", "-/S:n"}));

  // A key typed in another case shows the switch again; "+" alone forgets everything.
  ASSERT_EQ(fx.run({"/??=", "+/s:N"}).status, 0);
  EXPECT_EQ(state_words(fx.run({"/??="}).out).size(), 123u);
  EXPECT_NE(fx.run({"/??="}).out.find("+/S:n\n"), std::string::npos);
  ASSERT_EQ(fx.run({"/??=", "-"}).status, 0);
  EXPECT_EQ(option_lines(after_banner(fx.run({"/??-"}).out)).size(), 0u);
  ASSERT_EQ(fx.run({"/??=", "+"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(fx.home() + "/.config/molquen/registry"));
  EXPECT_EQ(option_lines(fx.run({"/??-"}).out).size(), 123u);
}

TEST(HelpCustomization, TheStoreFollowsXdgConfigHome) {
  Fixture fx;
  E2E_CHECK_FIXTURE(fx);
  RunOptions opts{.env = {{"XDG_CONFIG_HOME", fx.path("config")}}};
  ASSERT_EQ(fx.run({"/??=", "-/?"}, opts).status, 0);
  EXPECT_TRUE(std::filesystem::is_directory(fx.path("config/molquen/registry")));
  EXPECT_FALSE(std::filesystem::exists(fx.home() + "/.config"));
  EXPECT_NE(fx.run({"/??="}, opts).out.find("-/?\n"), std::string::npos);
  EXPECT_EQ(fx.run({"/??="}).out.find("-/?\n"), std::string::npos);
}

TEST(HelpCustomization, ABrokenStoreEndsWithTheSystemMessage) {
  Fixture fx;
  fx.file("config/molquen", "not a folder");
  E2E_CHECK_FIXTURE(fx);
  RunOptions opts{.env = {{"XDG_CONFIG_HOME", fx.path("config")}}};
  RunResult r = fx.run({"/??-"}, opts);
  EXPECT_EQ(r.status, 3) << r;
  EXPECT_EQ(option_lines(r.out).size(), 123u) << r;
  r = fx.run({"/??=", "-/S"}, opts);
  EXPECT_EQ(r.status, 3) << r;
  EXPECT_NE(r.out.find("This system does not support /??=\n"
                       "The system cannot find the path specified. (Code 00000003)\n"),
            std::string::npos)
      << r;
  // "+" finds no key there and leaves the file alone.
  EXPECT_EQ(fx.run({"/??=", "+"}, opts).status, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(fx.path("config/molquen")));
}

TEST(HelpCustomization, ForeignEntriesInTheStoreAreNotKeysAndLinksLeadNowhere) {
  Fixture fx;
  fx.dir("outside");
  fx.file("config/molquen/registry/junk", "");
  fx.dir("config/molquen/registry/%2FS");  // a subkey "/S" made by hand
  fx.dir("config/molquen/registry/..%2FS");
  fx.symlink(fx.path("outside"), "config/molquen/registry/%2FT");
  E2E_CHECK_FIXTURE(fx);
  RunOptions opts{.env = {{"XDG_CONFIG_HOME", fx.path("config")}}};
  RunResult r = fx.run({"/??="}, opts);
  EXPECT_NE(r.out.find("-/S\n"), std::string::npos) << r;
  EXPECT_NE(r.out.find("+/T\n"), std::string::npos) << r;
  r = fx.run({"/??=", "-/T"}, opts);
  EXPECT_EQ(r.status, 3) << r;
  EXPECT_NE(r.out.find("I can not customize help for /T\nThe file exists. (Code 00000050)\n"),
            std::string::npos)
      << r;
  EXPECT_TRUE(std::filesystem::is_empty(fx.path("outside")));
  ASSERT_EQ(fx.run({"/??=", "+"}, opts).status, 0);
  EXPECT_TRUE(std::filesystem::exists(fx.path("outside")));
  EXPECT_FALSE(std::filesystem::exists(fx.path("config/molquen/registry")));
}

TEST(HelpCustomization, RunsThatChangeItAtOnceLeaveAConsistentStore) {
  Fixture fx;
  E2E_CHECK_FIXTURE(fx);
  RunOptions opts{.env = {{"HOME", fx.home()}, {"XDG_CONFIG_HOME", fx.path("config")}}};
  const std::vector<std::string> first = {"/??=", "-/A", "-/B", "-/C", "-/D"};
  const std::vector<std::string> second = {"/??=", "-/S", "-/T", "-/V", "-/W"};
  std::vector<std::string> faults[3];
  auto repeat = [&](const std::vector<std::string>& args, std::vector<std::string>* found) {
    for (int round = 0; round < 15; ++round) {
      RunResult r = run_program(molquen_binary(), args, opts);
      // A run may only find the key deleted under it by the run that shows everything.
      bool deleted = r.out.find("marked for deletion") != std::string::npos;
      if (r.status != 0 && !(r.status == 3 && deleted)) found->push_back(r.out + r.err);
    }
  };
  std::thread a(repeat, first, &faults[0]), b(repeat, second, &faults[1]),
      c(repeat, std::vector<std::string>{"/??=", "+"}, &faults[2]);
  a.join();
  b.join();
  c.join();
  for (const auto& list : faults)
    for (const std::string& fault : list) ADD_FAILURE() << fault;
  ASSERT_EQ(run_program(molquen_binary(), first, opts).status, 0);
  ASSERT_EQ(run_program(molquen_binary(), second, opts).status, 0);
  std::vector<std::string> hidden;
  for (const std::string& word : state_words(run_program(molquen_binary(), {"/??="}, opts).out))
    if (word[0] == '-') hidden.push_back(word);
  EXPECT_EQ(hidden,
            (std::vector<std::string>{"-/A", "-/B", "-/C", "-/D", "-/S", "-/T", "-/V", "-/W"}));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fx.path("config"))) {
    std::string leaf = entry.path().filename().string();
    EXPECT_TRUE(leaf[0] != '.' || leaf == ".values") << "left behind: " << entry.path();
  }
}

TEST(HelpOnATerminal, LinesWrapAtTheTerminalWidth) {
  Fixture fx;
  E2E_CHECK_FIXTURE(fx);
  PtyRun r = fx.run_pty({"/???", "*"}, 50, 100, {});
  ASSERT_EQ(r.status, 0) << r;
  size_t widest = 0;
  for (const std::string& line : lines(terminal_text(r.out))) {
    widest = std::max(widest, line.size());
    if (line.size() > 13 && line[0] == ' ' && line[12] != ' ') {
      EXPECT_EQ(line.find_first_not_of(' '), 12u) << line;
    }
  }
  EXPECT_GT(widest, 80u);
  EXPECT_LT(widest, 100u);
}

}  // namespace
}  // namespace e2e
