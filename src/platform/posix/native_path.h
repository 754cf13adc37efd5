// Conversion between the program's Windows-shaped paths and native POSIX paths.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/limits.h"

// Room for a native path of the platform's longest length plus the terminator.
constexpr size_t NATIVE_PATH_SIZE = MAX_PATH_CHARS + 1;

inline bool is_path_separator(char c) {
  return c == '\\' || c == '/';
}

// Converts a Windows-shaped path into the native absolute path it names: resolved lexically
// against the current folder as full_path_name does, drive C: becoming "/", "\" becoming "/".
// `out` has room for NATIVE_PATH_SIZE bytes. Returns false with the last error set
// (ERROR_PATH_NOT_FOUND for an unmapped drive, ERROR_BAD_NETPATH, ERROR_FILENAME_EXCED_RANGE).
bool native_path(const char* path, char* out);

// Writes the native path `native` Windows-shaped into `out` (room for `size` bytes, cut to fit,
// always terminated when size > 0): an absolute path gets the drive "C:", every "/" becomes "\".
// Returns the length of the whole result, which is >= size when it was cut.
size_t windows_path(const char* native, char* out, size_t size);

// The error for a native path that the system reported missing (ENOENT): ERROR_FILE_NOT_FOUND
// when the folder that would hold it exists, ERROR_PATH_NOT_FOUND when that folder is missing.
uint32_t missing_path_error(const char* native);

// Sets the last error for a failed call on `native` from `err` (an errno value), telling a
// missing file from a missing folder. Returns the code.
uint32_t set_path_error(const char* native, int err);
