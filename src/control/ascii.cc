/*
 * Compares texts byte by byte after folding ASCII letters to upper case.
 */
#include "control/ascii.h"

int strcasecmp_ascii(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(ascii_upper(*a));
    unsigned char y = static_cast<unsigned char>(ascii_upper(*b));
    if (x != y || !x) return x - y;
  }
}

bool starts_with_nocase(const char* text, const char* prefix) {
  // A shorter text fails at its own terminator, so nothing beyond it is read.
  for (; *prefix; ++text, ++prefix)
    if (ascii_upper(*text) != ascii_upper(*prefix)) return false;
  return true;
}
