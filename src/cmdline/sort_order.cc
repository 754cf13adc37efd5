/*
 * Handles the sort order in two stages. While options are read, option_sort has parse_sort_order
 * split the value into a key string and a name mode, and stores both in g_settings without judging
 * the keys. Once the options are done, validate_sort_order runs the stored string through
 * check_sort_keys, ends the run on a refused key, and otherwise uses the collected bit mask to
 * call the KEY_NEEDS functions of the keys met. Those turn on the display settings that go with
 * the sorted data. Checking last means that the order judged is the one the last /O: left.
 */
#include "cmdline/sort_order.h"

#include <cstring>

#include "cmdline/options_values.h"
#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/failure.h"
#include "control/memory.h"
#include "output/row_compare.h"

namespace {

void need_descriptions() {
  g_settings.show_descriptions = true;
}
void need_color_code() {
  // Raises the setting only from 0, so a display form already set is kept; the links, compression
  // and fragment settings below work the same way.
  if (g_settings.color_display == 0) g_settings.color_display = 1;
}
void need_links() {
  if (g_settings.show_links == 0) g_settings.show_links = 1;
}
void need_attributes() {
  // A list already given is kept; null and an empty text both count as none.
  if (!g_settings.attribute_letters || !*g_settings.attribute_letters)
    replace_owned_text(&g_settings.attribute_letters, "RHSAD");
}
void need_compression() {
  if (g_settings.compression_display == 0) g_settings.compression_display = 1;
}
void need_times() {
  g_settings.show_times = true;
}
void need_access() {
  // A time key needs the times shown and its own field among them; need_creation and need_write
  // follow the same pattern.
  need_times();
  add_shown_time_field('A');
}
void need_creation() {
  need_times();
  add_shown_time_field('C');
}
void need_write() {
  need_times();
  add_shown_time_field('W');
}
void need_hex_names() {
  g_settings.show_hex_names = true;
}
void need_unique_id() {
  g_settings.show_unique_id = true;
}
void need_junctions() {
  g_settings.show_junction_targets = 1;
}
void need_crc32() {
  g_settings.checksums[CHECKSUM_CRC32] = true;
}
void need_md5() {
  g_settings.checksums[CHECKSUM_MD5] = true;
}
void need_sha1() {
  g_settings.checksums[CHECKSUM_SHA1] = true;
}
void need_sha224() {
  g_settings.checksums[CHECKSUM_SHA224] = true;
}
void need_sha256() {
  g_settings.checksums[CHECKSUM_SHA256] = true;
}
void need_sha384() {
  g_settings.checksums[CHECKSUM_SHA384] = true;
}
void need_sha512() {
  g_settings.checksums[CHECKSUM_SHA512] = true;
}
void need_owner() {
  g_settings.show_owner = true;
}
void need_sizes() {
  g_settings.show_size = true;
}
void need_version() {
  // Unlike the attribute letters, an empty text counts as given here; only null is replaced.
  if (!g_settings.version_types) g_settings.version_types = counted_strdup("V");
}
void need_name_width() {
  g_settings.show_name_length = true;
}
void need_folder_counts() {
  g_settings.show_folder_counts = true;
}
void need_fragments() {
  if (g_settings.fragment_display == 0) g_settings.fragment_display = 2;
}

struct KeyNeed {
  SortKeyId id;
  void (*switch_on)();  // nullptr: the key needs nothing
};

// What each key switches on, in the order of the keys.
constexpr KeyNeed KEY_NEEDS[] = {
    {SORT_KEY_DIRECTORY, nullptr},
    {SORT_KEY_NAME, nullptr},
    {SORT_KEY_EXTENSION, nullptr},
    {SORT_KEY_PATH, nullptr},
    {SORT_KEY_SIZE, need_sizes},
    {SORT_KEY_DATE, need_times},
    {SORT_KEY_ACCESS, need_access},
    {SORT_KEY_CREATION, need_creation},
    {SORT_KEY_WRITE, need_write},
    {SORT_KEY_COMPRESSED, need_compression},
    {SORT_KEY_OWNER, need_owner},
    {SORT_KEY_ATTRIBUTES, need_attributes},
    {SORT_KEY_LINKS, need_links},
    {SORT_KEY_COLOR_CODE, need_color_code},
    {SORT_KEY_DESCRIPTION, need_descriptions},
    {SORT_KEY_HEX_NAME, need_hex_names},
    {SORT_KEY_UNIQUE_ID, need_unique_id},
    {SORT_KEY_JUNCTION, need_junctions},
    {SORT_KEY_LINK_TARGET, need_junctions},
    {SORT_KEY_CRC32, need_crc32},
    {SORT_KEY_MD5, need_md5},
    {SORT_KEY_SHA1, need_sha1},
    {SORT_KEY_SHA224, need_sha224},
    {SORT_KEY_SHA256, need_sha256},
    {SORT_KEY_SHA384, need_sha384},
    {SORT_KEY_SHA512, need_sha512},
    {SORT_KEY_VERSION, need_version},
    {SORT_KEY_NAME_WIDTH, need_name_width},
    {SORT_KEY_FOLDER_COUNT, need_folder_counts},
    {SORT_KEY_FRAGMENTS, need_fragments},
};
static_assert(sizeof KEY_NEEDS / sizeof KEY_NEEDS[0] == SORT_KEY_COUNT, "one entry per key");

constexpr bool needs_in_key_order() {
  for (int i = 0; i < SORT_KEY_COUNT; ++i)
    if (KEY_NEEDS[i].id != i) return false;
  return true;
}
// validate_sort_order uses the key's id as the index, so a row out of place would switch on
// another key's data.
static_assert(needs_in_key_order(), "the needs are indexed by key");

}  // namespace

SortOrderError parse_sort_order(const char* value, char* order, size_t capacity, int* mode) {
  if (capacity == 0) return SORT_ORDER_OK;
  size_t written = 0;
  auto put = [&](char c) {
    // Keeps the last byte for the terminator; characters beyond that are dropped.
    if (written + 1 < capacity) order[written++] = c;
  };
  size_t r = 0;
  while (value[r]) {
    char c = ascii_upper(value[r]);
    if (c == '#' || c == 'A') {
      *mode = c == 'A' ? 0 : 1;
      ++r;
      // Two signs are taken as a pair, so ## gives 2, while ### ends in 1 because the third sign
      // is read afresh.
      if (*mode == 1 && value[r] == '#') {
        *mode = 2;
        ++r;
      }
    } else if (c == 'X') {
      bool only_hex = value[r + 1] == '#';
      *mode = only_hex ? 4 : 3;
      r += only_hex ? 2 : 1;
    } else if (c == 'M' || c == 'T') {
      if (!value[r + 1]) {
        order[0] = '\0';
        return SORT_ORDER_MISSING_CHARACTER;
      }
      // A checksum key keeps its whole name: the A of MSHA is no mode letter.
      size_t take = 2;
      if (c == 'M' && starts_with_nocase(value + r + 1, "SHA")) {
        take = 4;
        while (is_decimal_digit(value[r + take])) ++take;
      }
      // Copying the second character together with T or M keeps it from being read as a mode
      // letter: TA stays in the order whole. MSHA256 is copied as seven characters.
      for (size_t k = 0; k < take; ++k) put(ascii_upper(value[r + k]));
      r += take;
    } else {
      put(c);
      ++r;
    }
  }
  order[written] = '\0';
  // RGNEP and its terminator take 6 bytes. The mode letters are already out, so RA also becomes
  // RGNEP, with mode 0.
  if (std::strcmp(order, "R") == 0 && capacity >= 6) std::strcpy(order, "RGNEP");
  return SORT_ORDER_OK;
}

SortKeyProblem check_sort_keys(const char* order, uint64_t* keys) {
  for (const char* p = order; *p && *p != 'U' && *p != 'u';) {
    if (*p == '-' || *p == 'R') {
      ++p;
      continue;
    }
    SortKeyRef key = match_sort_key(p);
    switch (key.match) {
      case SORT_KEY_FOUND:
        // Bits are added to what the caller's mask already holds, so the caller must clear it
        // first. A repeated key sets the same bit again.
        if (keys) *keys |= uint64_t{1} << key.id;
        break;
      case SORT_KEY_MODIFIER:
        break;
      case SORT_KEY_UNKNOWN_SHA:
        return {SORT_KEYS_BAD_SHA, p};
      case SORT_KEY_BAD_CHECKSUM:
        // When M ends the order there is no second character for the message to show, so the M
        // itself is reported as a bad field; a T at the end is treated alike.
        return {p[1] ? SORT_KEYS_BAD_CHECKSUM : SORT_KEYS_BAD_FIELD, p};
      case SORT_KEY_BAD_TIME:
        return {p[1] ? SORT_KEYS_BAD_TIME : SORT_KEYS_BAD_FIELD, p};
      case SORT_KEY_BAD_FIELD:
        return {SORT_KEYS_BAD_FIELD, p};
    }
    p += key.length;
  }
  return {SORT_KEYS_OK, nullptr};
}

void sort_key_message(const SortKeyProblem& problem, char* buffer, size_t capacity) {
  switch (problem.kind) {
    case SORT_KEYS_OK:
      bounded_format(buffer, capacity, "%s", "");
      break;
    case SORT_KEYS_BAD_CHECKSUM:
      bounded_format(buffer, capacity,
                     "The sort order specifies an illegal checksum field: /O:M%c\n", problem.at[1]);
      break;
    case SORT_KEYS_BAD_SHA:
      bounded_format(buffer, capacity,
                     "The sort order specifies an illegal checksum field: /O:%s\n", problem.at);
      break;
    case SORT_KEYS_BAD_TIME:
      bounded_format(buffer, capacity, "The sort order specifies an illegal time field /O:T%c\n",
                     problem.at[1]);
      break;
    case SORT_KEYS_BAD_FIELD:
      bounded_format(buffer, capacity, "The sort order specifies an illegal sort field /O:%c\n",
                     problem.at[0]);
      break;
  }
}

void validate_sort_order() {
  uint64_t keys = 0;
  SortKeyProblem problem = check_sort_keys(g_settings.sort_order, &keys);
  if (problem.kind != SORT_KEYS_OK) {
    char message[1024];
    sort_key_message(problem, message, sizeof message);
    usage_error("%s", message);
  }
  // Keys after the first U are not in the mask, so they switch nothing on.
  for (int id = 0; id < SORT_KEY_COUNT; ++id)
    if ((keys >> id & 1) && KEY_NEEDS[id].switch_on) KEY_NEEDS[id].switch_on();
}

OptionResult option_sort(const OptionArg& option) {
  if (!option.value) return OPTION_NOT_MINE;
  size_t capacity = std::strlen(option.value) + 6;
  char* order = static_cast<char*>(counted_alloc_zeroed(capacity));
  // Starting from the mode in force keeps it when the value has no mode letter.
  int mode = g_settings.name_order_mode;
  if (parse_sort_order(option.value, order, capacity, &mode) != SORT_ORDER_OK) {
    counted_free(order);
    usage_error("Missing character after /O:%s\n", option.value);
  }
  g_settings.name_order_mode = mode;
  // The default order is not allocated here, so it is recognised by its address and not freed.
  if (g_settings.sort_order != DEFAULT_SORT_ORDER) counted_free(g_settings.sort_order);
  // A value of mode letters alone, such as #, leaves no keys: the mode changes and the order goes
  // back to the default.
  if (*order) {
    g_settings.sort_order = order;
  } else {
    counted_free(order);
    g_settings.sort_order = const_cast<char*>(DEFAULT_SORT_ORDER);
  }
  return OPTION_TAKEN;
}
