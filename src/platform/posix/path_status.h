// The status of a Windows-shaped path, following links, with the last error set on failure.
#pragma once
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/native_path.h"

// Fills `out` with stat of the file that `path` names (links followed). Returns false with the
// last error set (a missing file told from a missing folder).
inline bool stat_windows_path(const char* path, struct stat* out) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(path, native)) return false;
  if (stat(native, out) == 0) return true;
  set_path_error(native, errno);
  return false;
}
