// Names, paths, header and summary: the switches that shape which parts of a row and of the
// listing's frame are shown.
#include <climits>
#include <cstring>

#include "cmdline/option_handlers.h"
#include "cmdline/options_values.h"
#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/failure.h"

namespace {

constexpr unsigned MIN_PATH_LIMIT = 5;

// The flag switches that take no value: each occurrence inverts its setting.
OptionResult toggle_without_value(const OptionArg& option, bool* flag) {
  if (option.value) return OPTION_NOT_MINE;
  *flag = !*flag;
  return OPTION_TAKEN;
}

// /F:Ln and /F:Ln-: the number of leading or trailing path components.
void path_components(const OptionArg& option, const char* rest) {
  int limit = 1;
  if (is_decimal_digit(*rest)) limit = static_cast<int>(read_decimal(&rest, INT_MAX));
  bool compress_left = *rest == '-';
  if (compress_left) ++rest;
  if (*rest) usage_error("Expected /F:N to have a number: %s\n", option.text);
  g_settings.path_display_limit = limit;
  if (compress_left) g_settings.path_compress_left = true;
}

// /F:Gn and /F:Fn with their "*", "**" and "-" endings: the longest path shown (no number and
// no star: no limit, so that a component count of an earlier /F:Ln is never read as a length).
void path_length_limit(const OptionArg& option, const char* rest) {
  bool has_number = is_decimal_digit(*rest);
  uint64_t number = read_decimal(&rest, INT_MAX);
  if (has_number && number < MIN_PATH_LIMIT)
    usage_error("Max path must be a number %u or more: %s\n", MIN_PATH_LIMIT, option.text);
  int limit = has_number ? static_cast<int>(number) : 0;
  if (rest[0] == '*' && rest[1] == '*') {
    limit = -1;
    rest += 2;
  } else if (rest[0] == '*') {
    limit = -2;
    ++rest;
  }
  bool compress_left = *rest == '-';
  if (compress_left) ++rest;
  if (*rest) usage_error("Max path must be a number %u or more: %s\n", MIN_PATH_LIMIT, option.text);
  g_settings.path_display_limit = limit;
  if (compress_left) g_settings.path_compress_left = true;
}

// The toggles of the header and the summary, shared by their letters and the N words.
void toggle_header() {
  g_settings.header_mode = g_settings.header_mode == 1 ? 2 : 1;
}
void toggle_summary() {
  g_settings.summary_mode = g_settings.summary_mode == 1 ? 4 : 1;
}

}  // namespace

OptionResult option_bare(const OptionArg& option) {
  return toggle_without_value(option, &g_settings.bare);
}

OptionResult option_path_display(const OptionArg& option) {
  const char* value = option.value;
  if (!value) {
    g_settings.path_display = 3;
    g_settings.show_junction_targets = 0;
    return OPTION_TAKEN;
  }
  if (starts_with_nocase(value, "TP")) return OPTION_NOT_MINE;
  if (strcasecmp_ascii(value, "N") == 0) {
    g_settings.path_display = 1;
    return OPTION_TAKEN;
  }
  switch (ascii_upper(*value)) {
    case 'L':
      path_components(option, value + 1);
      g_settings.path_display = 5;
      return OPTION_TAKEN;
    case 'G':
      path_length_limit(option, value + 1);
      g_settings.path_display = 2;
      return OPTION_TAKEN;
    case 'F':
      path_length_limit(option, value + 1);
      g_settings.path_display = 4;
      return OPTION_TAKEN;
    default:
      usage_error("Illegal path display type: %s\n", option.text);
  }
}

// /. starts from "not set" (2): the first occurrence hides the targets, later ones toggle.
OptionResult option_junction_targets(const OptionArg& option) {
  if (option.value) return OPTION_NOT_MINE;
  g_settings.show_junction_targets = g_settings.show_junction_targets == 0 ? 1 : 0;
  return OPTION_TAKEN;
}

OptionResult option_upper_case(const OptionArg& option) {
  if (option.value) return OPTION_NOT_MINE;
  g_settings.name_case = g_settings.name_case == 1 ? 0 : 1;
  return OPTION_TAKEN;
}

OptionResult option_lower_case(const OptionArg& option) {
  if (option.value) return OPTION_NOT_MINE;
  g_settings.name_case = g_settings.name_case == 2 ? 0 : 2;
  return OPTION_TAKEN;
}

OptionResult option_justify(const OptionArg& option) {
  return toggle_without_value(option, &g_settings.justify_names);
}

// /Q toggles the owner column; /Q:N, /Q:A and /Q:S choose when names are quoted.
OptionResult option_owner_or_quotes(const OptionArg& option) {
  if (!option.value) {
    g_settings.show_owner = !g_settings.show_owner;
    return OPTION_TAKEN;
  }
  int quote = 0;
  if (!single_letter_of(option.value, "NAS", &quote)) return OPTION_NOT_MINE;
  g_settings.quote_names = quote;
  return OPTION_TAKEN;
}

OptionResult option_hide_dots(const OptionArg& option) {
  if (option.value) return OPTION_NOT_MINE;
  g_settings.hide_dot_entries = g_settings.hide_dot_entries == 1 ? 2 : 1;
  return OPTION_TAKEN;
}

OptionResult option_summary_only(const OptionArg& option) {
  return toggle_without_value(option, &g_settings.summary_only);
}

OptionResult option_short_name_column(const OptionArg& option) {
  return toggle_without_value(option, &g_settings.show_short_names);
}

OptionResult option_unique_id(const OptionArg& option) {
  return toggle_without_value(option, &g_settings.show_unique_id);
}

// /N alone toggles the hexadecimal names; the N words are compared with the whole text after the
// slash. Every other /N text is an exclusion pattern and not taken here.
OptionResult option_hex_names_and_words(const OptionArg& option) {
  if (!option.value) {
    g_settings.show_hex_names = !g_settings.show_hex_names;
    return OPTION_TAKEN;
  }
  const char* word = option.text + 1;
  if (strcasecmp_ascii(word, "NH") == 0 || strcasecmp_ascii(word, "NV") == 0)
    toggle_header();
  else if (strcasecmp_ascii(word, "NS") == 0)
    toggle_summary();
  else if (strcasecmp_ascii(word, "NF") == 0)
    g_settings.show_bytes_free = !g_settings.show_bytes_free;
  else if (strcasecmp_ascii(word, "NE") == 0)
    g_settings.report_no_match = !g_settings.report_no_match;
  else if (strcasecmp_ascii(word, "NB") == 0)
    g_settings.report_bad_base = !g_settings.report_bad_base;
  else
    return OPTION_NOT_MINE;
  return OPTION_TAKEN;
}

// /# ignores any value.
OptionResult option_name_length(const OptionArg&) {
  g_settings.show_name_length = !g_settings.show_name_length;
  return OPTION_TAKEN;
}

OptionResult option_links(const OptionArg& option) {
  if (option.value) return OPTION_NOT_MINE;
  g_settings.show_links = g_settings.show_links == 0 ? 1 : 0;
  return OPTION_TAKEN;
}

OptionResult option_streams(const OptionArg& option) {
  if (!option.value) {
    g_settings.show_streams = !g_settings.show_streams;
    return OPTION_TAKEN;
  }
  if (strcasecmp_ascii(option.value, "-G") != 0) usage_error("Expected /:-G: %s\n", option.text);
  g_settings.show_streams = true;
  g_settings.group_streams = !g_settings.group_streams;
  return OPTION_TAKEN;
}

OptionResult option_fragments(const OptionArg& option) {
  if (!option.value) {
    g_settings.fragment_display = g_settings.fragment_display == 0 ? 2 : 0;
    return OPTION_TAKEN;
  }
  static const int KINDS[] = {1, 2};
  int kind = 0;
  if (!single_letter_of(option.value, "PN", &kind))
    usage_error("Illegal Allocated Fragment type: %s\n", option.text);
  g_settings.fragment_display = KINDS[kind];
  return OPTION_TAKEN;
}

OptionResult option_latest(const OptionArg& option) {
  return toggle_without_value(option, &g_settings.show_latest);
}

// /\:# and /\:S; /\ alone is the named-folder switch and not taken here.
OptionResult option_folder_columns(const OptionArg& option) {
  if (!option.value) return OPTION_NOT_MINE;
  if (std::strcmp(option.value, "#") == 0)
    g_settings.show_folder_counts = !g_settings.show_folder_counts;
  else if (strcasecmp_ascii(option.value, "S") == 0)
    g_settings.show_folder_sizes = !g_settings.show_folder_sizes;
  else
    return OPTION_NOT_MINE;
  return OPTION_TAKEN;
}

OptionResult option_truncate_names(const OptionArg& option) {
  if (!option.value) {
    g_settings.truncate_names = true;
    g_settings.name_limit = g_settings.name_limit == -1 ? 12 : -1;
    return OPTION_TAKEN;
  }
  uint64_t limit = 0;
  if (!read_whole_decimal(option.value, INT_MAX, &limit)) illegal_argument(option.text);
  if (limit == 0) {
    g_settings.truncate_names = false;
    illegal_argument(option.text);
  }
  g_settings.name_limit = static_cast<int>(limit);
  return OPTION_TAKEN;
}

// /K toggles the header, /K:A the full header; any other value of /K is a cluster size.
OptionResult option_header_or_cluster(const OptionArg& option) {
  if (!option.value) {
    toggle_header();
    return OPTION_TAKEN;
  }
  if (strcasecmp_ascii(option.value, "A") != 0) return option_cluster_size(option);
  g_settings.header_mode = g_settings.header_mode == 3 ? 1 : 3;
  return OPTION_TAKEN;
}

OptionResult option_summary(const OptionArg& option) {
  if (!option.value) {
    toggle_summary();
    return OPTION_TAKEN;
  }
  static const int MODES[] = {1, 2, 3, 4};
  int kind = 0;
  if (!single_letter_of(option.value, "NL1AT", &kind))
    usage_error("Illegal summary: %s\n", option.text);
  if (kind == 4)
    g_settings.summary_totals = !g_settings.summary_totals;
  else
    g_settings.summary_mode = MODES[kind];
  return OPTION_TAKEN;
}
