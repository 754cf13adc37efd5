#include "match/wildcard.h"

#include "control/ascii.h"

namespace {

// ASCII-only case folding of a text byte; bytes from 128 up are returned unchanged.
unsigned char fold(unsigned char c) {
  return static_cast<unsigned char>(ascii_upper(static_cast<char>(c)));
}

}  // namespace

// The matcher keeps one resume point: the place after the most recent star and the text
// position that star currently stands for. On a mismatch the star swallows one more character
// and matching resumes after it. Going back to an earlier star is never needed, because the
// later star can absorb whatever the earlier one would have taken on top; so a yes/no answer is
// the same as that of trying every run length of every star, at linear cost per star.
int wildcard_match(const char* text, const char* pattern) {
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
  const unsigned char* after_star = nullptr;
  const unsigned char* star_text = nullptr;
  while (*t != 0) {
    if (*p == '*') {
      after_star = ++p;
      star_text = t;
    } else if (*p != 0 && (*p == '?' || fold(*p) == fold(*t))) {
      ++p;
      ++t;
    } else if (after_star != nullptr) {
      p = after_star;
      t = ++star_text;
    } else {
      return 0;
    }
  }
  while (*p == '*') ++p;
  return *p == 0 ? 1 : 0;
}
