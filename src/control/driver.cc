#include "control/driver.h"

#include <cstdio>
#include <cstring>

#include "cmdline/dispatcher.h"
#include "cmdline/exclusion_patterns.h"
#include "cmdline/help_system.h"
#include "cmdline/plain_arguments.h"
#include "cmdline/selection_implications.h"
#include "cmdline/settings.h"
#include "cmdline/shell_habits.h"
#include "cmdline/tokenizer.h"
#include "control/console_output.h"
#include "control/duty_cycle.h"
#include "control/error_level.h"
#include "control/failure.h"
#include "control/locale_setup.h"
#include "control/memory.h"
#include "control/run_clock.h"
#include "diag/statistics.h"
#include "discovery/junction_guard.h"
#include "discovery/walk.h"
#include "facts/checksum_reader.h"
#include "facts/content_ahead.h"
#include "match/assign_matchers.h"
#include "match/wildcard.h"
#include "output/color_console.h"
#include "output/color_table.h"
#include "output/listing_flush.h"
#include "output/listing_rows.h"
#include "output/output_validation.h"
#include "output/summary.h"
#include "output/volume_header.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "platform/time.h"
#include "sources/aliases.h"
#include "sources/ftp_search.h"
#include "sources/ftp_wait.h"
#include "sources/program_search.h"

namespace {

ArgumentVector g_arguments;
bool g_path_given = false;

void dispatch_pass(int pass) {
  bool given = apply_environment_arguments(pass);
  for (uint32_t i = 1; i < g_arguments.count; ++i) {
    if (pass == 2 && g_settings.echo_arguments)
      std::printf("argv[%u]=\"%s\"\n", i, masked_argument(g_arguments.items[i]));
    dispatch_argument(g_arguments.items[i], pass, &given);
  }
  if (pass > 0) g_path_given = given;
}

void start_up() {
  start_run_clock();
  init_output_streams();
  set_up_locale();
  set_usage_hint(path_hint);
  time_zone_information(&g_time_zone);
  g_arguments = split_command_line(command_line());
  dispatch_pass(0);
  query_console();
  if (g_settings.default_color == COLOR_UNSET)
    g_settings.default_color = g_output.console_available ? g_output.console.attributes : 0x07;
  install_interrupt_handler(on_interrupt);
  read_color_environment();
  g_settings.attribute_letters = counted_strdup("");
  g_settings.sort_order = const_cast<char*>(DEFAULT_SORT_ORDER);
  g_settings.time_fields = counted_strdup(DEFAULT_TIME_FIELDS);
  g_settings.default_name_matcher = wildcard_match;
  g_settings.default_color_matcher = wildcard_match;
  dispatch_pass(1);
  if (g_settings.trace) {
    ArgumentVector traced = split_command_line(command_line());
    release_argument_vector(&traced);
  }
}

// Without a path, /P: patterns search the current folder and /B: folders get "*".
void default_patterns_and_bases() {
  const char* all = g_settings.regex_mode ? ".*" : "*";
  if (g_settings.pattern_search_mode && !g_settings.search_list.head)
    append_pattern(&g_settings.search_list, all, 0);
  if (g_settings.search_list.head && !g_settings.base_folder_list.head) {
    if (g_settings.search_app_paths) return;
    append_pattern(&g_settings.base_folder_list, ".", 0);
  }
  if (!g_settings.search_list.head && g_settings.base_folder_list.head)
    append_pattern(&g_settings.search_list, all, 0);
}

// The exact local conversion needs a known time zone.
void check_time_zone() {
  if (g_settings.times_in_utc || !g_settings.exact_local_conversion) return;
  if (time_zone_information(&g_time_zone) == TIME_ZONE_ID_INVALID) {
    print_message("Current time zone can not be determined. Use /T:L-\n");
    fatal_exit();
  }
}

void checks_and_set_up() {
  check_time_zone();
  default_patterns_and_bases();
  assign_matchers();
  validate_regex_patterns();
  check_regular_arguments();
  validate_color_patterns();
  apply_selection_implications();
  set_up_clock();
  validate_output_settings();
  start_wait_window();
  if (!g_output.console_available && !g_output.redirected &&
      (g_settings.pause_each_screen || g_settings.wide_console_buffer))
    print_message("Can't get screen dimensions required for /P, /V or /W: %s\n",
                  format_system_error(g_output.console_error));
  set_up_delay_and_priorities();
}

void listing_phase() {
  if (g_settings.help_state == 1) return;
  start_content_ahead();
  dispatch_pass(2);
  // /??= without a customization word shows the customization state and ends the run.
  if (g_settings.help_state == 2) show_help_selection("");
  if (walk_base_folders()) g_path_given = true;
  scan_app_paths(&g_path_given);
  if (!g_path_given && g_settings.list_all_by_default && g_settings.help_state == 0) {
    walk_argument("*", nullptr, 0);
    g_path_given = true;
  }
  set_output_suppressed(false);
  print_volume_header();
  flush_listing();
  print_summary(g_path_given);
  print_statistics();
}

void release_patterns(PatternQueue* queue) {
  for (PatternList* node = queue->head; node;) {
    PatternList* next = node->next;
    counted_free(node->pattern);
    counted_free(node);
    node = next;
  }
  *queue = PatternQueue();
}

void release_ranges(RangeFilter** list) {
  for (RangeFilter* node = *list; node;) {
    RangeFilter* next = node->next;
    counted_free(node);
    node = next;
  }
  *list = nullptr;
}

}  // namespace

void global_cleanup() {
  release_ftp();
  release_argument_echo();
  release_aliases();
  counted_free(g_settings.time_fields);
  g_settings.time_fields = nullptr;
  counted_free(g_settings.version_types);
  g_settings.version_types = nullptr;
  if (g_settings.sort_order != DEFAULT_SORT_ORDER) counted_free(g_settings.sort_order);
  g_settings.sort_order = const_cast<char*>(DEFAULT_SORT_ORDER);
  stop_content_ahead();
  release_checksum_buffer();
  counted_free(g_settings.output_format);
  g_settings.output_format = nullptr;
  counted_free(g_settings.attribute_letters);
  g_settings.attribute_letters = nullptr;
  counted_free(g_settings.duplicate_key);
  g_settings.duplicate_key = nullptr;
  release_argument_vector(&g_arguments);
  release_color_table();
  release_listing_rows();
  release_patterns(&g_settings.exclusion_list);
  release_patterns(&g_settings.search_list);
  release_patterns(&g_settings.base_folder_list);
  release_patterns(&g_settings.line_list);
  release_search_roots();
  release_junction_guard();
  release_ranges(&g_settings.date_ranges);
  release_ranges(&g_settings.size_ranges);
  release_ranges(&g_settings.folder_count_ranges);
  release_locale();
}

void run_program() {
  start_up();
  checks_and_set_up();
  listing_phase();
  if (g_output.console_available) g_settings.default_color = g_output.console.attributes;
  reset_color();
  if (g_settings.echo_arguments) std::printf("Command line: %s\n", argument_echo());
  global_cleanup();
  int status = compute_error_level(0);
  // A listing that could not be written (a full disk, a closed output) is no success; a reader
  // that went away ends the listing without a word, as the signal of a closed pipe would.
  if (!flush_standard_output()) {
    if (last_error() != ERROR_BROKEN_PIPE)
      std::fprintf(stderr, "Unable to write the listing: %s\n", format_system_error(last_error()));
    status = LISTING_NOT_WRITTEN;
  }
  pause_before_exit();
  exit_process(status);
}
