// CRC-32 through libdeflate, which picks its carry-less multiplication or table code for the
// processor at run time. libdeflate keeps the complemented value between calls.
#include "facts/crc32_provider.h"

#include <libdeflate.h>

uint32_t crc32_update(uint32_t crc_register, const void* data, size_t length) {
  return ~libdeflate_crc32(~crc_register, data, length);
}
