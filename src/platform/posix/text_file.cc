// A regular file opened by stream: stat (following links) before fopen, so that nothing but a
// regular file is ever opened.
#include "platform/text_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/posix/native_path.h"

FILE* open_regular_file(const char* path, const char* mode) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(path, native)) return nullptr;
  struct stat status;
  if (stat(native, &status) != 0) {
    set_path_error(native, errno);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    set_last_error(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  FILE* stream = fopen(native, mode);
  if (!stream) set_path_error(native, errno);
  return stream;
}
