// Feeds the regular-expression engine a pattern and a name (the input split at its first NUL
// byte: pattern first) and checks that its entry points agree: a malformed pattern never
// matches, and an unanchored search succeeds exactly when a match at the front of some start
// position does.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "match/regex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string pattern = input.substr(0, split);
  std::string name = split == std::string::npos ? std::string() : input.substr(split + 1);
  name = name.substr(0, name.find('\0'));

  int answer = regex_match(name.c_str(), pattern.c_str());
  if (answer != 0 && answer != 1) std::abort();
  bool anchored = !pattern.empty() && pattern[0] == '^';
  const char* rest = pattern.c_str() + (anchored ? 1 : 0);
  if (!regex_pattern_valid(rest) && answer != 0) std::abort();
  if (name.size() > 64) return 0;

  bool stepped = false;
  size_t starts = anchored || name.empty() ? 1 : name.size();
  for (size_t i = 0; i < starts && !stepped; ++i) stepped = regex_step(name.c_str() + i, rest) == 0;
  if (stepped != (answer == 1)) std::abort();
  return 0;
}
