// Rendering of byte counts in the forms of /S: (full, abbreviated, unit index, scientific,
// engineering, the short byte-size text, divided), for the size column and the summary.
#pragma once
#include <cstddef>
#include <cstdint>

// The bits of `size_format`.
constexpr int SIZE_ABBREVIATED = 1;
constexpr int SIZE_BASE_2 = 2;
constexpr int SIZE_BYTE_TEXT = 4;
constexpr int SIZE_UNIT_INDEX = 8;
constexpr int SIZE_SCIENTIFIC = 16;
constexpr int SIZE_ENGINEERING = 32;
constexpr int SIZE_DIVIDED = 64;

// The values of `size_rounding` for the divided forms.
constexpr int SIZE_FLOOR = 0;
constexpr int SIZE_ROUND = 1;
constexpr int SIZE_CEILING = 2;

// The units Z, Y, z and y (1024^7, 1024^8, 1000^7, 1000^8) do not fit in the 64-bit
// `size_divisor`: it holds the negated unit letter for them (-'Z', -'Y', -'z', -'y').
// The value to store in `size_divisor` for a unit letter K..Y, k..y, B (512), b (256) or
// W (2); 0 for any other character.
int64_t size_unit_divisor(char unit);

// One size form, as the settings choose it.
struct SizeForm {
  int format;         // bits above; 0 is the full size
  int places;         // decimals of the scientific and engineering forms (0 to 15)
  int64_t divisor;    // divided forms: the divisor, or a negated unit letter
  int rounding;       // divided forms: SIZE_FLOOR, SIZE_ROUND or SIZE_CEILING
  bool separators;    // thousands separators in the full and divided forms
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

// The decimal digits of `value` with the locale's thousands separators. Same buffer contract.
size_t format_grouped(char* buffer, size_t capacity, uint64_t value);

// The short byte-size text of /S:I ("1023 bytes", "1.50 KB", "12.0 MB", "999 GB": three
// significant digits, cut rather than rounded). Same buffer contract.
size_t format_byte_size_text(char* buffer, size_t capacity, uint64_t value);
