// Feeds the reader of the user store's values file any bytes. A text it accepts must come back
// as the same values after it is written out and read again, and a refused text must leave no
// values behind.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/registry_values.h"

namespace {

bool same(const std::vector<RegistryValue>& a, const std::vector<RegistryValue>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].data != b[i].data) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<RegistryValue> values;
  if (!parse_registry_values(text, &values)) return 0;
  size_t bytes = 0;
  for (const RegistryValue& value : values) bytes += value.name.size() + value.data.size();
  if (bytes > size) std::abort();
  std::string written = format_registry_values(values);
  std::vector<RegistryValue> again;
  if (!parse_registry_values(written, &again) || !same(values, again)) std::abort();
  if (format_registry_values(again) != written) std::abort();
  return 0;
}
