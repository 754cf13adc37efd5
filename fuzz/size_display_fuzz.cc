// Feeds parse_size_value any text (up to the first NUL byte) and checks what a match may leave:
// places 0 to 15, a width that is not negative, one of the known codes, a positive divisor for
// the divided form, and nothing changed at all when the value is refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/size_display.h"

namespace {

bool known_code(int code) {
  static const int CODES[] = {0, 1, 3, 5, 9, 11, 17, 19, 33, 35, SIZE_DIVIDED};
  for (int known : CODES)
    if (code == known) return true;
  return false;
}

bool same(const SizeDisplay& a, const SizeDisplay& b) {
  return a.format == b.format && a.places == b.places && a.width == b.width &&
         a.divisor == b.divisor && a.rounding == b.rounding && a.show == b.show;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string value(reinterpret_cast<const char*>(data), size);
  value = value.substr(0, value.find('\0'));
  const SizeDisplay before = {0, 1, 0, 0, SIZE_CEILING, false};
  SizeDisplay display = before;
  SizeDisplayResult result = parse_size_value(value.c_str(), &display);
  if (result != SIZE_DISPLAY_MATCHED) {
    if (!same(display, before)) std::abort();
    return 0;
  }
  if (!display.show || !known_code(display.format)) std::abort();
  if (display.places < 0 || display.places > 15 || display.width < 0) std::abort();
  if (display.format == SIZE_DIVIDED && display.divisor <= 1) std::abort();
  if (display.rounding < SIZE_FLOOR || display.rounding > SIZE_CEILING) std::abort();
  return 0;
}
