// Feeds load_aliases any alias text (the first byte chooses an alias file or the single
// definition of /.:?), then applies the aliases to a path made of the text's own head, and
// checks that a defined name is found again and that an applied alias keeps the rest of the path.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/limits.h"
#include "sources/aliases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  bool single = data[0] & 1;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (single) {
    load_aliases(nullptr, text.substr(0, text.find('\0')).c_str());
  } else {
    FILE* file = fmemopen(text.data(), text.size(), "r");
    if (!file) return 0;
    load_aliases(file, nullptr);
    std::fclose(file);
  }
  // The first line's name, when it has one, is defined (a line that could end the reading comes
  // first only when it begins with a separator, and then nothing is defined at all).
  std::string line = single ? text.substr(0, text.find('\0')) : text;
  line = line.substr(0, line.find_first_of("\r\n"));
  std::string first = line.substr(0, line.find('\0'));
  size_t separator = first.find_first_of("= \t");
  if (line.size() <= MAX_ALIAS_LINE && separator != std::string::npos && separator > 0 &&
      first[separator - 1] == ':' && !find_alias(first.substr(0, separator).c_str()))
    std::abort();
  static char out[MAX_PATH_CHARS + 1];
  std::string path = first.substr(0, separator == std::string::npos ? 0 : separator) + "rest";
  if (apply_alias(path.c_str(), out, sizeof out) == ALIAS_APPLIED) {
    size_t length = std::strlen(out);
    if (length < 4 || std::strcmp(out + length - 4, "rest") != 0) std::abort();
  }
  release_aliases();
  return 0;
}
