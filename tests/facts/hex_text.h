// Digest bytes as the upper-case hexadecimal text that the reference values of the tests use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string hex(const uint8_t* bytes, size_t length) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    text += HEX[bytes[i] >> 4];
    text += HEX[bytes[i] & 0xF];
  }
  return text;
}
