// Size and folder-count ranges: "/[Slow,high]" and "/[\low,high]" with unit suffixes.
#pragma once
#include <cstdint>

struct RangeFilter;

// The number `number` times the unit that ends its field [field, field_end): K M G T P E Z Y
// are powers of 1024, k m g t p e z y powers of 1000, anything else is 1. A final B or b after a
// letter gives way to that letter ("10KB" is 10K, "10B" is ten). Products wrap at 64 bits.
int64_t scale_size(int64_t number, const char* field, const char* field_end);

// Reads the range text that follows "/[S" or "/[\" (up to and including its "]") into `out`:
// "?" sets one_of; "low,high" with empty, "+n" and "-n" high forms; a single bound for an exact
// value. Returns false for a text without "]" or a single bound that does not begin with a
// digit; `out` is then unspecified. Reads nothing past the text's terminator.
bool read_size_range(const char* text, RangeFilter* out);

// Reads the range like read_size_range and pushes a new record at the head of `*list`.
// Returns false (and changes nothing) when the text is refused.
bool parse_size_range(RangeFilter** list, const char* text);
