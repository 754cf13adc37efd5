// The padded-string formats that most columns use ("%s", "%*s", "%-*s", "%6s", "%-15s", each
// optionally followed by one blank), laid out without the general formatter: they dominate the
// emissions of a large listing and the formatter costs several times more for them.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstring>

struct PaddedString {
  const char* text;
  size_t length;
  size_t width;
  bool left;
  bool blank;
};

// Reads a padded-string format and its arguments (a width for "*", then the text) into `out`;
// false for any other format, and `args` is left as it was either way.
bool read_padded_string(const char* format, va_list args, PaddedString* out);

// The characters of the padded text.
inline size_t padded_length(const PaddedString& p) {
  return (p.length > p.width ? p.length : p.width) + (p.blank ? 1 : 0);
}

// Writes the padded text and its terminator at `out` (room for padded_length + 1).
inline void write_padded(const PaddedString& p, char* out) {
  size_t pad = p.width > p.length ? p.width - p.length : 0;
  if (!p.left && pad) {
    std::memset(out, ' ', pad);
    out += pad;
  }
  if (p.length) {
    std::memcpy(out, p.text, p.length);
    out += p.length;
  }
  if (p.left && pad) {
    std::memset(out, ' ', pad);
    out += pad;
  }
  if (p.blank) *out++ = ' ';
  *out = '\0';
}
