// Feeds the PE reader an image held in memory and checks that what it locates lies inside the
// input; then queries the located resource, and the input itself taken as resource data, for
// the root, the translation table and the strings of the first translation, checking that every
// value returned lies inside the block and every string is terminated within it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pe_resources.h"
#include "platform/version_info.h"

namespace {

struct Memory {
  const uint8_t* data;
  size_t size;
};

bool memory_read(void* context, uint64_t offset, uint32_t size, void* out) {
  auto* m = static_cast<Memory*>(context);
  // The reader must have checked the range against the file size itself.
  if (offset > m->size || size > m->size - offset) std::abort();
  std::memcpy(out, m->data + offset, size);
  return true;
}

void check_value(const std::vector<uint8_t>& block, const void* value, uint32_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(value);
  if (p < block.data() || p + length > block.data() + block.size()) std::abort();
}

void query_all(const uint8_t* raw, uint32_t raw_size) {
  std::vector<uint8_t> block(version_block_size(raw_size));
  fill_version_block(block.data(), raw, raw_size);
  const void* value;
  uint32_t length;
  if (version_query_value(block.data(), "\\", &value, &length)) check_value(block, value, length);
  uint32_t translation = 0x040904B0;
  if (version_query_value(block.data(), "\\VarFileInfo\\Translation", &value, &length)) {
    check_value(block, value, length);
    if (length >= 4) {
      const uint8_t* t = static_cast<const uint8_t*>(value);
      translation = static_cast<uint32_t>(t[0] | t[1] << 8) << 16 | (t[2] | t[3] << 8);
    }
  }
  const char* names[] = {"FileVersion", "ProductVersion", "CompanyName", "Comments", "Build"};
  for (const char* name : names) {
    char path[128];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%08X\\\\%s", translation, name);
    if (!version_query_value(block.data(), path, &value, &length)) continue;
    check_value(block, value, length);
    if (length == 0 || static_cast<const char*>(value)[length - 1] != '\0') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Memory memory = {data, size};
  ByteSource source = {memory_read, &memory, size};
  uint64_t offset = 0;
  uint32_t found = 0;
  if (locate_version_resource(&source, &offset, &found) == 0) {
    if (offset > size || found > size - offset || found > MAX_VERSION_RESOURCE) std::abort();
    query_all(data + offset, found);
  }
  uint32_t raw_size =
      size < MAX_VERSION_RESOURCE ? static_cast<uint32_t>(size) : MAX_VERSION_RESOURCE;
  query_all(data, raw_size);
  return 0;
}
