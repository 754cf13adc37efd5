/*
 * Converts between a list of values and the text of a values file; each record states its lengths
 * first, so the parser steps over names and data without searching them for separators.
 */
#include "platform/posix/registry_values.h"

#include <cstdio>

namespace {

const char VALUES_HEADER[] = "molquen-registry-values 1\n";

// Reads the decimal number at `*at`, which must end with `end`, and steps past that character.
bool read_number(const std::string& text, size_t* at, char end, uint64_t* number) {
  size_t start = *at;
  *number = 0;
  // At most 12 digits are taken, so the sum cannot overflow; a 13th digit stays unread and fails
  // the check for `end`.
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9' && *at - start < 12)
    *number = *number * 10 + static_cast<uint64_t>(text[(*at)++] - '0');
  if (*at == start || *at >= text.size() || text[*at] != end) return false;
  ++*at;
  return true;
}

}  // namespace

bool parse_registry_values(const std::string& text, std::vector<RegistryValue>* values) {
  values->clear();
  if (text.empty()) return true;
  size_t header = sizeof VALUES_HEADER - 1;
  if (text.compare(0, header, VALUES_HEADER) != 0) return false;
  for (size_t at = header; at < text.size();) {
    uint64_t type = 0, name_length = 0, data_length = 0;
    if (!read_number(text, &at, ' ', &type) || !read_number(text, &at, ' ', &name_length) ||
        !read_number(text, &at, '\n', &data_length) || type > 0xFFFFFFFFu)
      return false;
    // The name is tested first so that the second subtraction cannot wrap: with 10 bytes left, a
    // name length of 12 is refused before it.
    if (name_length > text.size() - at || data_length > text.size() - at - name_length)
      return false;
    values->push_back({text.substr(at, name_length), static_cast<uint32_t>(type),
                       text.substr(at + name_length, data_length)});
    at += name_length + data_length;
    // On failure `values` still holds the records read so far, this one included.
    if (at >= text.size() || text[at] != '\n') return false;
    ++at;
  }
  return true;
}

std::string format_registry_values(const std::vector<RegistryValue>& values) {
  std::string text = VALUES_HEADER;
  for (const RegistryValue& value : values) {
    char head[64];
    // Type 1, name "Path" and 3 data bytes give "1 4 3".
    std::snprintf(head, sizeof head, "%u %zu %zu\n", value.type, value.name.size(),
                  value.data.size());
    text += head + value.name + value.data + "\n";
  }
  return text;
}
