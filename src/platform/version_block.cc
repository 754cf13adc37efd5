// The block of version information and the queries on it. The block holds a small header, the
// resource data as the file has it (the VS_VERSIONINFO tree of UTF-16 keys and values) and a
// conversion area: a string found at byte `o` of the data is converted into the area at byte
// 2 * o, where it cannot reach the next value's conversion (UTF-8 takes at most 1.5 times the
// bytes of UTF-16, and every value is followed by a node header).
#include <cstring>

#include "platform/errors.h"
#include "platform/pe_resources.h"
#include "platform/version_info.h"

namespace {

constexpr uint32_t BLOCK_MAGIC = 0x4956514Du;  // "MQVI"
constexpr uint32_t BLOCK_HEADER = 8;
constexpr uint32_t NODE_HEADER = 6;      // wLength, wValueLength, wType
constexpr uint32_t MAX_KEY_UNITS = 256;  // longer keys match no name the program asks for

uint32_t align4(uint32_t n) {
  return (n + 3) & ~3u;
}

uint16_t u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// One node of the tree: [start, end) in the data, its key as UTF-16 units from `key`, its value
// as bytes [value, value_end), and its children from `children` to `end`.
struct Node {
  uint32_t start, end;
  uint32_t key, key_units;
  uint32_t value, value_end;
  uint32_t children;
  uint16_t type;          // 1 text, 0 binary
  uint16_t value_length;  // characters for text, bytes for binary
};

bool read_node(const uint8_t* data, uint32_t start, uint32_t limit, Node* node) {
  if (start > limit || limit - start < NODE_HEADER) return false;
  uint32_t length = u16(data + start);
  if (length < NODE_HEADER || length > limit - start) return false;
  node->start = start;
  node->end = start + length;
  node->type = u16(data + start + 4);
  node->key = start + NODE_HEADER;
  uint32_t p = node->key;
  while (p + 2 <= node->end && u16(data + p) != 0) p += 2;
  if (p + 2 > node->end) return false;  // a key without its terminator
  node->key_units = (p - node->key) / 2;
  node->value_length = u16(data + start + 2);
  uint32_t value_bytes = node->type == 1 ? node->value_length * 2u : node->value_length;
  node->value = align4(p + 2) < node->end ? align4(p + 2) : node->end;
  node->value_end = value_bytes < node->end - node->value ? node->value + value_bytes : node->end;
  node->children = align4(node->value_end) < node->end ? align4(node->value_end) : node->end;
  return true;
}

// Appends the UTF-8 form of the UTF-16 units [from, to) of `data` to `out`, stopping at a NUL;
// an unpaired surrogate becomes "?". Returns the bytes written.
uint32_t utf16_to_utf8(const uint8_t* data, uint32_t from, uint32_t to, char* out) {
  char* q = out;
  for (uint32_t p = from; p + 2 <= to; p += 2) {
    uint32_t c = u16(data + p);
    if (c == 0) break;
    if (c >= 0xD800 && c < 0xDC00 && p + 4 <= to) {
      uint32_t low = u16(data + p + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        p += 2;
      }
    }
    if (c >= 0xD800 && c < 0xE000) {
      *q++ = '?';
    } else if (c < 0x80) {
      *q++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *q++ = static_cast<char>(0xC0 | c >> 6);
      *q++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *q++ = static_cast<char>(0xE0 | c >> 12);
      *q++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *q++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *q++ = static_cast<char>(0xF0 | c >> 18);
      *q++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      *q++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *q++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return static_cast<uint32_t>(q - out);
}

bool same_key(const uint8_t* data, const Node& node, const char* name, size_t name_length) {
  char key[MAX_KEY_UNITS * 3];  // a UTF-16 unit becomes at most 3 bytes of UTF-8
  if (node.key_units > MAX_KEY_UNITS) return false;
  uint32_t length = utf16_to_utf8(data, node.key, node.key + node.key_units * 2, key);
  if (length != name_length) return false;
  for (uint32_t i = 0; i < length; ++i) {
    char a = key[i], b = name[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// The child of `parent` whose key is `name`; false when there is none.
bool find_child(const uint8_t* data, const Node& parent, const char* name, size_t name_length,
                Node* child) {
  uint32_t p = parent.children;
  while (p < parent.end && read_node(data, p, parent.end, child)) {
    if (same_key(data, *child, name, name_length)) return true;
    p = align4(child->end);
  }
  return false;
}

}  // namespace

uint32_t version_block_size(uint32_t raw_size) {
  return BLOCK_HEADER + align4(raw_size) + 2 * align4(raw_size) + 4;
}

void fill_version_block(void* block, const void* raw, uint32_t raw_size) {
  uint8_t* b = static_cast<uint8_t*>(block);
  std::memcpy(b, &BLOCK_MAGIC, 4);
  std::memcpy(b + 4, &raw_size, 4);
  std::memcpy(b + BLOCK_HEADER, raw, raw_size);
}

bool version_query_value(const void* block, const char* sub_block, const void** value,
                         uint32_t* length) {
  const uint8_t* b = static_cast<const uint8_t*>(block);
  uint32_t magic, raw_size;
  std::memcpy(&magic, b, 4);
  std::memcpy(&raw_size, b + 4, 4);
  const uint8_t* data = b + BLOCK_HEADER;
  Node node;
  if (magic != BLOCK_MAGIC || raw_size > MAX_VERSION_RESOURCE ||
      !read_node(data, 0, raw_size, &node)) {
    set_last_error(ERROR_INVALID_DATA);
    return false;
  }
  int depth = 0;
  bool under_strings = false;
  for (const char* p = sub_block; *p;) {
    if (*p == '\\') {
      ++p;
      continue;
    }
    size_t n = std::strcspn(p, "\\");
    Node child;
    if (!find_child(data, node, p, n, &child)) {
      set_last_error(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return false;
    }
    if (depth == 0) under_strings = same_key(data, child, "StringFileInfo", 14);
    node = child;
    ++depth;
    p += n;
  }
  // The strings of a string table are text whatever their type word says: some resource
  // compilers write 0 there.
  if (node.type == 1 || (under_strings && depth == 3)) {
    uint32_t text_end = node.value + 2u * node.value_length;
    if (text_end > node.end) text_end = node.end;
    char* converted =
        reinterpret_cast<char*>(const_cast<uint8_t*>(data)) + align4(raw_size) + 2 * node.value;
    uint32_t written = utf16_to_utf8(data, node.value, text_end, converted);
    converted[written] = '\0';
    *value = converted;
    *length = written + 1;
  } else {
    *value = data + node.value;
    *length = node.value_end - node.value;
  }
  return true;
}
