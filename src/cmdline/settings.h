// The one process-wide record of every option value, with its default. Written by the option
// handlers in passes 0 and 1 and by the output validation after pass 1; read-only afterwards.
#pragma once
#include <cstdint>
#include <cstring>

#include "match/pattern_list.h"

// One date, size or folder-count range; lists keep the newest record first.
struct RangeFilter {
  char time_field;  // date ranges: 'A', 'C' or 'W'
  int64_t low;      // dates: a FILETIME compared without sign
  int64_t high;     // inclusive
  bool one_of;      // written with "?": one record of the group must match
  RangeFilter* next;
};

// A list of pattern nodes kept in the order given.
struct PatternQueue {
  PatternList* head = nullptr;
  PatternList* tail = nullptr;
};

// A pair of /D:! (system error code, exit level).
struct ErrorLevelCode {
  uint32_t code;
  int level;
};
constexpr int MAX_ERRORLEVEL_CODES = 64;

constexpr int WIDE_AUTOMATIC = INT32_MIN;
constexpr uint16_t COLOR_UNSET = 0xFFFF;

enum ChecksumKind {
  CHECKSUM_CRC32,
  CHECKSUM_MD5,
  CHECKSUM_SHA1,
  CHECKSUM_SHA224,
  CHECKSUM_SHA256,
  CHECKSUM_SHA384,
  CHECKSUM_SHA512,
  CHECKSUM_KINDS
};

struct Settings {
  // Selection.
  uint32_t excluded_attributes = 0x6;  // hidden and system
  uint32_t required_attributes = 0;
  uint32_t any_attributes = 0;
  PatternQueue exclusion_list;
  PatternQueue search_list;
  PatternQueue base_folder_list;
  PatternQueue line_list;
  RangeFilter* date_ranges = nullptr;
  RangeFilter* size_ranges = nullptr;
  RangeFilter* folder_count_ranges = nullptr;
  bool match_short_names = true;
  int regex_mode = 0;
  bool list_all_by_default = true;
  bool enter_named_folders = true;
  MatchFn default_name_matcher = nullptr;  // installed by the driver before pass 1
  MatchFn default_color_matcher = nullptr;

  // Recursion and search.
  int recursion_depth = 0;
  int recursion_start = 0;
  bool follow_junctions = true;
  bool follow_hidden_folders = true;
  bool pattern_search_mode = false;
  bool search_app_paths = false;

  // Rows and columns.
  char* output_format = nullptr;
  char* sort_order = nullptr;  // "GNEP" until /O: sets it
  int name_order_mode = 1;
  bool bare = false;
  int path_display = 0;
  int path_display_limit = 0;
  bool path_compress_left = false;
  int show_junction_targets = 2;
  int name_case = 0;
  int quote_names = 0;
  bool show_owner = false;
  bool show_size = true;
  int size_format = 0;
  int size_places = 1;
  int size_width = 0;
  int64_t size_divisor = 0;
  int size_rounding = 2;
  bool size_min_width = false;
  bool thousands_separator = true;
  bool show_times = true;
  char* time_fields = nullptr;  // "W" until /T: sets it
  int time_accuracy = 2;
  int time_style = 2;
  bool time_separator_on = true;
  int delta_days = 0;
  bool times_in_utc = false;
  bool exact_local_conversion = true;
  bool show_current_time = false;
  int weekday_style = 0;
  int date_order = 0;  // from the locale at start-up
  bool keep_access_time = false;
  char* attribute_letters = nullptr;  // "" until /T sets it
  int compression_display = 0;
  bool checksums[CHECKSUM_KINDS] = {};
  int show_links = 0;
  bool show_unique_id = false;
  bool show_hex_names = false;
  bool show_name_length = false;
  bool show_short_names = false;
  bool show_streams = false;
  bool group_streams = true;
  bool show_descriptions = false;
  int fragment_display = 0;
  int64_t cluster_size = 0;
  bool show_folder_counts = false;
  bool show_folder_sizes = false;
  bool show_latest = false;
  int wide_columns = 0;
  bool wide_fixed = true;
  bool wide_vertical = false;
  bool wide_full_format = false;
  bool wide_console_buffer = false;  // /W:+ took the width of the console buffer
  char* version_types = nullptr;
  bool truncate_names = false;
  int name_limit = -1;
  bool justify_names = false;
  int hide_dot_entries = 0;
  bool summary_only = false;
  int header_mode = 0;
  int summary_mode = 0;
  bool summary_totals = false;
  bool show_bytes_free = true;
  bool report_no_match = true;
  bool report_bad_base = true;
  int duplicate_mode = -1;
  char* duplicate_key = nullptr;
  bool duplicate_reverse = false;
  bool color_disabled = false;
  int color_display = 0;
  bool ansi_colors = false;
  uint16_t default_color = COLOR_UNSET;

  // Sources, output and control.
  char* ftp_user = nullptr;
  char* ftp_password = nullptr;
  bool ftp_wait_boxes = true;
  int ftp_wait_delay_ms = 250;
  char ftp_path_chars[4] = {'/', '*', '?', 0};
  int line_limit = -1;
  bool pause_each_screen = false;
  int pause_at_exit = 0;
  int errorlevel_kind = 0;
  int errorlevel_value = 0;
  ErrorLevelCode errorlevel_codes[MAX_ERRORLEVEL_CODES] = {};
  int errorlevel_code_count = 0;
  bool trace = false;
  bool show_hidden_errors = false;
  bool echo_arguments = false;
  int stats_timer = 0;
  uint32_t duty_run_ms = 0;  // the duty cycle is on when it is not 0
  uint32_t duty_sleep_ms = 0;
  bool has_priority_class = false;
  uint32_t priority_class = 0;
  bool has_thread_priority = false;
  int thread_priority = 0;
  int help_state = 0;
  bool orderly_fatal_exit = false;  // /D:A toggles the fatal-exit mode

  // Derived by the output validation after pass 1.
  bool direct_mode = false;
  bool folder_totals_needed = false;
  bool examination_needed = false;
};

extern Settings g_settings;

// Whether any checksum (CRC-32 or a digest) is wanted: its column, sort key, format letter or
// duplicate test reads the files' content.
inline bool any_checksum_wanted() {
  // The flags read as one word: every row asks.
  static_assert(sizeof g_settings.checksums <= sizeof(uint64_t), "the flags fit one word");
  uint64_t flags = 0;
  std::memcpy(&flags, g_settings.checksums, sizeof g_settings.checksums);
  return flags != 0;
}

// The built-in sort order and time-field list, kept while no option replaced them.
extern const char DEFAULT_SORT_ORDER[];
extern const char DEFAULT_TIME_FIELDS[];
