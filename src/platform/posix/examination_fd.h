// What stands behind an examination handle on this platform: a file descriptor, opened with
// O_PATH when the handle may only read the file's facts.
#pragma once
#include <cstddef>

#include "platform/examination.h"

// The descriptor of a handle, or -1 for no handle.
inline int examination_fd(const ExaminationHandle* handle) {
  return examination_handle_valid(handle) ? static_cast<int>(handle->native - 1) : -1;
}

// True when the descriptor holds no open file description of its own (O_PATH): the calls that
// need one go through the descriptor's name in /proc/self/fd.
inline bool examination_fd_is_path_only(const ExaminationHandle* handle) {
  return handle->access == EXAMINE_ATTRIBUTES;
}

// Writes "/proc/self/fd/<fd>" into `out` of `size` bytes.
void examination_fd_path(int fd, char* out, size_t size);
