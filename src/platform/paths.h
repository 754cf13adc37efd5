// Windows-shaped paths: an optional drive ("C:") and "\" separators ("/" is accepted too).
// Drive C: is the root of the Linux file system.
#pragma once
#include <cstdint>

#include "platform/limits.h"

// Resolves `path` against the current folder lexically ("." and ".." removed, separators made
// "\", drive added) without touching the disk. Writes the result into `out` (room for `size`
// bytes including the terminator). Returns its length; when it does not fit, returns the
// size needed (terminator included) and writes nothing useful; returns 0 on failure with the
// last error set (ERROR_INVALID_DRIVE, ERROR_BAD_NETPATH, ERROR_FILENAME_EXCED_RANGE ...).
uint32_t full_path_name(const char* path, char* out, uint32_t size);

// The current folder as "C:\dir\sub" (no trailing separator except for the root "C:\").
// Returns the length written into `out`, 0 on failure.
uint32_t current_directory(char* out, uint32_t size);

// Splits a path into drive ("C:"), folder (with its trailing separator), name and extension
// (from the last "." of the last component, dot included). Each output may be null; each is
// cut to its size (terminator included).
struct PathParts {
  char drive[3 + 1];
  char folder[MAX_PATH_CHARS + 1];  // a folder may be as long as any path
  char name[256 + 1];
  char extension[256 + 1];
};
void split_path(const char* path, PathParts* parts);
