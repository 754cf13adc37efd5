/*
 * Orders two listing rows by the keys of a sort order text. A key's letters are matched to a
 * SortKeyId, whose rule in KEY_RULES names the field and the way to compare it, and
 * compare_by_rule applies that rule to both rows. compare_rows_by reads the order text anew for
 * every pair and also handles stream rows and tracing; compile_order reads it once into steps for
 * compare_rows_compiled. Both read the order through next_order_key, so prefixes mean the same in
 * either form. Name mode and time field come from the settings during the comparison, so these
 * must not change while a sort runs.
 */
#include "output/row_compare.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "output/listing_rows.h"

namespace {

enum TraceId : unsigned { TRACE_COMPARE = 5201 };

// BY_NAMES follows the name order mode of the settings, while BY_TEXT compares character by
// character in any mode. BY_SIZE also puts folders before files.
enum CompareMethod : uint8_t { BY_DIRECTORY, BY_SIZE, BY_TIME, BY_NAMES, BY_TEXT };
// The comparison bound: the larger of the two slot lengths, or the left row's.
enum CompareBound : uint8_t { LARGER, LEFT };
// BY_TIME fields; DATE_FIELD is the first letter of the /T: list.
enum TimeField : int8_t { ACCESS_FIELD, CREATION_FIELD, WRITE_FIELD, DATE_FIELD };

struct KeyRule {
  SortKeyId id;
  CompareMethod method;
  // BY_DIRECTORY and BY_SIZE do not read it; their entries hold 0.
  int8_t slot;  // a FieldSlot, or a TimeField for BY_TIME
  // A slot's text is not cut off at its end within the row text, so this bound is what keeps a
  // comparison from running on through the fields behind it.
  CompareBound bound;
};

// Indexed directly by SortKeyId, so the entries must stand in the order of that enum. The junction
// and link target keys read the same slot.
constexpr KeyRule KEY_RULES[] = {
    {SORT_KEY_DIRECTORY, BY_DIRECTORY, 0, LARGER},
    {SORT_KEY_NAME, BY_NAMES, NAME, LARGER},
    {SORT_KEY_EXTENSION, BY_NAMES, EXTENSION, LARGER},
    {SORT_KEY_PATH, BY_NAMES, PATH, LARGER},
    {SORT_KEY_SIZE, BY_SIZE, 0, LARGER},
    {SORT_KEY_DATE, BY_TIME, DATE_FIELD, LARGER},
    {SORT_KEY_ACCESS, BY_TIME, ACCESS_FIELD, LARGER},
    {SORT_KEY_CREATION, BY_TIME, CREATION_FIELD, LARGER},
    {SORT_KEY_WRITE, BY_TIME, WRITE_FIELD, LARGER},
    {SORT_KEY_COMPRESSED, BY_TEXT, COMPRESSED, LEFT},
    {SORT_KEY_OWNER, BY_TEXT, OWNER, LARGER},
    {SORT_KEY_ATTRIBUTES, BY_TEXT, ATTRIBUTES, LEFT},
    {SORT_KEY_LINKS, BY_TEXT, LINKS, LEFT},
    {SORT_KEY_COLOR_CODE, BY_TEXT, COLOR_CODE, LEFT},
    {SORT_KEY_DESCRIPTION, BY_NAMES, DESCRIPTION, LEFT},
    {SORT_KEY_HEX_NAME, BY_TEXT, HEX_NAME, LARGER},
    {SORT_KEY_UNIQUE_ID, BY_TEXT, UNIQUE_ID, LEFT},
    {SORT_KEY_JUNCTION, BY_NAMES, JUNCTION_TARGET, LARGER},
    {SORT_KEY_LINK_TARGET, BY_NAMES, JUNCTION_TARGET, LARGER},
    {SORT_KEY_CRC32, BY_TEXT, CRC32, LEFT},
    {SORT_KEY_MD5, BY_TEXT, MD5, LEFT},
    {SORT_KEY_SHA1, BY_TEXT, SHA1, LEFT},
    {SORT_KEY_SHA224, BY_TEXT, SHA224, LEFT},
    {SORT_KEY_SHA256, BY_TEXT, SHA256, LEFT},
    {SORT_KEY_SHA384, BY_TEXT, SHA384, LEFT},
    {SORT_KEY_SHA512, BY_TEXT, SHA512, LEFT},
    {SORT_KEY_VERSION, BY_TEXT, VERSION, LEFT},
    {SORT_KEY_NAME_WIDTH, BY_TEXT, NAME_WIDTH, LEFT},
    {SORT_KEY_FOLDER_COUNT, BY_TEXT, FOLDER_COUNT, LEFT},
    {SORT_KEY_FRAGMENTS, BY_TEXT, FRAGMENTS, LEFT},
};
static_assert(sizeof KEY_RULES / sizeof KEY_RULES[0] == SORT_KEY_COUNT, "one rule per key");

// Evaluated while compiling: a rule inserted at the wrong place stops the build instead of sorting
// by another key's field.
constexpr bool rules_in_key_order() {
  for (int i = 0; i < SORT_KEY_COUNT; ++i)
    if (KEY_RULES[i].id != i) return false;
  return true;
}
static_assert(rules_in_key_order(), "the rules are indexed by key");

struct ShaName {
  const char* name;  // after "MS"
  SortKeyId id;
};
// No name here is the beginning of another, so the first match is the right one whatever the order
// of the entries.
constexpr ShaName SHA_NAMES[] = {{"HA1", SORT_KEY_SHA1},
                                 {"HA224", SORT_KEY_SHA224},
                                 {"HA256", SORT_KEY_SHA256},
                                 {"HA384", SORT_KEY_SHA384},
                                 {"HA512", SORT_KEY_SHA512}};

struct LetterKey {
  char letter;
  SortKeyId id;
};
// Upper case only, since the lookup does not fold. "A", "#", "M" and "T" are missing because
// match_sort_key takes them first, and "R", "U" and "-" because next_order_key does.
constexpr LetterKey LETTER_KEYS[] = {
    {'G', SORT_KEY_DIRECTORY},     {'N', SORT_KEY_NAME},       {'E', SORT_KEY_EXTENSION},
    {'P', SORT_KEY_PATH},          {'S', SORT_KEY_SIZE},       {'D', SORT_KEY_DATE},
    {'C', SORT_KEY_COMPRESSED},    {'O', SORT_KEY_OWNER},      {'B', SORT_KEY_ATTRIBUTES},
    {'@', SORT_KEY_LINKS},         {';', SORT_KEY_COLOR_CODE}, {'+', SORT_KEY_DESCRIPTION},
    {'H', SORT_KEY_HEX_NAME},      {'I', SORT_KEY_UNIQUE_ID},  {'J', SORT_KEY_JUNCTION},
    {'L', SORT_KEY_LINK_TARGET},   {'V', SORT_KEY_VERSION},    {'W', SORT_KEY_NAME_WIDTH},
    {'\\', SORT_KEY_FOLDER_COUNT}, {'_', SORT_KEY_FRAGMENTS},
};

// The one-letter keys by character (SORT_KEY_COUNT for none), looked up once per key.
struct LetterTable {
  SortKeyId ids[128];
};
constexpr LetterTable make_letter_table() {
  LetterTable table = {};
  // The zeros of the initialisation would mean SORT_KEY_DIRECTORY, so the entries are first set to
  // the mark for no key.
  for (SortKeyId& id : table.ids) id = SORT_KEY_COUNT;
  for (const LetterKey& key : LETTER_KEYS) table.ids[static_cast<int>(key.letter)] = key.id;
  return table;
}
constexpr LetterTable LETTER_TABLE = make_letter_table();

bool single_letter_key(char c, SortKeyId* id) {
  // Where char is signed, a character above 127 would be a negative index; as an unsigned value it
  // fails the range test instead.
  unsigned char index = static_cast<unsigned char>(c);
  if (index >= 128 || LETTER_TABLE.ids[index] == SORT_KEY_COUNT) return false;
  *id = LETTER_TABLE.ids[index];
  return true;
}

// Expects `text` to begin with "M". The length it returns tells the cursor where the next key
// starts, for unknown names too.
SortKeyRef checksum_key(const char* text) {
  char second = text[1];
  if (second == 'C') return {SORT_KEY_FOUND, SORT_KEY_CRC32, 2};
  if (second == 'M') return {SORT_KEY_FOUND, SORT_KEY_MD5, 2};
  // When the order ends after "M", one character is taken, so the cursor stops on the terminator
  // and not behind it.
  if (second != 'S') return {SORT_KEY_BAD_CHECKSUM, SORT_KEY_COUNT, second ? 2 : 1};
  for (const ShaName& sha : SHA_NAMES) {
    size_t length = std::strlen(sha.name);
    if (std::strncmp(text + 2, sha.name, length) == 0)
      return {SORT_KEY_FOUND, sha.id, static_cast<int>(2 + length)};
  }
  int length = 2;
  // An unknown name is taken with its digits, so that they are not read as keys: "MSHA999N" gives
  // length 7 and "N" is the next key, while "MSX" gives 2 and leaves "X".
  if (text[2] == 'H' && text[3] == 'A') {
    length = 4;
    while (text[length] >= '0' && text[length] <= '9') ++length;
  }
  return {SORT_KEY_UNKNOWN_SHA, SORT_KEY_COUNT, length};
}

SortKeyRef time_key(const char* text) {
  switch (text[1]) {
    case 'A':
      return {SORT_KEY_FOUND, SORT_KEY_ACCESS, 2};
    case 'C':
      return {SORT_KEY_FOUND, SORT_KEY_CREATION, 2};
    case 'W':
      return {SORT_KEY_FOUND, SORT_KEY_WRITE, 2};
    default:
      // As for checksums, a lone "T" at the end takes one character to keep the cursor on the
      // terminator.
      return {SORT_KEY_BAD_TIME, SORT_KEY_COUNT, text[1] ? 2 : 1};
  }
}

// Case-insensitive comparison folding to lower case, bytes above 127 unsigned.
int compare_text(const char* a, const char* b, uint32_t bound) {
  for (uint32_t i = 0; i < bound; ++i) {
    // The direction of the fold decides where characters between the two alphabets go: "_" (95)
    // sorts before "a" (97) here, but after "A" (65) where names fold to upper case.
    int x = fold_lower(static_cast<unsigned char>(a[i]));
    int y = fold_lower(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
    // Both texts end here, since x equals y; what lies behind the terminators must not be
    // compared.
    if (x == 0) return 0;
  }
  return 0;
}

inline bool is_digit_of(char c, bool hex) {
  if (c >= '0' && c <= '9') return true;
  return hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
}

// The number of identical bytes at the start of both texts (no NUL among them, not past the
// bound).
uint32_t common_prefix(const char* a, const char* b, uint32_t bound) {
  uint32_t i = 0;
  while (i < bound && a[i] == b[i] && a[i] != '\0') ++i;
  return i;
}

// Returns the position just past the digits that start at `at`, or `at` itself when there are
// none.
uint32_t run_end(const char* text, uint32_t at, uint32_t bound, bool hex) {
  while (at < bound && is_digit_of(text[at], hex)) ++at;
  return at;
}

// Compares instead of subtracting, because the difference of two 64-bit sizes or times need not
// fit an int.
inline int three_way(uint64_t a, uint64_t b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

// Folders before files.
inline int directory_order(const ListingRow* a, const ListingRow* b) {
  return (a->is_directory ? 0 : 1) - (b->is_directory ? 0 : 1);
}

[[noreturn]] void invalid_key(const SortKeyRef& key, const char* text) {
  // With an empty text the second character would lie past the terminator. The time message prints
  // it with a precision of one, so a single char without a terminator is enough.
  char second = text[0] ? text[1] : '\0';
  if (key.match == SORT_KEY_BAD_TIME)
    print_message("Invalid time sort: T%.1s\n", &second);
  else if (key.match == SORT_KEY_BAD_CHECKSUM && second)
    print_message("Invalid sort order: %c\n", second);
  else
    print_message("Invalid sort order: %c\n", text[0]);
  fatal_exit();
}

// DATE_FIELD must be resolved by date_field before the call; here it would fall to the default and
// read the write time.
uint64_t row_time(const ListingRow* row, int field) {
  switch (field) {
    case ACCESS_FIELD:
      return row->access_time;
    case CREATION_FIELD:
      return row->creation_time;
    default:
      return row->write_time;
  }
}

int date_field() {
  // Without a /T: list the date key means the write time. A letter that names no time ends the
  // run.
  char letter = g_settings.time_fields ? g_settings.time_fields[0] : 'W';
  switch (letter) {
    case 'A':
    case 'a':
      return ACCESS_FIELD;
    case 'C':
    case 'c':
      return CREATION_FIELD;
    case 'W':
    case 'w':
      return WRITE_FIELD;
    default:
      print_message("Invalid times printed: /T:%c\n", letter);
      fatal_exit();
  }
}

// The slot readers of the row store, here where every comparison can inline them.
inline const char* text_of(const ListingRow* row, int slot) {
  // A row without the field compares as an empty text, and length_of gives 0 for it.
  const FieldSpan& span = row_span(row, slot);
  return span.start == EMPTY_SPAN ? "" : row->text + span.start;
}
inline uint32_t length_of(const ListingRow* row, int slot) {
  const FieldSpan& span = row_span(row, slot);
  return span.start == EMPTY_SPAN ? 0 : static_cast<uint32_t>(span.length);
}

// With slot lengths 4 and 7 a LARGER rule compares up to 7 characters, and a LEFT rule 4 when the
// left row has the shorter slot.
uint32_t bound_of(const KeyRule& rule, const ListingRow* a, const ListingRow* b) {
  uint32_t left = length_of(a, rule.slot);
  if (rule.bound == LEFT) return left;
  uint32_t right = length_of(b, rule.slot);
  return left > right ? left : right;
}

int compare_by_rule(const KeyRule& rule, const ListingRow* a, const ListingRow* b) {
  switch (rule.method) {
    case BY_DIRECTORY:
      return directory_order(a, b);
    case BY_SIZE: {
      // The folder test belongs to the key's result, so a reversal of the size key turns it around
      // as well.
      int folders = directory_order(a, b);
      return folders ? folders : three_way(a->size, b->size);
    }
    case BY_TIME: {
      int field = rule.slot == DATE_FIELD ? date_field() : rule.slot;
      return three_way(row_time(a, field), row_time(b, field));
    }
    case BY_NAMES:
      return compare_names(text_of(a, rule.slot), text_of(b, rule.slot), bound_of(rule, a, b));
    case BY_TEXT:
      return compare_text(text_of(a, rule.slot), text_of(b, rule.slot), bound_of(rule, a, b));
  }
  return 0;
}

// The name text alone: the name slot records a comparison bound, not its length, and the name
// ends where its extension ends.
int name_length(const ListingRow* row) {
  const FieldSpan& name = row_span(row, NAME);
  const FieldSpan& extension = row_span(row, EXTENSION);
  if (name.start == EMPTY_SPAN || extension.start == EMPTY_SPAN) return 0;
  // A name starting at 40 with an extension at 47 of length 3 gives 47 + 3 - 40 = 10.
  return extension.start + extension.length - name.start;
}

// Prints the rows as given and then the rows whose keys are compared. It leaves the line open:
// compare_rows_by adds the result of each key and closes it.
void trace_rows(const ListingRow* left, const ListingRow* right, const ListingRow* l,
                const ListingRow* r) {
  std::printf("%5u>QS %u\"%.*s\"<=>%u\"%.*s\" (%u\"%.*s\"<=>%u\"%.*s\") ", TRACE_COMPARE,
              left->sequence, name_length(left), slot_text(left, NAME), right->sequence,
              name_length(right), slot_text(right, NAME), l->sequence, name_length(l),
              slot_text(l, NAME), r->sequence, name_length(r), slot_text(r, NAME));
}

// 1 when `stream` is a stream row of the file row `file`.
inline bool is_stream_of(const ListingRow* stream, const ListingRow* file) {
  // Rows are matched by sequence number and not by address, so a copy of the file's row counts as
  // that row.
  return stream->parent && !file->parent && stream->parent->sequence == file->sequence;
}

}  // namespace

// Every result takes at least one character, so a caller that steps on by the length gets to the
// end of the order.
SortKeyRef match_sort_key(const char* text) {
  char c = text[0];
  if (c == '#' || c == 'A') return {SORT_KEY_MODIFIER, SORT_KEY_COUNT, 1};
  if (c == 'M') return checksum_key(text);
  if (c == 'T') return time_key(text);
  SortKeyId id;
  if (single_letter_key(c, &id)) return {SORT_KEY_FOUND, id, 1};
  return {SORT_KEY_BAD_FIELD, SORT_KEY_COUNT, 1};
}

int compare_names_in_mode(const char* a, const char* b, uint32_t bound, int mode) {
  if (mode == 0) return compare_text(a, b, bound);
  bool hex = mode >= 3;
  bool numbers_only = mode == 2;
  // Identical leading bytes decide nothing, except a digit run that they cut: the comparison
  // starts again at the beginning of that run.
  uint32_t i = common_prefix(a, b, bound);
  while (i > 0 && is_digit_of(a[i - 1], hex)) --i;
  // The texts are identical up to here, so both start at the same place. For "file10" and "file12"
  // the common prefix is 5 long; stepping back over the "1" gives 4, and the whole numbers 10 and
  // 12 are compared.
  uint32_t j = i;
  while (i < bound && j < bound) {
    signed char x = static_cast<signed char>(a[i]);
    signed char y = static_cast<signed char>(b[j]);
    if (x == 0 || y == 0) return x - y;
    bool x_digit = is_digit_of(x, hex);
    bool y_digit = is_digit_of(y, hex);
    if (x_digit && y_digit) {
      while (i < bound && a[i] == '0') ++i;
      while (j < bound && b[j] == '0') ++j;
      // Leading zeros are already skipped, so "007" and "7" both leave a run of one digit and
      // compare as equal.
      uint32_t a_end = run_end(a, i, bound, hex);
      uint32_t b_end = run_end(b, j, bound, hex);
      // Without leading zeros the longer run is the larger number: "file9" against "file10" has
      // lengths 1 and 2 and gives -1. No value is computed, so long digit runs cannot overflow.
      if (a_end - i != b_end - j) return a_end - i > b_end - j ? 1 : -1;
      // The runs have equal length here, so the first different digit decides and both positions
      // move together.
      for (; i < a_end; ++i, ++j) {
        int d =
            fold_upper(static_cast<signed char>(a[i])) - fold_upper(static_cast<signed char>(b[j]));
        if (d != 0) return d;
      }
      continue;
    }
    // The sides skip their other characters independently, so "a1" and "bb1" meet at their digits
    // and are equal. At least one side is not at a digit here, so the loop advances.
    if (numbers_only) {
      if (!x_digit) ++i;
      if (!y_digit) ++j;
      continue;
    }
    int d = fold_upper(x) - fold_upper(y);
    if (d != 0) return d;
    ++i;
    ++j;
  }
  return 0;
}

int compare_names(const char* a, const char* b, uint32_t bound) {
  return compare_names_in_mode(a, b, bound, g_settings.name_order_mode);
}

namespace {

// Walks an order text key by key: the "-" and "R" before a key update the reversal flags.
struct OrderCursor {
  const char* p;
  // Toggled by each "R" and kept for the keys that follow; a second "R" switches it off.
  bool reverse_all;
  // Set by "-" for the next key alone; the loops that read the keys clear it after each one.
  bool reverse_next;
  // Where the last key began, for the message about an invalid key: `p` has already moved past it.
  const char* key_start;
};

// Reads the next key into `key`; false at the end of the order (its end or a "U"). Under
// `trace` a blank is printed for each modifier and the key's first letter before it is read.
bool next_order_key(OrderCursor* c, SortKeyRef* key, bool trace) {
  for (;;) {
    char ch = *c->p;
    if (!ch || ch == 'U' || ch == 'u') return false;
    if (ch != '-' && ch != 'R') break;
    if (ch == 'R') c->reverse_all = !c->reverse_all;
    // The last prefix counts: an "R" after a "-" clears the "-" again.
    c->reverse_next = ch == '-';
    ++c->p;
    if (trace) std::fputs(" ", stdout);
  }
  if (trace) std::printf("%c", *c->p);
  c->key_start = c->p;
  *key = match_sort_key(c->p);
  c->p += key->length;
  return true;
}

}  // namespace

int compare_rows_by(const char* order, const ListingRow* left, const ListingRow* right) {
  // A stream row takes the place of its file's row for the keys, which keeps it beside its file
  // whatever its own fields hold.
  const ListingRow* l = left->parent ? left->parent : left;
  const ListingRow* r = right->parent ? right->parent : right;
  bool trace = g_settings.trace;
  if (trace) trace_rows(left, right, l, r);
  bool same_file_streams =
      left->parent && right->parent && left->parent->sequence == right->parent->sequence;
  int result = 0;
  OrderCursor cursor = {order, false, false, order};
  SortKeyRef key;
  while (next_order_key(&cursor, &key, trace)) {
    if (key.match != SORT_KEY_FOUND && key.match != SORT_KEY_MODIFIER &&
        key.match != SORT_KEY_UNKNOWN_SHA)
      invalid_key(key, cursor.key_start);
    if (key.match == SORT_KEY_MODIFIER) {
      // A name-mode letter left in the order decides nothing.
      cursor.reverse_next = false;
      if (trace) std::fputs(" ", stdout);
      continue;
    }
    // Both rows stand for the same file, so no key could tell them apart; the stream is placed
    // relative to its file before any key is compared.
    if (is_stream_of(left, right) || is_stream_of(right, left)) {
      result = left->parent ? 1 : -1;
      if (trace) std::printf("1>%d", result);
      break;
    }
    if (key.match == SORT_KEY_FOUND) {
      const KeyRule& rule = KEY_RULES[key.id];
      result = compare_by_rule(rule, l, r);
      if (trace) std::printf("2>%d", result);
      if (result != 0) break;
      // Two streams of one file tie on the file's row, so the same key is tried on their own rows
      // before the next key is read.
      if (same_file_streams) {
        result = compare_by_rule(rule, left, right);
        if (trace) std::printf("3>%d", result);
        if (result != 0) break;
      }
    }
    cursor.reverse_next = false;
    if (trace) std::fputs(" ", stdout);
  }
  // The breaks above leave the loop before reverse_next is cleared, so it still belongs to the key
  // that decided. The two flags are joined by "or": "R-N" is reversed once, not back again. When
  // no key decided, the result is 0 and negating it changes nothing.
  if (cursor.reverse_all || cursor.reverse_next) result = -result;
  if (trace) std::printf("= %d\n", result);
  return result;
}

int compare_rows(const ListingRow* left, const ListingRow* right) {
  return compare_rows_by(g_settings.sort_order, left, right);
}

CompiledOrder compile_order(const char* order) {
  CompiledOrder compiled = {};
  // Tracing prints during each comparison, which compiled steps do not do.
  compiled.usable = !g_settings.trace;
  OrderCursor cursor = {order, false, false, order};
  SortKeyRef key;
  while (next_order_key(&cursor, &key, false)) {
    bool decides = key.match == SORT_KEY_FOUND;
    if (!decides && key.match != SORT_KEY_MODIFIER && key.match != SORT_KEY_UNKNOWN_SHA)
      compiled.usable = false;  // the comparison itself reports the key and ends the run
    // Tested before the key is stored, so a step cannot be written past the array; with the array
    // full, even a modifier makes the order unusable.
    if (compiled.count == CompiledOrder::MAX_STEPS) compiled.usable = false;
    if (!compiled.usable) break;
    // Modifiers and unknown SHA names compare as equal and need no step. The reversal is fixed
    // here per key: "G-NRS" gives G as it is, N negated by its "-", and S negated by the "R".
    if (decides)
      compiled.steps[compiled.count++] = {static_cast<uint8_t>(key.id),
                                          cursor.reverse_all || cursor.reverse_next};
    cursor.reverse_next = false;
  }
  return compiled;
}

// Does not look at `parent`, so a caller must send pairs with a stream row to compare_rows_by.
int compare_rows_compiled(const CompiledOrder& order, const ListingRow* left,
                          const ListingRow* right) {
  for (int i = 0; i < order.count; ++i) {
    const CompiledOrder::Step& step = order.steps[i];
    int result = compare_by_rule(KEY_RULES[step.key], left, right);
    if (result != 0) return step.negate ? -result : result;
  }
  return 0;
}

// `key` indexes the rules without a check, so it must be below SORT_KEY_COUNT; the caller applies
// the step's negation to the result.
int compare_rows_on_key(uint8_t key, const ListingRow* left, const ListingRow* right) {
  return compare_by_rule(KEY_RULES[key], left, right);
}
