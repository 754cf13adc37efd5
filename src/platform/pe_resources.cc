// The PE reader: DOS header, PE signature and COFF header, optional header (PE32 or PE32+), the
// resource data directory, the section that holds it, and three levels of resource directory
// (type, name, language). Every offset and size is checked against the structure that holds it
// and against the file before it is followed, and each level is read once, so a damaged or
// hostile image can neither loop nor make a read outside the file.
#include "platform/pe_resources.h"

#include <cstring>

#include "platform/errors.h"

namespace {

constexpr uint32_t DOS_HEADER_SIZE = 64;
constexpr uint32_t NEW_HEADER_OFFSET = 0x3C;
constexpr uint32_t PE_SIGNATURE = 0x00004550;  // "PE\0\0"
constexpr uint32_t COFF_HEADER_SIZE = 20;
constexpr uint16_t PE32_MAGIC = 0x10B;
constexpr uint16_t PE32_PLUS_MAGIC = 0x20B;
constexpr uint32_t RESOURCE_DIRECTORY_INDEX = 2;
constexpr uint32_t SECTION_HEADER_SIZE = 40;
constexpr uint32_t DIRECTORY_HEADER_SIZE = 16;
constexpr uint32_t DIRECTORY_ENTRY_SIZE = 8;
constexpr uint32_t DATA_ENTRY_SIZE = 16;
constexpr uint32_t HIGH_BIT = 0x80000000u;
constexpr uint32_t RT_VERSION = 16;
constexpr uint32_t VS_VERSION_INFO_ID = 1;
constexpr uint32_t LANG_NEUTRAL = 0;
constexpr uint32_t LANG_ENGLISH_US = 0x409;

uint16_t u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct Image {
  ByteSource* source;
  uint64_t section_table;  // file offset of the first section header
  uint32_t section_count;
  uint64_t resource_start;   // file offset of the resource directory's root
  uint64_t resource_length;  // bytes of the resource section from its root on
};

bool read(Image* image, uint64_t offset, uint32_t size, void* out) {
  ByteSource* s = image->source;
  if (offset > s->file_size || size > s->file_size - offset) return false;
  return s->read(s->context, offset, size, out);
}

// The file range of a relative virtual address: the section that holds `rva`, and within its raw
// data the offset of `rva` and the bytes that follow it there. False when no section's raw data
// holds it.
bool map_rva(Image* image, uint32_t rva, uint64_t* offset, uint64_t* available) {
  for (uint32_t i = 0; i < image->section_count; ++i) {
    uint8_t header[SECTION_HEADER_SIZE];
    if (!read(image, image->section_table + uint64_t{i} * SECTION_HEADER_SIZE, sizeof header,
              header))
      return false;
    uint32_t virtual_address = u32(header + 12);
    uint32_t raw_size = u32(header + 16);
    uint32_t raw_pointer = u32(header + 20);
    if (rva < virtual_address || rva - virtual_address >= raw_size) continue;
    uint64_t start = uint64_t{raw_pointer} + (rva - virtual_address);
    uint64_t end = uint64_t{raw_pointer} + raw_size;
    if (end > image->source->file_size) end = image->source->file_size;
    if (start >= end) return false;
    *offset = start;
    *available = end - start;
    return true;
  }
  return false;
}

// The headers down to the resource data directory; fills the image's section table and its
// resource section.
uint32_t read_headers(Image* image) {
  uint8_t dos[DOS_HEADER_SIZE];
  if (!read(image, 0, sizeof dos, dos) || dos[0] != 'M' || dos[1] != 'Z')
    return ERROR_BAD_EXE_FORMAT;
  uint64_t pe = u32(dos + NEW_HEADER_OFFSET);
  uint8_t coff[4 + COFF_HEADER_SIZE];
  if (!read(image, pe, sizeof coff, coff) || u32(coff) != PE_SIGNATURE) return ERROR_BAD_EXE_FORMAT;
  uint32_t optional_size = u16(coff + 4 + 16);
  image->section_count = u16(coff + 4 + 2);
  image->section_table = pe + sizeof coff + optional_size;

  // The magic, and the count and entries of the data directories, whose place depends on it.
  uint8_t optional[240] = {};
  uint32_t taken = optional_size < sizeof optional ? optional_size : sizeof optional;
  if (taken < 2 || !read(image, pe + sizeof coff, taken, optional)) return ERROR_BAD_EXE_FORMAT;
  uint32_t magic = u16(optional);
  uint32_t count_at;
  if (magic == PE32_MAGIC) {
    count_at = 92;
  } else if (magic == PE32_PLUS_MAGIC) {
    count_at = 108;
  } else {
    return ERROR_BAD_EXE_FORMAT;
  }
  uint32_t entries_at = count_at + 4;
  uint32_t entry_at = entries_at + RESOURCE_DIRECTORY_INDEX * 8;
  if (taken < count_at + 4 || u32(optional + count_at) <= RESOURCE_DIRECTORY_INDEX ||
      taken < entry_at + 8)
    return ERROR_RESOURCE_DATA_NOT_FOUND;
  uint32_t resource_rva = u32(optional + entry_at);
  uint32_t resource_size = u32(optional + entry_at + 4);
  if (resource_rva == 0 || resource_size == 0) return ERROR_RESOURCE_DATA_NOT_FOUND;
  uint64_t available;
  if (!map_rva(image, resource_rva, &image->resource_start, &available))
    return ERROR_BAD_EXE_FORMAT;
  image->resource_length = resource_size < available ? resource_size : available;
  return ERROR_SUCCESS;
}

enum class Choice { TYPE, NAME, LANGUAGE };

// Picks an entry of the directory at `directory` (an offset in the resource section): the
// version type; the version name 1, else the first name; the neutral language, else US English,
// else the first. Fills the entry's data field; returns ERROR_SUCCESS or the level's error.
uint32_t choose_entry(Image* image, uint32_t directory, Choice choice, uint32_t* data) {
  uint8_t header[DIRECTORY_HEADER_SIZE];
  if (uint64_t{directory} + sizeof header > image->resource_length ||
      !read(image, image->resource_start + directory, sizeof header, header))
    return ERROR_BAD_EXE_FORMAT;
  uint32_t count = uint32_t{u16(header + 12)} + u16(header + 14);
  uint64_t entries = uint64_t{directory} + sizeof header;
  if (entries + uint64_t{count} * DIRECTORY_ENTRY_SIZE > image->resource_length)
    return ERROR_BAD_EXE_FORMAT;
  uint32_t wanted = choice == Choice::TYPE   ? RT_VERSION
                    : choice == Choice::NAME ? VS_VERSION_INFO_ID
                                             : LANG_NEUTRAL;
  bool found = false;
  bool found_second = false;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t entry[DIRECTORY_ENTRY_SIZE];
    if (!read(image, image->resource_start + entries + uint64_t{i} * sizeof entry, sizeof entry,
              entry))
      return ERROR_BAD_EXE_FORMAT;
    uint32_t id = u32(entry);
    bool named = id & HIGH_BIT;
    if (!named && id == wanted) {
      *data = u32(entry + 4);
      return ERROR_SUCCESS;
    }
    if (choice == Choice::TYPE) continue;
    if (choice == Choice::LANGUAGE && !named && id == LANG_ENGLISH_US && !found_second) {
      *data = u32(entry + 4);
      found = found_second = true;
    } else if (!found) {
      *data = u32(entry + 4);
      found = true;
    }
  }
  if (found) return ERROR_SUCCESS;
  if (choice == Choice::TYPE) return ERROR_RESOURCE_TYPE_NOT_FOUND;
  return choice == Choice::NAME ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_LANG_NOT_FOUND;
}

}  // namespace

uint32_t locate_version_resource(ByteSource* source, uint64_t* offset, uint32_t* size) {
  Image image = {source, 0, 0, 0, 0};
  uint32_t status = read_headers(&image);
  if (status != ERROR_SUCCESS) return status;

  // Type and name lead to subdirectories, the language to the data entry: exactly three levels
  // are followed, so a directory that refers to itself ends at the wrong kind of entry.
  uint32_t data = 0;
  const Choice levels[] = {Choice::TYPE, Choice::NAME, Choice::LANGUAGE};
  for (Choice level : levels) {
    uint32_t directory = data & ~HIGH_BIT;
    if (level != Choice::TYPE && !(data & HIGH_BIT)) return ERROR_BAD_EXE_FORMAT;
    status = choose_entry(&image, level == Choice::TYPE ? 0 : directory, level, &data);
    if (status != ERROR_SUCCESS) return status;
  }
  if (data & HIGH_BIT) return ERROR_BAD_EXE_FORMAT;

  uint8_t entry[DATA_ENTRY_SIZE];
  if (uint64_t{data} + sizeof entry > image.resource_length ||
      !read(&image, image.resource_start + data, sizeof entry, entry))
    return ERROR_BAD_EXE_FORMAT;
  uint32_t data_size = u32(entry + 4);
  uint64_t available;
  if (!map_rva(&image, u32(entry), offset, &available) || data_size > available)
    return ERROR_BAD_EXE_FORMAT;
  *size = data_size < MAX_VERSION_RESOURCE ? data_size : MAX_VERSION_RESOURCE;
  return ERROR_SUCCESS;
}
