/*
 * Matches the format by hand and takes the arguments from a copy of the list, filling the
 * PaddedString that write_padded lays out.
 */
#include "output/padded_text.h"

namespace {

// Widths written into a format stay small; a longer run of digits goes to the formatter.
constexpr int MAX_FORMAT_WIDTH_DIGITS = 4;

}  // namespace

bool read_padded_string(const char* format, va_list args, PaddedString* out) {
  const char* f = format;
  if (*f++ != '%') return false;
  out->left = *f == '-';
  if (out->left) ++f;
  bool star = *f == '*';
  if (star) ++f;
  int width = 0;
  for (int digits = 0; !star && *f >= '0' && *f <= '9'; ++digits, ++f) {
    // A fifth digit or a leading 0, which printf reads as a flag, refuses the format.
    if (digits == MAX_FORMAT_WIDTH_DIGITS || (digits == 0 && *f == '0')) return false;
    width = width * 10 + (*f - '0');
  }
  if (f[0] != 's') return false;
  if (f[1] != '\0' && !(f[1] == ' ' && f[2] == '\0')) return false;
  out->blank = f[1] == ' ';
  va_list copy;
  va_copy(copy, args);
  if (star) width = va_arg(copy, int);
  out->text = va_arg(copy, const char*);
  va_end(copy);
  // As in printf, a negative star width means left alignment: -8 gives width 8, left.
  if (width < 0) {
    out->left = true;
    width = -width;
  }
  out->width = static_cast<size_t>(width);
  out->length = std::strlen(out->text);
  return true;
}
