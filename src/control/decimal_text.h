// Decimal digits without the cost of the general formatter: every size and every time of a row
// is written this way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Writes `value` in decimal with at least `digits` digits (zero-padded) and a terminator into
// `out`, which has room for max(digits, 20) + 1 characters; returns the digits written.
inline size_t write_decimal(char* out, uint64_t value, int digits = 1) {
  if (digits == 2 && value < 100) {  // hours, minutes, seconds, months and days
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    out[2] = '\0';
    return 2;
  }
  char reversed[32];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n < digits && n < static_cast<int>(sizeof reversed)) reversed[n++] = '0';
  for (int i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  out[n] = '\0';
  return static_cast<size_t>(n);
}

// The two digits of each number from 0 to 99, one pair after the other.
inline constexpr char DECIMAL_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two digits of `value` (below 100) at `out`, no terminator; returns the place after
// them.
inline char* put_two_digits(char* out, uint32_t value) {
  std::memcpy(out, DECIMAL_PAIRS + 2 * value, 2);
  return out + 2;
}

// Writes the decimal digits of `value` into the bytes that end just before `end` (at most 20,
// no terminator), two at a time; returns the first digit's place.
inline char* lay_decimal_before(char* end, uint64_t value) {
  const char* PAIRS = DECIMAL_PAIRS;
  while (value >= 100) {
    uint64_t pair = value % 100;
    value /= 100;
    end -= 2;
    end[0] = PAIRS[2 * pair];
    end[1] = PAIRS[2 * pair + 1];
  }
  if (value >= 10) {
    end -= 2;
    end[0] = PAIRS[2 * value];
    end[1] = PAIRS[2 * value + 1];
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}
