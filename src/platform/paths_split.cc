// Splitting a Windows-shaped path into drive, folder, name and extension: string logic only,
// shared by every backend.
#include <cstring>

#include "platform/paths.h"

namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// Copies `length` bytes of `text` into `out` (room for `size` bytes), cut to fit and terminated.
void copy_part(char* out, size_t size, const char* text, size_t length) {
  if (length >= size) length = size - 1;
  memcpy(out, text, length);
  out[length] = '\0';
}

}  // namespace

void split_path(const char* path, PathParts* parts) {
  if (parts == nullptr) return;
  if (path == nullptr) path = "";
  const char* p = path;
  size_t drive_length = 0;
  if (p[0] != '\0' && p[1] == ':') drive_length = 2;
  copy_part(parts->drive, sizeof parts->drive, p, drive_length);
  p += drive_length;

  const char* last_separator = nullptr;
  const char* last_dot = nullptr;
  for (const char* q = p; *q != '\0'; ++q) {
    if (is_separator(*q)) {
      last_separator = q;
      last_dot = nullptr;
    } else if (*q == '.') {
      last_dot = q;
    }
  }
  const char* name = last_separator != nullptr ? last_separator + 1 : p;
  copy_part(parts->folder, sizeof parts->folder, p, static_cast<size_t>(name - p));
  const char* end = name + strlen(name);
  const char* extension = last_dot != nullptr ? last_dot : end;
  copy_part(parts->name, sizeof parts->name, name, static_cast<size_t>(extension - name));
  copy_part(parts->extension, sizeof parts->extension, extension,
            static_cast<size_t>(end - extension));
}
