// The identity behind a path: stat, which follows every symbolic link, gives device and inode.
#include "platform/links.h"

#include "platform/posix/path_status.h"

bool final_target_identity(const char* path, FileIdentity* out) {
  struct stat status;
  if (!stat_windows_path(path, &status)) return false;
  out->volume = static_cast<uint64_t>(status.st_dev);
  out->file_id = static_cast<uint64_t>(status.st_ino);
  return true;
}
