/*
 * Covers the choice of what the exit code reports, the table that maps system error codes to
 * levels, and the debug and hidden-error switches that share their prefixes. Most rows go through
 * the shared table checks. The code table is flattened to text by pairs(), so that order and
 * content can be compared in one step. It grows with successive words and has a fixed capacity,
 * which the last test fills up and then exceeds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/settings.h"
#include "control/error_level.h"
#include "option_test_support.h"

namespace {

using option_test::OptionTest;

#define FIELD(expr) []() -> int64_t { return static_cast<int64_t>(g_settings.expr); }

using ErrorOptions = OptionTest;

// Scaled units are numbered in blocks of eight, following K, M, G, T, P, E, Z, Y: upper case from
// 5, lower case from 13, and the forms ending in C from 24 and 32. GB is third, so 5 + 2 = 7; eb
// is sixth, so 13 + 5 = 18. Case therefore matters for these units, though not for the single
// letters tested. Numbers beyond the int range are clamped to its ends.
TEST_F(ErrorOptions, ErrorLevelKinds) {
  check_fields({
      {{"/E:E"}, FIELD(errorlevel_kind), LEVEL_DEFAULT},
      {{"/E:F", "/E:e"}, FIELD(errorlevel_kind), LEVEL_DEFAULT},
      {{"/E:d"}, FIELD(errorlevel_kind), LEVEL_FOLDERS},
      {{"/E:F"}, FIELD(errorlevel_kind), LEVEL_FILES},
      {{"/EF"}, FIELD(errorlevel_kind), LEVEL_FILES},
      {{"/E:n"}, FIELD(errorlevel_kind), LEVEL_ENTRIES},
      {{"/E:B"}, FIELD(errorlevel_kind), LEVEL_BYTES},
      {{"/E:KB"}, FIELD(errorlevel_kind), 5},
      {{"/E:GB"}, FIELD(errorlevel_kind), 7},
      {{"/E:YB"}, FIELD(errorlevel_kind), 12},
      {{"/E:kb"}, FIELD(errorlevel_kind), 13},
      {{"/E:eb"}, FIELD(errorlevel_kind), 18},
      {{"/E:yb"}, FIELD(errorlevel_kind), 20},
      {{"/E:fc"}, FIELD(errorlevel_kind), 21},
      {{"/E:Sc"}, FIELD(errorlevel_kind), 22},
      {{"/E:BC"}, FIELD(errorlevel_kind), 23},
      {{"/E:bc"}, FIELD(errorlevel_kind), 23},
      {{"/E:KBC"}, FIELD(errorlevel_kind), 24},
      {{"/E:YBC"}, FIELD(errorlevel_kind), 31},
      {{"/E:kbc"}, FIELD(errorlevel_kind), 32},
      {{"/E:ybc"}, FIELD(errorlevel_kind), 39},
      {{"/E:v"}, FIELD(errorlevel_kind), LEVEL_VERSION},
      {{"/E:P"}, FIELD(errorlevel_kind), LEVEL_PROCESS},
      {{"/E:7"}, FIELD(errorlevel_kind), LEVEL_NUMBER},
      {{"/E:7"}, FIELD(errorlevel_value), 7},
      {{"/E:-1"}, FIELD(errorlevel_value), -1},
      {{"/E:+12"}, FIELD(errorlevel_value), 12},
      {{"/E:99999999999"}, FIELD(errorlevel_value), 2147483647},
      {{"/E:-2147483648"}, FIELD(errorlevel_value), -2147483647 - 1},
      {{"/E:-99999999999"}, FIELD(errorlevel_value), -2147483647 - 1},
      // /E without a value stays the upper-case switch.
      {{"/E"}, FIELD(name_case), 1},
      {{"/E"}, FIELD(errorlevel_kind), LEVEL_DEFAULT},
      {{"/E:F"}, FIELD(name_case), 0},
  });
}

// A scaled unit must be wholly upper or wholly lower case, because the case selects the block; a
// mixture such as "Kb" belongs to neither.
TEST_F(ErrorOptions, RefusedErrorLevels) {
  check_refusals({
      {{"/E:Kb"}, "Illegal argument: /E:Kb\n"},
      {{"/E:kB"}, "Illegal argument: /E:kB\n"},
      {{"/E:KBc"}, "Illegal argument: /E:KBc\n"},
      {{"/E:XB"}, "Illegal argument: /E:XB\n"},
      {{"/E:"}, "Illegal argument: /E:\n"},
      {{"/E:-"}, "Illegal argument: /E:-\n"},
      {{"/E:7x"}, "Illegal argument: /E:7x\n"},
      {{"/E:FF"}, "Illegal argument: /E:FF\n"},
  });
}

// The pairs of errorlevel_codes as "code:level" words, in order.
std::string pairs() {
  std::string out;
  for (int i = 0; i < g_settings.errorlevel_code_count; ++i) {
    const ErrorLevelCode& p = g_settings.errorlevel_codes[i];
    // Code comes first here, the reverse of the option's own order, and the blank is added only
    // between pairs.
    out += (out.empty() ? "" : " ") + std::to_string(p.code) + ":" + std::to_string(p.level);
  }
  return out;
}

// The level is decimal but the codes are hexadecimal: "35" is stored as 53 and "7b" as 123. A bare
// "/D:!" adds code 0 with level -1, an empty code list adds nothing, and one trailing comma is
// accepted. Oversized values stop at the largest code or level, so nine F digits give 4294967295.
TEST_F(ErrorOptions, LevelCodePairs) {
  struct Case {
    std::vector<std::string> words;
    std::string pairs;
  };
  const Case cases[] = {
      {{"/D:!"}, "0:-1"},
      {{"/D:!2=5,35"}, "5:2 53:2"},
      {{"/D:!2="}, ""},
      {{"/D:!2=5,"}, "5:2"},
      {{"/D:!-3=7b"}, "123:-3"},
      {{"/D:!7=5", "/D:!", "/D!1=FFFFFFFFF"}, "5:7 0:-1 4294967295:1"},
      {{"/D:!99999999999=2"}, "2:2147483647"},
  };
  for (const Case& c : cases) {
    // Needed because dispatched pairs are appended; without it a row would also see those of the
    // rows before.
    g_settings = Settings();
    option_test::dispatch(c.words);
    EXPECT_EQ(pairs(), c.pairs) << ::testing::PrintToString(c.words);
  }
}

TEST_F(ErrorOptions, OtherDebugFormsStillWork) {
  check_fields({
      {{"/D:C"}, FIELD(echo_arguments), 1},
      {{"/D:!", "/D:CA"}, FIELD(orderly_fatal_exit), 1},
      {{"/D"}, FIELD(color_disabled), 1},
      {{"/!"}, FIELD(show_hidden_errors), 1},
      {{"/!", "/!"}, FIELD(show_hidden_errors), 0},
      {{"/!x"}, FIELD(show_hidden_errors), 1},
      {{"/!:on", "/!"}, FIELD(show_hidden_errors), 0},
  });
}

// The message shows the text from where parsing stopped, so "2=5;6" reports ";6". With no equals
// sign the level itself is shown again.
TEST_F(ErrorOptions, RefusedLevelCodes) {
  check_refusals({
      {{"/D:!x"}, "/D:!level,code[,code...] expected: x\n"},
      {{"/D:!=5"}, "/D:!level,code[,code...] expected: =5\n"},
      {{"/D:!2"}, "/D:!level,code[,code...] expected: 2\n"},
      {{"/D:!2=5;6"}, "/D:!level,code[,code...] expected: ;6\n"},
      {{"/D:!2=5,,6"}, "/D:!level,code[,code...] expected: ,6\n"},
      {{"/D:!2=x"}, "/D:!level,code[,code...] expected: x\n"},
  });
}

TEST_F(ErrorOptions, FullCodeTableEndsTheRun) {
  // Parentheses select the constructor that makes that many copies, and since a bare "/D:!" adds
  // one pair, the table ends up exactly full.
  std::vector<std::string> words(MAX_ERRORLEVEL_CODES, "/D:!");
  option_test::dispatch(words);
  EXPECT_EQ(g_settings.errorlevel_code_count, MAX_ERRORLEVEL_CODES);
  EXPECT_EXIT(option_test::dispatch({"/D:!1=2"}), ::testing::ExitedWithCode(3),
              "Can't parse /D:! because of memory allocation error. Try removing /D:!\n");
}

}  // namespace
