// The size-column forms of /S: (abbreviations, unit divisors, places and width). The parsers are
// pure: they read a value and fill a SizeDisplay, so the option handler decides how a refusal ends.
#pragma once
#include <cstdint>

// The size_format bits.
constexpr int SIZE_ABBREVIATED = 1;
constexpr int SIZE_BASE_TWO = 2;
constexpr int SIZE_IE_UNITS = 4;
constexpr int SIZE_UNIT_DIGIT = 8;
constexpr int SIZE_SCIENTIFIC = 16;
constexpr int SIZE_ENGINEERING = 32;
constexpr int SIZE_DIVIDED = 64;

// size_rounding values.
constexpr int SIZE_FLOOR = 0;
constexpr int SIZE_ROUNDED = 1;
constexpr int SIZE_CEILING = 2;

// The size-column settings that one /S: value writes; a parse starts from the values in force, and
// what the value does not mention keeps its value.
struct SizeDisplay {
  int format;
  int places;
  int width;
  int64_t divisor;
  int rounding;
  bool show;
};

enum SizeDisplayResult {
  SIZE_DISPLAY_MATCHED,
  SIZE_DISPLAY_NO_MATCH,     // no key fits the value
  SIZE_DISPLAY_BAD_PLACES,   // ".n" outside 0 to 15
  SIZE_DISPLAY_BAD_DIVISOR,  // D without a divisor, or with 0
  SIZE_DISPLAY_BAD_SIZE,     // text left after the key that is not a width
};

// Tries one key: the key must begin `value` (without regard to case when `fold_case`). After it
// come an optional ".n" (places), an optional ":", for the key D with the code SIZE_DIVIDED the
// divisor digits and an optional ":", then an optional width of digits up to the end. On a match
// `display` gets the code (0 for a divisor of 1), the places, width and divisor given, and `show`;
// on any other result `display` is not changed.
SizeDisplayResult parse_size_display(const char* value, const char* key, bool fold_case, int code,
                                     SizeDisplay* display);

// Reads a whole /S: value: the abbreviation keys in their order of precedence, F for the full
// size, then an optional rounding prefix (C, F, R) with a unit (B, b, W, D with a divisor, or
// K M G T P E Z Y / k m g t p e z y). Fills `display` only on SIZE_DISPLAY_MATCHED.
SizeDisplayResult parse_size_value(const char* value, SizeDisplay* display);

// The divisor of a unit letter (case matters: K is 1024, k is 1000; B 512, b 256, W and w 2), or
// 0 when the letter is no unit. Units beyond 64 bits give the largest 64-bit value.
int64_t size_unit_divisor(char letter);
