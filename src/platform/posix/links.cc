// The identity behind a path: stat, which follows every symbolic link, gives device and inode.
#include "platform/links.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/native_path.h"

bool final_target_identity(const char* path, FileIdentity* out) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(path, native)) return false;
  struct stat status;
  if (stat(native, &status) != 0) {
    set_path_error(native, errno);
    return false;
  }
  out->volume = static_cast<uint64_t>(status.st_dev);
  out->file_id = static_cast<uint64_t>(status.st_ino);
  return true;
}
