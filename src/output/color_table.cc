/*
 * Keeps an ordered list of colour rules and finds the first one that fits a file's attributes or
 * extension. parse_color_definitions splits its text into groups, and define_group passes each
 * word to define_word, which appends an entry or switches the matcher for later ones. find_color
 * walks the list from the head, so earlier definitions win, and keeps its last result in
 * g_last_lookup. Whatever changes the list must also invalidate that result, as append_entry and
 * release_entries do.
 */
#include "output/color_table.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "match/regex.h"
#include "match/wildcard.h"
#include "output/color_parse.h"
#include "platform/process.h"

namespace {

struct AttributeName {
  const char* name;
  uint32_t mask;
};
// One common bit is enough for a match, so DIRS (0x410 = 0x10 | 0x400) covers both directories and
// links.
const AttributeName ATTRIBUTE_NAMES[] = {
    {"RDONLY", 0x1},     {"HIDDEN", 0x2},        {"SYSTEM", 0x4},   {"ARCHIVE", 0x20},
    {"DIR", 0x10},       {"ENCRYPTED", 0x4000},  {"NORMAL", 0x80},  {"TEMPORARY", 0x100},
    {"JUNCTION", 0x400}, {"LINK", 0x400},        {"SPARSE", 0x200}, {"COMPRESSED", 0x800},
    {"OFFLINE", 0x1000}, {"NOTINDEXED", 0x2000}, {"DEVICE", 0x40},  {"VIRTUAL", 0x10000},
    {"DIRS", 0x410},
};
static_assert(sizeof ATTRIBUTE_NAMES / sizeof ATTRIBUTE_NAMES[0] == 17, "17 attribute names");

// The words that choose the matcher of the entries defined after them.
struct MatcherWord {
  const char* word;
  MatchFn matcher;
};
// A null matcher is not resolved here: entry_matcher looks up the default at each use, so a later
// change of that setting still reaches these entries.
const MatcherWord MATCHER_WORDS[] = {
    {".DEF", nullptr},
    {".WIN", wildcard_match},
    {".GREP", regex_match},
};

ColorTable* g_table = nullptr;
// Points at the link that the next entry goes into: g_table itself while the list is empty,
// afterwards the next field of the last entry.
ColorTable** g_table_end = &g_table;
// Copied into each new entry. It carries over from one group to the next and from one definition
// text to the next.
MatchFn g_definition_matcher = nullptr;
// Every attribute bit that some entry tests: the others cannot change a lookup's result.
uint32_t g_tested_attributes = 0;

// The last lookup: listings meet long runs of one extension, which then cost one comparison
// instead of a walk through the whole table. Extensions too long for the copy are not kept.
struct LastLookup {
  bool valid;
  bool found;
  uint16_t color;
  uint32_t attributes;  // the tested bits only
  MatchFn default_matcher;
  char extension[32];
};
LastLookup g_last_lookup = {};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Compares the `length` characters of `word` with `name` without regard to case.
bool word_is(const char* word, size_t length, const char* name) {
  // The word is a piece of a longer text without a NUL of its own, so the lengths must agree
  // first; otherwise "DIRS" would pass as "DIR".
  return std::strlen(name) == length && starts_with_nocase(word, name);
}

void append_entry(const char* pattern, size_t length, uint32_t mask, uint16_t color,
                  bool no_extension) {
  // The zeroed memory leaves next null, which ends the list, and supplies the NUL after the
  // pattern.
  ColorTable* entry = static_cast<ColorTable*>(counted_alloc_zeroed(sizeof(ColorTable)));
  entry->pattern = static_cast<char*>(counted_alloc_zeroed(length + 1));
  for (size_t i = 0; i < length; ++i) entry->pattern[i] = ascii_lower(pattern[i]);
  entry->attribute_mask = mask;
  entry->color = color;
  entry->no_extension = no_extension;
  entry->matcher = g_definition_matcher;
  g_tested_attributes |= mask;
  // The remembered result may be a miss that the new entry would turn into a match.
  g_last_lookup.valid = false;
  *g_table_end = entry;
  g_table_end = &entry->next;
}

// One word of a group's extension list.
void define_word(const char* word, size_t length, uint16_t color) {
  for (const MatcherWord& m : MATCHER_WORDS) {
    if (word_is(word, length, m.word)) {
      g_definition_matcher = m.matcher;
      return;
    }
  }
  if (word_is(word, length, ".NONE")) {
    append_entry("", 0, 0, color, true);
    return;
  }
  for (const AttributeName& a : ATTRIBUTE_NAMES) {
    if (word_is(word, length, a.name)) {
      append_entry(word, length, a.mask, color, false);
      return;
    }
  }
  // A leading dot is dropped, so "txt" and ".txt" define the same pattern. As the names above are
  // compared first, ".dir" means the extension and "dir" the attribute.
  if (word[0] == '.')
    append_entry(word + 1, length - 1, 0, color, false);
  else
    append_entry(word, length, 0, color, false);
}

// Reads the colour between `from` and `end` (a counted copy, since the parser wants a whole
// text of its own).
uint16_t group_color(const char* from, const char* end) {
  size_t length = static_cast<size_t>(end - from);
  char* text = static_cast<char*>(counted_alloc_zeroed(length + 1));
  std::memcpy(text, from, length);
  uint16_t color = 0;
  parse_color(text, &color);
  counted_free(text);
  return color;
}

void define_group(const char* from, const char* colon, uint16_t color) {
  const char* p = from;
  for (;;) {
    while (p < colon && is_blank(*p)) ++p;
    if (p == colon) return;
    const char* word = p;
    while (p < colon && !is_blank(*p)) ++p;
    define_word(word, static_cast<size_t>(p - word), color);
  }
}

MatchFn entry_matcher(const ColorTable* entry) {
  if (entry->matcher) return entry->matcher;
  return g_settings.default_color_matcher ? g_settings.default_color_matcher : wildcard_match;
}

bool entry_matches(const ColorTable* entry, uint32_t attributes, const char* extension) {
  // An entry made from an attribute name also has that name as its pattern, so without the bit it
  // is still tried against the extension below.
  if (entry->attribute_mask & attributes) return true;
  if (entry->no_extension) return extension[0] == '\0';
  return entry_matcher(entry)(extension, entry->pattern) != 0;
}

void release_entries() {
  for (ColorTable* entry = g_table; entry;) {
    // Read before the entry that holds it is freed.
    ColorTable* next = entry->next;
    counted_free(entry->pattern);
    counted_free(entry);
    entry = next;
  }
  g_table = nullptr;
  // Without this the next append would write through a link inside a freed entry.
  g_table_end = &g_table;
  g_tested_attributes = 0;
  g_last_lookup.valid = false;
}

bool walk_table(uint32_t attributes, const char* extension, uint16_t* color) {
  for (const ColorTable* entry = g_table; entry; entry = entry->next) {
    if (entry_matches(entry, attributes, extension)) {
      *color = entry->color;
      return true;
    }
  }
  return false;
}

}  // namespace

// In "c h:blue;txt:red" the first group has the words "c" and "h" and the colour "blue". Every
// group needs a colon, including the one after a final ";", so "txt:red;" ends the run with the
// message.
void parse_color_definitions(const char* text) {
  const char* group = text;
  for (;;) {
    const char* colon = std::strchr(group, ':');
    if (!colon) {
      print_message("Malformed color definition for extensions %s:\n%s\n", group, text);
      fatal_exit();
    }
    const char* end = std::strchr(colon + 1, ';');
    const char* color_end = end ? end : colon + 1 + std::strlen(colon + 1);
    uint16_t color = group_color(colon + 1, color_end);
    define_group(group, colon, color);
    if (!end) return;
    group = end + 1;
  }
}

void read_color_environment() {
  const char* definitions = environment_value("COLORDIR");
  if (definitions) parse_color_definitions(definitions);
}

// Leaves *color untouched when nothing matches; lookup_color relies on this to return the default
// it put there.
bool find_color(uint32_t attributes, const char* extension, uint16_t* color) {
  if (!g_table) return false;
  LastLookup& last = g_last_lookup;
  // Dropping bits that no entry tests lets more files share the remembered result: if HIDDEN (0x2)
  // is the only one tested, 0x20 and 0x21 both become 0.
  uint32_t tested = attributes & g_tested_attributes;
  size_t length = std::strlen(extension);
  bool fits = length < sizeof last.extension;
  // The default matcher belongs to the key because entries without a matcher of their own depend
  // on it. Comparing length + 1 bytes includes the NUL, so "c" does not pass for "cpp".
  if (fits && last.valid && last.attributes == tested &&
      last.default_matcher == g_settings.default_color_matcher &&
      std::memcmp(last.extension, extension, length + 1) == 0) {
    if (last.found) *color = last.color;
    return last.found;
  }
  uint16_t found_color = 0;
  bool found = walk_table(attributes, extension, &found_color);
  if (found) *color = found_color;
  if (fits) {
    // Misses are kept too, so a run of files without a colour also avoids the walk.
    last = {true, found, found_color, tested, g_settings.default_color_matcher, {}};
    std::memcpy(last.extension, extension, length + 1);
  }
  return found;
}

uint16_t lookup_color(uint32_t attributes, const char* extension) {
  uint16_t color = g_settings.default_color;
  find_color(attributes, extension, &color);
  return color;
}

void color_extension(const char* name, char* out, size_t size) {
  if (size == 0) return;
  // The last dot counts: "a.tar.gz" gives "gz" and ".profile" gives "profile", while "name" and
  // "name." both give the empty extension that .NONE matches.
  const char* dot = std::strrchr(name, '.');
  const char* from = dot ? dot + 1 : "";
  size_t i = 0;
  for (; from[i] && i + 1 < size; ++i) out[i] = ascii_lower(from[i]);
  out[i] = '\0';
}

const ColorTable* color_table() {
  return g_table;
}
uint32_t color_tested_attributes() {
  return g_tested_attributes;
}

bool color_table_empty() {
  return g_table == nullptr;
}

// Resolves matchers through entry_matcher, so it must run once the default matcher is settled;
// otherwise entries that use the default could be checked by the wrong rule.
void validate_color_patterns() {
  for (const ColorTable* entry = g_table; entry; entry = entry->next) {
    if (entry->no_extension || entry_matcher(entry) != regex_match) continue;
    const char* pattern = entry->pattern[0] == '^' ? entry->pattern + 1 : entry->pattern;
    if (!regex_pattern_valid(pattern))
      usage_error("%s invalid regular pattern: '%s'\n", "/R: or ColorDir=", entry->pattern);
  }
}

// Keeps g_definition_matcher, so definitions read afterwards still follow the last matcher word;
// release_color_table resets it as well.
void clear_color_table() {
  release_entries();
}

void release_color_table() {
  release_entries();
  g_definition_matcher = nullptr;
}
