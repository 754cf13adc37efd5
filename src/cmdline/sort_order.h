// The sort order of /O:: its parsing, the option handler, and the check after all options
// that refuses unknown keys and switches on the data that each key sorts by.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cmdline/dispatcher.h"

enum SortOrderError {
  SORT_ORDER_OK,
  SORT_ORDER_MISSING_CHARACTER,  // an M or a T ends the value
};

// Parses the value of /O:: upper-cases it, takes the name-mode letters out of it (A ascii,
// # numeric, ## numbers only, X hexadecimal, X# only hexadecimal; the last one wins) and applies
// them to `*mode`. Writes the remaining order into `order` (`capacity` at least the value's
// length plus 6): "RGNEP" for a lone R, "" when nothing remains (the default order).
// On an error `order` holds no order and `*mode` may have changed.
SortOrderError parse_sort_order(const char* value, char* order, size_t capacity, int* mode);

enum SortKeyProblemKind {
  SORT_KEYS_OK,
  SORT_KEYS_BAD_CHECKSUM,  // M followed by a letter other than C, M, S
  SORT_KEYS_BAD_SHA,       // MS not followed by SHA1, SHA224, SHA256, SHA384 or SHA512
  SORT_KEYS_BAD_TIME,      // T followed by a letter other than A, C, W
  SORT_KEYS_BAD_FIELD,     // any other character that is not a key
};

struct SortKeyProblem {
  SortKeyProblemKind kind;
  const char* at;  // the refused key within the order
};

// Checks the keys of `order` up to its first "U". Sets bit k of `*keys` (may be null) for each
// SortKeyId k met. Returns the first refused key.
SortKeyProblem check_sort_keys(const char* order, uint64_t* keys);

// The message for a refused key, as the usage error shows it; "" for SORT_KEYS_OK.
void sort_key_message(const SortKeyProblem& problem, char* buffer, size_t capacity);

// After all options: a refused key ends the run with its usage error; each key up to the first
// "U" switches on the column or facts that it sorts by.
void validate_sort_order();

// The handler of /O:order.
OptionResult option_sort(const OptionArg& option);
