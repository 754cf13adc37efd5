// Renders a value in a size form chosen by the input into a buffer of a chosen capacity, and
// checks that the text stays inside it, is terminated, and that the forms that can be read
// back give the number they should.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "output/size_format.h"

namespace {

constexpr int FORMS[] = {0, 1, 3, 5, 9, 11, 17, 19, 33, 35, 64};

uint64_t read_u64(const uint8_t* data) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | data[i];
  return value;
}

// The digits of a grouped number ("1,234" -> "1234").
std::string digits_of(const char* text) {
  std::string digits;
  for (const char* p = text; *p; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  return digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 22) return 0;
  SizeForm form;
  form.format = data[0] & 0x80 ? static_cast<int8_t>(data[0]) : FORMS[data[0] % 11];
  form.places = static_cast<int>(data[1] % 20) - 2;
  form.divisor = static_cast<int64_t>(read_u64(data + 2));
  if (data[10] & 1) form.divisor = static_cast<int64_t>(data[10] >> 1);
  form.rounding = data[11] % 3;
  form.separators = data[12] & 1;
  size_t capacity = data[13] % 90;
  uint64_t value = read_u64(data + 14);

  std::vector<char> buffer(capacity ? capacity : 1, 'x');
  size_t length = format_size_as(form, capacity ? buffer.data() : nullptr, capacity, value);
  if (capacity == 0) {
    if (length != 0) std::abort();
    return 0;
  }
  if (length >= capacity || buffer[length] != '\0' || std::strlen(buffer.data()) != length)
    std::abort();
  if (capacity >= 40 && form.format == 0 && digits_of(buffer.data()) != std::to_string(value))
    std::abort();
  if (capacity >= 40 && form.format == SIZE_DIVIDED && form.divisor > 1 &&
      form.divisor != INT64_MAX) {
    uint64_t divisor = static_cast<uint64_t>(form.divisor);
    uint64_t low = value / divisor;
    uint64_t high = low + (value % divisor != 0);
    uint64_t shown = std::strtoull(digits_of(buffer.data()).c_str(), nullptr, 10);
    if (shown < low || shown > high) std::abort();
  }
  return 0;
}
