// Lexical path resolution against the current folder and the native path conversion.
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/native_path.h"

namespace {

// The resolved path while it is built: "X:\" and components. Twice the path limit so that a
// path that ".." shortens again may pass through a longer form.
struct PathBuilder {
  char text[2 * MAX_PATH_CHARS + 2];
  size_t length;
  bool overflow;
};

constexpr size_t ROOT_LENGTH = 3;  // "C:\"

void append_component(PathBuilder* builder, const char* name, size_t name_length) {
  size_t need = builder->length + name_length + 1;
  if (need >= sizeof builder->text) {
    builder->overflow = true;
    return;
  }
  if (builder->text[builder->length - 1] != '\\') builder->text[builder->length++] = '\\';
  memcpy(builder->text + builder->length, name, name_length);
  builder->length += name_length;
}

void remove_component(PathBuilder* builder) {
  size_t length = builder->length;
  while (length > ROOT_LENGTH && builder->text[length - 1] != '\\') --length;
  if (length > ROOT_LENGTH) --length;  // the separator before the removed name
  builder->length = length;
}

// Adds every component of `rest` to the builder, dropping "." and resolving "..".
void add_components(PathBuilder* builder, const char* rest) {
  const char* p = rest;
  while (*p != '\0' && !builder->overflow) {
    while (is_path_separator(*p)) ++p;
    const char* start = p;
    while (*p != '\0' && !is_path_separator(*p)) ++p;
    size_t length = static_cast<size_t>(p - start);
    if (length == 0 || (length == 1 && start[0] == '.')) continue;
    if (length == 2 && start[0] == '.' && start[1] == '.') {
      remove_component(builder);
    } else {
      append_component(builder, start, length);
    }
  }
  size_t rest_length = strlen(rest);
  if (rest_length > 0 && is_path_separator(rest[rest_length - 1]) &&
      builder->text[builder->length - 1] != '\\') {
    if (builder->length + 1 >= sizeof builder->text) {
      builder->overflow = true;
    } else {
      builder->text[builder->length++] = '\\';
    }
  }
}

// Starts the builder at the root of the drive or at the current folder. Returns false with the
// last error set.
bool start_builder(PathBuilder* builder, char drive, bool absolute) {
  builder->overflow = false;
  if (absolute) {
    builder->text[0] = drive;
    builder->text[1] = ':';
    builder->text[2] = '\\';
    builder->length = ROOT_LENGTH;
    return true;
  }
  uint32_t length = current_directory(builder->text, MAX_PATH_CHARS + 1);
  if (length == 0) return false;
  builder->length = length;
  return true;
}

// Resolves `path` into the builder. Returns false with the last error set; `unknown_drive` is
// the code for a drive letter other than C:.
bool resolve(const char* path, PathBuilder* builder, uint32_t unknown_drive) {
  if (path == nullptr || path[0] == '\0') {
    set_last_error(ERROR_INVALID_NAME);
    return false;
  }
  if (is_path_separator(path[0]) && is_path_separator(path[1])) {
    set_last_error(ERROR_BAD_NETPATH);
    return false;
  }
  const char* rest = path;
  char drive = 'C';
  if (isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    if (toupper(static_cast<unsigned char>(path[0])) != 'C') {
      set_last_error(unknown_drive);
      return false;
    }
    drive = path[0];
    rest = path + 2;
  }
  if (!start_builder(builder, drive, is_path_separator(rest[0]))) return false;
  add_components(builder, rest);
  if (builder->overflow || builder->length > static_cast<size_t>(MAX_PATH_CHARS)) {
    set_last_error(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  builder->text[builder->length] = '\0';
  return true;
}

}  // namespace

uint32_t full_path_name(const char* path, char* out, uint32_t size) {
  PathBuilder builder;
  if (!resolve(path, &builder, ERROR_INVALID_DRIVE)) return 0;
  if (builder.length + 1 > size) return static_cast<uint32_t>(builder.length + 1);
  memcpy(out, builder.text, builder.length + 1);
  return static_cast<uint32_t>(builder.length);
}

uint32_t current_directory(char* out, uint32_t size) {
  char native[NATIVE_PATH_SIZE];
  if (getcwd(native, sizeof native) == nullptr) {
    set_last_error(errno == ERANGE ? ERROR_FILENAME_EXCED_RANGE : error_from_errno(errno));
    return 0;
  }
  char shaped[NATIVE_PATH_SIZE + 2];
  size_t length = windows_path(native, shaped, sizeof shaped);
  if (length > static_cast<size_t>(MAX_PATH_CHARS)) {
    set_last_error(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  if (length + 1 > size) {
    if (size > 0) out[0] = '\0';
    set_last_error(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(out, shaped, length + 1);
  return static_cast<uint32_t>(length);
}

bool native_path(const char* path, char* out) {
  PathBuilder builder;
  if (!resolve(path, &builder, ERROR_PATH_NOT_FOUND)) return false;
  // "C:\a\b" becomes "/a/b": the drive goes, the root separator stays.
  size_t length = builder.length - 2;
  for (size_t i = 0; i < length; ++i) {
    char c = builder.text[i + 2];
    out[i] = c == '\\' ? '/' : c;
  }
  out[length] = '\0';
  return true;
}

size_t windows_path(const char* native, char* out, size_t size) {
  size_t written = 0;
  size_t total = 0;
  auto put = [&](char c) {
    if (written + 1 < size) out[written++] = c;
    ++total;
  };
  if (native[0] == '/') {
    put('C');
    put(':');
  }
  for (const char* p = native; *p != '\0'; ++p) put(*p == '/' ? '\\' : *p);
  if (size > 0) out[written] = '\0';
  return total;
}

uint32_t missing_path_error(const char* native) {
  char folder[NATIVE_PATH_SIZE];
  size_t length = strnlen(native, sizeof folder - 1);
  memcpy(folder, native, length);
  while (length > 1 && folder[length - 1] == '/') --length;
  while (length > 0 && folder[length - 1] != '/') --length;
  if (length == 0) return ERROR_FILE_NOT_FOUND;  // relative name in the working directory
  if (length > 1) --length;
  folder[length] = '\0';
  struct stat status;
  if (stat(folder, &status) == 0 && S_ISDIR(status.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

uint32_t set_path_error(const char* native, int err) {
  uint32_t code = err == ENOENT ? missing_path_error(native) : error_from_errno(err);
  set_last_error(code);
  return code;
}
