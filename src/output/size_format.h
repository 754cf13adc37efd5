// Rendering of byte counts in the forms of /S: (full, abbreviated, unit index, scientific,
// engineering, the short byte-size text, divided), for the size column and the summary.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cmdline/size_display.h"

// The bits of `size_format` and the values of `size_rounding` are those of the /S: parser.
// A unit beyond 64 bits (Z, Y, z, y) arrives as the largest 64-bit divisor: every 64-bit size
// is below it, so it divides as such a unit does and shows the letter "/".

// One size form, as the settings choose it.
struct SizeForm {
  int format;       // bits above; 0 is the full size
  int places;       // decimals of the scientific and engineering forms (0 to 15)
  int64_t divisor;  // divided forms: the divisor
  int rounding;     // divided forms: SIZE_FLOOR, SIZE_ROUNDED or SIZE_CEILING
  bool separators;  // thousands separators in the full and divided forms
};

// The form of the current settings (`size_format`, `size_places`, `size_divisor`,
// `size_rounding`, `thousands_separator`).
SizeForm current_size_form();

// Renders `value` in `form` into `buffer` of `capacity` bytes, always terminated (cut when the
// buffer is too small). Returns the length of the text kept; 0 and nothing written when
// `capacity` is 0.
size_t format_size_as(const SizeForm& form, char* buffer, size_t capacity, uint64_t value);

// format_size_as with the form of the current settings.
size_t format_size(char* buffer, size_t capacity, uint64_t value);

// The decimal digits of `value` grouped by the user's locale (its thousands separator and
// grouping). Same buffer contract.
size_t format_grouped(char* buffer, size_t capacity, uint64_t value);
