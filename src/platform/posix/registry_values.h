// The text of a key's values file in the per-user store: a header line, then for each value a
// line "type name-length data-length" followed by the name, the data and a line end. Lengths
// count bytes, so names and data may hold any bytes, line ends included.
#ifndef MOLQUEN_PLATFORM_POSIX_REGISTRY_VALUES_H
#define MOLQUEN_PLATFORM_POSIX_REGISTRY_VALUES_H

#include <cstdint>
#include <string>
#include <vector>

struct RegistryValue {
  std::string name;
  uint32_t type;
  std::string data;
};

// Reads `text` into `values`. An empty text holds no values; false for a text that does not
// follow the format (a corrupt store).
bool parse_registry_values(const std::string& text, std::vector<RegistryValue>* values);

// The text that `parse_registry_values` reads back as `values`.
std::string format_registry_values(const std::vector<RegistryValue>& values);

#endif
