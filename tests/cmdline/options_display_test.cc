/*
 * Runs the switches that shape names, paths, headers and summaries through the dispatcher and
 * compares single fields of the global settings. Rows with a repeated word show which switches
 * toggle, which cycle and which simply set a value. Switches that share a field are also combined,
 * to show which one wins. The refusal table covers trailing text, unknown letters and numbers out
 * of range.
 */
#include <gtest/gtest.h>

#include "cmdline/settings.h"
#include "option_test_support.h"

namespace {

using option_test::FieldCase;
using option_test::OptionTest;

#define FIELD(expr) []() -> int64_t { return static_cast<int64_t>(g_settings.expr); }

using DisplayOptions = OptionTest;

// The path letter picks path_display and what follows it sets the limit: a number is stored as is,
// "*" as -2, "**" as -1, and a closing "-" selects compression from the left. Without a number, F
// resets the limit to 0 but L uses 1. /E and /L share name_case, so repeating one clears it while
// the other replaces it. /H alternates between 1 and 2 and doesn't return to 0. A bare /Z
// truncates at 12, but "/Z:20" sets a limit with truncate_names left at 0.
TEST_F(DisplayOptions, NameAndPathSwitches) {
  check_fields({
      {{"/B"}, FIELD(bare), 1},
      {{"/B", "/b"}, FIELD(bare), 0},
      {{"/F"}, FIELD(path_display), 3},
      {{"/F"}, FIELD(show_junction_targets), 0},
      {{"/F:N"}, FIELD(path_display), 1},
      {{"/F:g"}, FIELD(path_display), 2},
      {{"/FF"}, FIELD(path_display), 4},
      {{"/F:F"}, FIELD(path_display_limit), 0},
      {{"/F:F10"}, FIELD(path_display_limit), 10},
      {{"/F:L3", "/F:F"}, FIELD(path_display_limit), 0},
      {{"/F:F5"}, FIELD(path_display_limit), 5},
      {{"/F:F*"}, FIELD(path_display_limit), -2},
      {{"/F:G**"}, FIELD(path_display_limit), -1},
      {{"/F:F40-"}, FIELD(path_compress_left), 1},
      {{"/F:F40"}, FIELD(path_compress_left), 0},
      {{"/F:L"}, FIELD(path_display), 5},
      {{"/F:L"}, FIELD(path_display_limit), 1},
      {{"/F:l2-"}, FIELD(path_display_limit), 2},
      {{"/F:L2-"}, FIELD(path_compress_left), 1},
      {{"/."}, FIELD(show_junction_targets), 0},
      {{"/.", "/."}, FIELD(show_junction_targets), 1},
      {{"/.", "/.", "/."}, FIELD(show_junction_targets), 0},
      {{"/E"}, FIELD(name_case), 1},
      {{"/E", "/e"}, FIELD(name_case), 0},
      {{"/L"}, FIELD(name_case), 2},
      {{"/E", "/L"}, FIELD(name_case), 2},
      {{"/L", "/L"}, FIELD(name_case), 0},
      {{"/J"}, FIELD(justify_names), 1},
      {{"/Q"}, FIELD(show_owner), 1},
      {{"/Q", "/Q"}, FIELD(show_owner), 0},
      {{"/Q:A"}, FIELD(quote_names), 1},
      {{"/Qs"}, FIELD(quote_names), 2},
      {{"/Q:A", "/Q:N"}, FIELD(quote_names), 0},
      {{"/H"}, FIELD(hide_dot_entries), 1},
      {{"/H", "/H"}, FIELD(hide_dot_entries), 2},
      {{"/H", "/H", "/H"}, FIELD(hide_dot_entries), 1},
      {{"/U"}, FIELD(summary_only), 1},
      {{"/X"}, FIELD(show_short_names), 1},
      {{"/I"}, FIELD(show_unique_id), 1},
      {{"/N"}, FIELD(show_hex_names), 1},
      {{"/N", "/n"}, FIELD(show_hex_names), 0},
      {{"/#"}, FIELD(show_name_length), 1},
      {{"/#x"}, FIELD(show_name_length), 1},
      {{"/@"}, FIELD(show_links), 1},
      {{"/@", "/@"}, FIELD(show_links), 0},
      {{"/="}, FIELD(show_latest), 1},
      {{"/\\:#"}, FIELD(show_folder_counts), 1},
      {{"/\\:s"}, FIELD(show_folder_sizes), 1},
      {{"/\\"}, FIELD(enter_named_folders), 0},
      {{"/Z"}, FIELD(truncate_names), 1},
      {{"/Z"}, FIELD(name_limit), 12},
      {{"/Z", "/Z"}, FIELD(name_limit), -1},
      {{"/Z:20"}, FIELD(name_limit), 20},
      {{"/Z:20"}, FIELD(truncate_names), 0},
  });
}

// "/:-G" turns the streams on and flips their grouping at the same time, so giving it twice
// restores group_streams to 1. For fragments, a bare "/_" clears whatever is set, including the 1
// from "/_:P".
TEST_F(DisplayOptions, ColumnSwitches) {
  check_fields({
      {{"/:"}, FIELD(show_streams), 1},
      {{"/:", "/:"}, FIELD(show_streams), 0},
      {{"/:-G"}, FIELD(show_streams), 1},
      {{"/:-G"}, FIELD(group_streams), 0},
      {{"/:-g", "/:-G"}, FIELD(group_streams), 1},
      {{"/_"}, FIELD(fragment_display), 2},
      {{"/_", "/_"}, FIELD(fragment_display), 0},
      {{"/_:P"}, FIELD(fragment_display), 1},
      {{"/_:P", "/_"}, FIELD(fragment_display), 0},
      {{"/_n"}, FIELD(fragment_display), 2},
  });
}

// /K carries two meanings. Alone or with A it moves header_mode, where a second "A" form drops 3
// back to 1; with a colon and a number, or a colon alone, it sets cluster_size as /G does. /M and
// the N words write the same summary and header fields, so the last one given decides, as "/M"
// followed by "/NS" ends at 4.
TEST_F(DisplayOptions, HeaderAndSummary) {
  check_fields({
      {{"/K"}, FIELD(header_mode), 1},
      {{"/K", "/K"}, FIELD(header_mode), 2},
      {{"/NH"}, FIELD(header_mode), 1},
      {{"/nh", "/NV"}, FIELD(header_mode), 2},
      {{"/K:A"}, FIELD(header_mode), 3},
      {{"/K:a", "/KA"}, FIELD(header_mode), 1},
      {{"/K:4096"}, FIELD(cluster_size), 4096},
      {{"/K:?512"}, FIELD(cluster_size), -512},
      {{"/K:"}, FIELD(cluster_size), -1},
      {{"/M"}, FIELD(summary_mode), 1},
      {{"/M", "/NS"}, FIELD(summary_mode), 4},
      {{"/M:N"}, FIELD(summary_mode), 1},
      {{"/M:l"}, FIELD(summary_mode), 2},
      {{"/M1"}, FIELD(summary_mode), 3},
      {{"/M:A"}, FIELD(summary_mode), 4},
      {{"/M:T"}, FIELD(summary_totals), 1},
      {{"/M:t", "/M:T"}, FIELD(summary_totals), 0},
      {{"/NF"}, FIELD(show_bytes_free), 0},
      {{"/nf", "/NF"}, FIELD(show_bytes_free), 1},
      {{"/NE"}, FIELD(report_no_match), 0},
      {{"/NB"}, FIELD(report_bad_base), 0},
  });
}

// The N words are whole texts: with anything after them they are exclusion patterns.
TEST_F(DisplayOptions, NWordsAreWholeTexts) {
  option_test::dispatch({"/NHx"});
  // An unchanged header_mode shows that the "/NH" at the front of the word had no effect before
  // the whole was taken as a pattern.
  EXPECT_EQ(g_settings.header_mode, 0);
  ASSERT_NE(g_settings.exclusion_list.head, nullptr);
}

// The limits are tested from just outside: F refuses 4 where the table above accepts 5, and zero
// is refused for /Z and /K. The text "/F:N" in the number message is fixed wording, with the word
// actually given shown after the colon.
TEST_F(DisplayOptions, Refusals) {
  check_refusals({
      {{"/F:X"}, "Illegal path display type: /F:X\n"},
      {{"/F:"}, "Illegal path display type: /F:\n"},
      {{"/F:N2"}, "Illegal path display type: /F:N2\n"},
      {{"/F:L2x"}, "Expected /F:N to have a number: /F:L2x\n"},
      {{"/F:F4"}, "Max path must be a number 5 or more: /F:F4\n"},
      {{"/F:G0"}, "Max path must be a number 5 or more: /F:G0\n"},
      {{"/F:F*x"}, "Max path must be a number 5 or more: /F:F*x\n"},
      {{"/:x"}, "Expected /:-G: /:x\n"},
      {{"/_:Q"}, "Illegal Allocated Fragment type: /_:Q\n"},
      {{"/M:Q"}, "Illegal summary: /M:Q\n"},
      {{"/M:"}, "Illegal summary: /M:\n"},
      {{"/Z:0"}, "Illegal argument: /Z:0\n"},
      {{"/Z:9x"}, "Illegal argument: /Z:9x\n"},
      {{"/K:0"}, "Illegal argument: /K:0\n"},
      {{"/K:x"}, "Illegal argument: /K:x\n"},
      {{"/U:x"}, "Illegal argument: /U:x\n"},
      {{"/X1"}, "Illegal argument: /X1\n"},
      {{"/I:x"}, "Illegal argument: /I:x\n"},
      {{"/Jx"}, "Illegal argument: /Jx\n"},
      {{"/H:x"}, "Illegal argument: /H:x\n"},
      {{"/L:x"}, "Illegal argument: /L:x\n"},
      {{"/@:x"}, "Illegal argument: /@:x\n"},
      {{"/Q:X"}, "Illegal argument: /Q:X\n"},
      {{"/\\:x"}, "Illegal argument: /\\:x\n"},
  });
}

}  // namespace
