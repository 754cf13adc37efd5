// UTF-16 to the program's 8-bit text: on this platform names are bytes in UTF-8, so the ANSI
// code page of the Windows calls is UTF-8.
#include <cstddef>
#include <cstdint>

#include "platform/shared_memory.h"

namespace {

// The UTF-8 bytes of `code` into `bytes`; returns their number.
size_t encode_utf8(uint32_t code, char* bytes) {
  if (code < 0x80) {
    bytes[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<char>(0xF0 | (code >> 18));
  bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

}  // namespace

size_t wide_to_ansi(const uint16_t* text, size_t count, char* out, size_t size) {
  if (size == 0) return 0;
  size_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = '?';
    }
    char bytes[4];
    size_t length = encode_utf8(code, bytes);
    if (used + length > size - 1) break;
    for (size_t k = 0; k < length; ++k) out[used++] = bytes[k];
  }
  out[used] = '\0';
  return used;
}
