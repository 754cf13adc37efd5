// Feeds the size-range grammar any text and checks what an accepted range promises: it needs
// a "]", and its bounds are ordered.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/range_parsers.h"
#include "cmdline/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  RangeFilter range;
  bool accepted = read_size_range(text.c_str(), &range);
  if (accepted && text.find(']') == std::string::npos) std::abort();
  if (accepted && range.low > range.high) std::abort();
  if (accepted && range.one_of != (text[0] == '?')) std::abort();
  const char* field = text.c_str();
  scale_size(INT64_MAX, field, field + std::strlen(field));
  return 0;
}
