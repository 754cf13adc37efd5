// The reader of PE images (PE32 and PE32+) that finds their version resource: the MZ and PE
// headers, the section table and the resource directory down to RT_VERSION. Pure computation
// over a caller's byte source, so that any backend (and a fuzzer) can feed it.
#pragma once
#include <cstdint>

// Reads the bytes of a file by offset.
struct ByteSource {
  // Fills `out` with the `size` bytes at `offset`; false when they are not all in the file or
  // the read failed (the backend keeps its own error for that).
  bool (*read)(void* context, uint64_t offset, uint32_t size, void* out);
  void* context;
  uint64_t file_size;
};

// The largest version resource taken: the tree's own length field has 16 bits.
constexpr uint32_t MAX_VERSION_RESOURCE = 0xFFFF;

// Finds the version resource of the image: fills `offset` and `size` (the file bytes of the
// resource data, `size` at most MAX_VERSION_RESOURCE) and returns ERROR_SUCCESS, or returns
// ERROR_BAD_EXE_FORMAT (no PE image, or headers, offsets or sizes that point outside it),
// ERROR_RESOURCE_DATA_NOT_FOUND (no resource section), ERROR_RESOURCE_TYPE_NOT_FOUND (no
// RT_VERSION), ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_RESOURCE_LANG_NOT_FOUND (an empty
// level); a failed read counts as ERROR_BAD_EXE_FORMAT. Reads only what the headers point to, each
// structure once.
uint32_t locate_version_resource(ByteSource* source, uint64_t* offset, uint32_t* size);

// The block of version information around `raw_size` bytes of resource data: a header, the data
// and room for the strings converted by version_query_value.
uint32_t version_block_size(uint32_t raw_size);
// Writes the header and the resource data into `block` (version_block_size(raw_size) bytes).
void fill_version_block(void* block, const void* raw, uint32_t raw_size);
