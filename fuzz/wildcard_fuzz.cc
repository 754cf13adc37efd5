// Feeds wildcard_match a pattern and a text (the input split at its first NUL byte) and checks
// the answer against a table of (text position, pattern position) answers for short inputs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "match/wildcard.h"

namespace {

// Folds "a" to "z" only.
unsigned char fold(unsigned char c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

bool table_match(const std::string& text, const std::string& pattern) {
  size_t n = text.size();
  size_t m = pattern.size();
  // can[i][j]: text from i matches pattern from j
  std::vector<std::vector<char>> can(n + 1, std::vector<char>(m + 1, 0));
  can[n][m] = 1;
  for (size_t j = m; j-- > 0;) can[n][j] = pattern[j] == '*' && can[n][j + 1];
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;) {
      unsigned char p = static_cast<unsigned char>(pattern[j]);
      unsigned char t = static_cast<unsigned char>(text[i]);
      if (p == '*')
        can[i][j] = can[i][j + 1] || can[i + 1][j];
      else
        can[i][j] = (p == '?' || fold(p) == fold(t)) && can[i + 1][j + 1];
    }
  return can[0][0] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string pattern = input.substr(0, split);
  std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);
  text = text.substr(0, text.find('\0'));
  int answer = wildcard_match(text.c_str(), pattern.c_str());
  if (answer != 0 && answer != 1) std::abort();
  if (text.size() <= 256 && pattern.size() <= 64 && (answer == 1) != table_match(text, pattern))
    std::abort();
  return 0;
}
