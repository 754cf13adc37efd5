/*
 * Settles the output settings: fills in defaults, adds what one setting implies for another,
 * checks the sort order and the output format, and works out which data must be collected. The
 * steps share g_settings, and their order matters because later ones read what earlier ones set.
 * An implied output format must exist before the output mode is chosen, and the format's elements
 * must be applied before the needed collection is worked out.
 */
#include "output/output_validation.h"

#include <cstring>

#include "cmdline/options_values.h"
#include "cmdline/settings.h"
#include "cmdline/sort_order.h"
#include "control/ascii.h"
#include "control/failure.h"
#include "control/locale_setup.h"
#include "control/memory.h"
#include "output/checksum_columns.h"
#include "output/listing_rows.h"
#include "output/output_format.h"

namespace {

bool has_size_abbreviation() {
  return g_settings.size_format != 0;
}
bool wide_without_full_format() {
  return g_settings.wide_columns != 0 && !g_settings.wide_full_format;
}

// The == compares pointers, not text, so an order held elsewhere is kept even if it reads the same
// as the default.
void adjust_sort_order() {
  // Program search lists its results in the order they are found.
  if (g_settings.pattern_search_mode && g_settings.sort_order == DEFAULT_SORT_ORDER)
    replace_owned_text(&g_settings.sort_order, "U");
}

// duplicate_mode doubles as an index into the checksums; the range test keeps out -1 and other
// modes that are no checksum kind.
void complete_implications() {
  if (has_size_abbreviation() && wide_without_full_format()) g_settings.size_min_width = true;
  if ((g_settings.show_folder_counts || g_settings.show_folder_sizes) &&
      g_settings.recursion_depth == 0)
    g_settings.recursion_depth = -1;
  // Duplicates found by a checksum need that checksum; the kinds share the checksum order.
  if (g_settings.duplicate_mode >= CHECKSUM_CRC32 && g_settings.duplicate_mode < CHECKSUM_KINDS)
    g_settings.checksums[g_settings.duplicate_mode] = true;
  // The format reads as the full name in a width of 12, a blank, the size, the first stamp, a
  // blank and the description. Set here, it also makes choose_output_mode collect unsorted rows.
  if (g_settings.truncate_names && g_settings.name_limit != -1 && !g_settings.output_format &&
      g_settings.wide_columns == 0)
    g_settings.output_format = counted_strdup("12F SD +");
}

// Zero stands for unset, so a nonzero mode is kept. Bare output must be settled before
// hide_dot_entries is derived from it: path_display 3 switches bare on, and an unset
// hide_dot_entries then becomes 1.
void complete_display_defaults() {
  bool pattern_lists = g_settings.search_list.head || g_settings.base_folder_list.head;
  if (g_settings.header_mode == 0) g_settings.header_mode = pattern_lists ? 1 : 2;
  if (g_settings.summary_mode == 0) g_settings.summary_mode = pattern_lists ? 1 : 4;
  if (g_settings.path_display == 3) g_settings.bare = true;
  if (g_settings.hide_dot_entries == 0) g_settings.hide_dot_entries = g_settings.bare ? 1 : 2;
  if (g_settings.path_display == 0)
    g_settings.path_display =
        (pattern_lists || (g_settings.bare && g_settings.recursion_depth != 0)) ? 4 : 1;
}

// Unsorted output still collects its rows when a later step needs all of them.
void choose_output_mode() {
  const char* order = g_settings.sort_order;
  bool unsorted = strcasecmp_ascii(order, "U") == 0;
  if (unsorted &&
      (g_settings.duplicate_mode != -1 || g_settings.show_streams || g_settings.output_format)) {
    // UU no longer equals U, which rules direct mode out. `order` was taken before the replacement
    // and must not be read after it.
    replace_owned_text(&g_settings.sort_order, "UU");
    unsorted = false;
  }
  bool screen_tied_paths = (g_settings.path_display == 2 || g_settings.path_display == 4) &&
                           g_settings.path_display_limit < 0;
  g_settings.direct_mode =
      unsorted && !g_settings.justify_names && !g_settings.size_min_width && !screen_tied_paths;
  set_direct_mode(g_settings.direct_mode);
  set_output_suppressed(g_settings.summary_only);
}

// What one element of the output format needs collected.
void enable_element_data(const FormatElement& element) {
  // Cases that test for 0 or an empty text keep a choice already made. Literals have letter 0 and
  // fall to the default, as do P, N, F and E.
  switch (element.letter) {
    case '+':
      g_settings.show_descriptions = true;
      break;
    case ';':
      if (g_settings.color_display == 0) g_settings.color_display = 1;
      break;
    case '@':
      if (g_settings.show_links == 0) g_settings.show_links = 1;
      break;
    case 'B':
      if (!g_settings.attribute_letters || !*g_settings.attribute_letters)
        replace_owned_text(&g_settings.attribute_letters, "RHSAD");
      break;
    case 'C':
      if (g_settings.compression_display == 0) g_settings.compression_display = 1;
      break;
    case 'D':
      g_settings.show_times = true;
      break;
    case 'H':
      g_settings.show_hex_names = true;
      break;
    case 'I':
      g_settings.show_unique_id = true;
      break;
    case 'J':
    case 'L':
      // Set outright, not only when 0, so that complete_collection finds no 2 here that it could
      // turn into 0.
      g_settings.show_junction_targets = 1;
      break;
    case 'O':
      g_settings.show_owner = true;
      break;
    case 'S':
      g_settings.show_size = true;
      break;
    case 'V':
      if (!g_settings.version_types || !*g_settings.version_types)
        replace_owned_text(&g_settings.version_types, "V");
      break;
    case 'W':
      g_settings.show_name_length = true;
      break;
    case '_':
      if (g_settings.fragment_display == 0) g_settings.fragment_display = 2;
      break;
    case 'M':
      if (element.slot == CRC32) g_settings.checksums[CHECKSUM_CRC32] = true;
      if (element.slot == MD5) g_settings.checksums[CHECKSUM_MD5] = true;
      // SHA slots and SHA checksum kinds run in parallel: the slot two past SHA1 switches on the
      // kind two past CHECKSUM_SHA1.
      if (element.slot >= SHA1 && element.slot <= SHA512)
        g_settings.checksums[CHECKSUM_SHA1 + element.slot - SHA1] = true;
      break;
    case 'T':
      g_settings.show_times = true;
      add_shown_time_field(element.time_field);
      // The pieces of a date exist only in the normal date forms.
      if (element.time_piece && g_settings.time_style >= 4) g_settings.time_style = 2;
      if (element.time_piece == 'Y' || element.time_piece == 'M') g_settings.delta_days = 0;
      break;
    default:
      break;
  }
}

void validate_format() {
  const char* format = g_settings.output_format;
  if (!format) return;
  FormatElement element;
  if (check_output_format(format, &element) != FORMAT_OK) {
    char message[600];
    format_error_message(&element, message, sizeof message);
    // The message quotes the format, so it goes through %s to keep a percent sign in it from being
    // read as a conversion.
    usage_error("%s", message);
  }
  for (const char* p = format; *p; p += element.length) {
    parse_format_element(p, &element);
    enable_element_data(element);
  }
}

// Times without separators (/T:I:T) print the time of day without its separator.
void complete_time_separator() {
  if (!g_settings.time_separator_on) clear_time_separator();
}

// A weekday shown by name needs the names that the locale set-up measured.
void check_day_names() {
  static const char* const MESSAGES[] = {
      nullptr,
      "The day of week /TO- is not available\n",
      "The day of week /TO is not available\n",
      "The day of week /TO+ is not available\n",
  };
  int style = g_settings.weekday_style;
  if (style < 1 || style > 3) return;
  const DayNameTable* table = day_names_for_style(style);
  if (!table || table->longest == 0) usage_error("%s", MESSAGES[style]);
}

void complete_collection() {
  for (RangeFilter* range = g_settings.date_ranges; range; range = range->next)
    add_shown_time_field(range->time_field);
  bool screen_tied_paths = (g_settings.path_display == 2 || g_settings.path_display == 4) &&
                           g_settings.path_display_limit < 0;
  // choose_output_mode has already refused direct mode for these paths, so clearing the flag now
  // does not contradict its decision.
  if (screen_tied_paths) g_settings.justify_names = false;
  g_settings.folder_totals_needed = g_settings.show_folder_counts || g_settings.show_folder_sizes ||
                                    g_settings.folder_count_ranges != nullptr;
  if (g_settings.show_junction_targets == 2)
    g_settings.show_junction_targets = g_settings.path_display == 3 ? 0 : 1;
  // Worked out after the format's elements, which may have switched on links, unique ids,
  // fragments or checksums: an @ makes show_links nonzero and so makes this true.
  g_settings.examination_needed = g_settings.show_links != 0 || g_settings.show_streams ||
                                  g_settings.show_unique_id || g_settings.cluster_size < 0 ||
                                  g_settings.fragment_display != 0 || g_settings.show_latest ||
                                  any_checksum_wanted();
}

}  // namespace

// With bare output, folder sizes, no pattern lists and a depth of 0, complete_implications makes
// the depth -1, and complete_display_defaults then turns an unset path_display into 4; in the
// opposite order it would become 1.
void validate_output_settings() {
  complete_time_separator();
  complete_implications();
  adjust_sort_order();
  validate_sort_order();
  complete_display_defaults();
  choose_output_mode();
  validate_format();
  check_day_names();
  complete_collection();
  check_hash_library();
}
