// The processor description key of HKEY_LOCAL_MACHINE: the key of the first processor, whose
// REG_DWORD value "~MHz" is its speed from /proc/cpuinfo. The key has no subkeys and cannot be
// written; it exists wherever /proc/cpuinfo can be read, and its "~MHz" value wherever the
// first processor's entry gives a speed.
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/errors.h"
#include "platform/posix/cpu_speed.h"
#include "platform/posix/registry_provider.h"

namespace {

constexpr size_t CPUINFO_LIMIT = 1 << 20;

struct ProcessorKey {
  bool has_speed;
  uint32_t megahertz;
};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The text of /proc/cpuinfo (which reports its size as 0, so it is read to its end); nullptr
// when it cannot be read.
char* read_cpuinfo() {
  FILE* file = std::fopen("/proc/cpuinfo", "re");
  if (file == nullptr) return nullptr;
  size_t capacity = 16384, length = 0;
  char* text = static_cast<char*>(std::malloc(capacity + 1));
  while (text != nullptr) {
    size_t got = std::fread(text + length, 1, capacity - length, file);
    length += got;
    if (got == 0 || length == CPUINFO_LIMIT) break;
    if (length == capacity) {
      capacity *= 2;
      char* grown = static_cast<char*>(std::realloc(text, capacity + 1));
      if (grown == nullptr) std::free(text);
      text = grown;
    }
  }
  std::fclose(file);
  if (text != nullptr) text[length] = '\0';
  return text;
}

uint32_t open_processor(const char* rest, bool create, bool write, void** state) {
  if (*rest != '\0') return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
  if (create || write) return ERROR_ACCESS_DENIED;
  char* text = read_cpuinfo();
  if (text == nullptr) return ERROR_FILE_NOT_FOUND;
  auto* key = new (std::nothrow) ProcessorKey{false, 0};
  if (key != nullptr) key->has_speed = cpuinfo_megahertz(text, &key->megahertz);
  std::free(text);
  if (key == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  *state = key;
  return ERROR_SUCCESS;
}

uint32_t query_processor_info(void*, uint32_t* subkeys, uint32_t* longest_name) {
  if (subkeys) *subkeys = 0;
  if (longest_name) *longest_name = 0;
  return ERROR_SUCCESS;
}

uint32_t enum_processor_key(void*, uint32_t, char*, uint32_t*) {
  return ERROR_NO_MORE_ITEMS;
}

uint32_t query_processor_value(void* state, const char* name, uint32_t* type, void* data,
                               uint32_t* size) {
  const auto* key = static_cast<const ProcessorKey*>(state);
  if (strcasecmp(name, "~MHz") != 0 || !key->has_speed) return ERROR_FILE_NOT_FOUND;
  if (size == nullptr) return ERROR_INVALID_PARAMETER;
  if (type) *type = REG_DWORD;
  uint32_t room = *size;
  *size = sizeof key->megahertz;
  if (data == nullptr || room < sizeof key->megahertz) return ERROR_MORE_DATA;
  std::memcpy(data, &key->megahertz, sizeof key->megahertz);
  return ERROR_SUCCESS;
}

void close_processor(void* state) {
  delete static_cast<ProcessorKey*>(state);
}

// Whole megahertz, rounded, of a decimal number written with a "." whatever the locale.
bool read_megahertz(const char* p, uint32_t* megahertz) {
  while (is_blank(*p)) ++p;
  uint64_t whole = 0;
  const char* digits = p;
  for (; *p >= '0' && *p <= '9'; ++p) {
    whole = whole * 10 + static_cast<uint64_t>(*p - '0');
    if (whole > 0xFFFFFFFFull) return false;
  }
  if (p == digits) return false;
  if (*p == '.' && p[1] >= '5' && p[1] <= '9') ++whole;
  if (whole == 0 || whole > 0xFFFFFFFFull) return false;
  *megahertz = static_cast<uint32_t>(whole);
  return true;
}

}  // namespace

bool cpuinfo_megahertz(const char* text, uint32_t* megahertz) {
  static const char KEY[] = "cpu MHz";
  bool in_first = false;
  for (const char* line = text; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
    if (length == 0) {
      if (in_first) return false;  // the first processor's entry ended without a speed
    } else {
      in_first = true;
      if (std::strncmp(line, KEY, sizeof KEY - 1) == 0) {
        const char* p = line + sizeof KEY - 1;
        while (is_blank(*p)) ++p;
        if (*p == ':' && read_megahertz(p + 1, megahertz)) return true;
      }
    }
    if (end == nullptr) break;
    line = end + 1;
  }
  return false;
}

const RegistryProvider PROCESSOR_PROVIDER = {HKEY_LOCAL_MACHINE_ROOT,
                                             "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                             open_processor,
                                             query_processor_info,
                                             enum_processor_key,
                                             query_processor_value,
                                             nullptr,
                                             nullptr,
                                             close_processor};
