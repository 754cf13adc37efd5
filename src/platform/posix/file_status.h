// The status query behind a directory entry: one statx, mapped onto Windows-shaped facts.
#pragma once
#include <cstdint>

#include "platform/files.h"

// FILE_ATTRIBUTE_HIDDEN when `name` begins with "." and is not "." or "..", else 0.
uint32_t hidden_attribute(const char* name);

// Fills the attributes, times and size of `out` for the entry `name` of the folder `folder_fd`
// (AT_FDCWD to take `name` as a path; `extra_flags` may add AT_EMPTY_PATH), without following a
// final symbolic link; a link is asked once more for its target only to learn whether that is a
// folder. `shown_name` is the name whose leading "." makes the entry hidden. The name fields of
// `out` are left alone. Returns false with errno set.
bool read_entry_status(int folder_fd, const char* name, int extra_flags, const char* shown_name,
                       FindData* out);
