// The descriptors the test process has open, to check that a search gives back what it took.
#pragma once

#include <dirent.h>

#include <cstddef>

inline size_t open_descriptors() {
  size_t count = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (readdir(fds) != nullptr) ++count;
  closedir(fds);
  return count;
}
