// The row comparator of the sort orders (/O:) and the comparison of names with embedded numbers.
#pragma once
#include <cstdint>

struct ListingRow;

// The sort keys, one per entry of the key table.
enum SortKeyId : uint8_t {
  SORT_KEY_DIRECTORY,     // G
  SORT_KEY_NAME,          // N
  SORT_KEY_EXTENSION,     // E
  SORT_KEY_PATH,          // P
  SORT_KEY_SIZE,          // S
  SORT_KEY_DATE,          // D: the first time of the /T: list
  SORT_KEY_ACCESS,        // TA
  SORT_KEY_CREATION,      // TC
  SORT_KEY_WRITE,         // TW
  SORT_KEY_COMPRESSED,    // C
  SORT_KEY_OWNER,         // O
  SORT_KEY_ATTRIBUTES,    // B
  SORT_KEY_LINKS,         // @
  SORT_KEY_COLOR_CODE,    // ;
  SORT_KEY_DESCRIPTION,   // +
  SORT_KEY_HEX_NAME,      // H
  SORT_KEY_UNIQUE_ID,     // I
  SORT_KEY_JUNCTION,      // J
  SORT_KEY_LINK_TARGET,   // L (the junction target too)
  SORT_KEY_CRC32,         // MC
  SORT_KEY_MD5,           // MM
  SORT_KEY_SHA1,          // MSHA1
  SORT_KEY_SHA224,        // MSHA224
  SORT_KEY_SHA256,        // MSHA256
  SORT_KEY_SHA384,        // MSHA384
  SORT_KEY_SHA512,        // MSHA512
  SORT_KEY_VERSION,       // V
  SORT_KEY_NAME_WIDTH,    // W
  SORT_KEY_FOLDER_COUNT,  // backslash
  SORT_KEY_FRAGMENTS,     // _
  SORT_KEY_COUNT
};

// What the text at a position of a sort order is.
enum SortKeyMatch {
  SORT_KEY_FOUND,         // a key of the table
  SORT_KEY_MODIFIER,      // "#" or "A": a name-mode letter, not a key
  SORT_KEY_UNKNOWN_SHA,   // "MS" not followed by a known SHA name (compares as equal)
  SORT_KEY_BAD_CHECKSUM,  // "M" followed by a letter other than C, M, S
  SORT_KEY_BAD_TIME,      // "T" followed by a letter other than A, C, W
  SORT_KEY_BAD_FIELD,     // any other character
};

struct SortKeyRef {
  SortKeyMatch match;
  SortKeyId id;  // for SORT_KEY_FOUND
  int length;    // characters taken (at least 1; a two-letter key takes its second letter,
                 // an MSHA key its whole name)
};

// Reads the key that begins at `text` (not at its end, not at a prefix "-", "R" or "U").
SortKeyRef match_sort_key(const char* text);

// The case folds of the comparisons: text keys fold to lower case as unsigned bytes, names in the
// numeric modes to upper case as signed characters.
constexpr int fold_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}
constexpr int fold_upper(signed char c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

// Compares the names `a` and `b` over at most `bound` characters in a name order mode
// (0 ASCII, 1 numeric, 2 numbers only, 3 hexadecimal, 4 only hexadecimal). Returns the
// difference of the first unequal characters, 1 or -1 for digit runs of different length,
// 0 when equal.
int compare_names_in_mode(const char* a, const char* b, uint32_t bound, int mode);
// The same in the mode of the settings (`name_order_mode`).
int compare_names(const char* a, const char* b, uint32_t bound);

// Compares two rows by `order` (keys and prefixes, see the order language): negative, 0 or
// positive. A stream row compares by its file's row and directly follows it. Traces under /D:P.
// A key that no validation let through ends the run with its message.
int compare_rows_by(const char* order, const ListingRow* left, const ListingRow* right);
// The same by the sort order of the settings.
int compare_rows(const ListingRow* left, const ListingRow* right);

// An order read once for a whole sort: its keys in order, each with whether its result is
// negated ("-" before it, or an odd number of R before it). `usable` is false when the order
// holds a key that the comparison rejects, more keys than the plan has room for, or when the
// comparisons are traced; compare_rows_by is then the comparison.
struct CompiledOrder {
  struct Step {
    uint8_t key;  // a SortKeyId: only keys that decide are steps
    bool negate;
  };
  static constexpr int MAX_STEPS = 48;
  bool usable;
  int count;
  Step steps[MAX_STEPS];
};
CompiledOrder compile_order(const char* order);

// Compares two rows that are not stream rows by a usable compiled order: the same answer as
// compare_rows_by with the order it was compiled from.
int compare_rows_compiled(const CompiledOrder& order, const ListingRow* left,
                          const ListingRow* right);

// Compares two rows that are not stream rows by one key (a SortKeyId of a compiled step),
// without the step's negation.
int compare_rows_on_key(uint8_t key, const ListingRow* left, const ListingRow* right);
