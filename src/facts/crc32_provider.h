// CRC-32 of IEEE 802.3 (reflected, polynomial 0xEDB88320, initial register 0xFFFFFFFF, final
// ones' complement), incremental: the register runs through the pieces and is complemented at
// the end. Which code does the arithmetic stands behind this seam (one file).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t CRC32_START = 0xFFFFFFFFu;

// The register after `length` more bytes.
uint32_t crc32_update(uint32_t crc_register, const void* data, size_t length);

// The CRC-32 of everything fed into the register.
inline uint32_t crc32_final(uint32_t crc_register) {
  return ~crc_register;
}
