// The reparse data of a link: readlinkat through the link's own descriptor, the target made
// absolute and Windows-shaped without following anything further.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/examination.h"
#include "platform/paths.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/examination_fd.h"
#include "platform/posix/native_path.h"

namespace {

// The folder that holds the link of the Windows-shaped `link_path`, as the system resolves it
// (a link among the folders leads where it points), Windows-shaped and ending in "\" in `out`;
// the folder as written when it cannot be resolved.
void link_folder(const char* link_path, char* out, size_t size) {
  char native[NATIVE_PATH_SIZE];
  char real[PATH_MAX];
  out[0] = '\0';
  if (!native_path(link_path, native)) return;
  char* slash = std::strrchr(native, '/');
  if (slash) *(slash == native ? slash + 1 : slash) = '\0';
  const char* folder = realpath(native, real) ? real : native;
  size_t length = windows_path(folder, out, size);
  if (length + 2 <= size && length > 0 && out[length - 1] != '\\') std::strcpy(out + length, "\\");
}

// The target as an absolute Windows-shaped path: a relative target is read from the folder that
// holds the link; "." and ".." of the target are resolved lexically, nothing is followed.
bool absolute_target(const char* link_path, const char* target, char* out, size_t size) {
  char combined[2 * NATIVE_PATH_SIZE + 2];
  combined[0] = '\0';
  if (target[0] != '/') link_folder(link_path, combined, NATIVE_PATH_SIZE + 1);
  size_t folder = std::strlen(combined);
  if (folder + std::strlen(target) + 1 > sizeof combined) {
    set_last_error(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::strcpy(combined + folder, target);
  uint32_t length = full_path_name(combined, out, static_cast<uint32_t>(size));
  if (length == 0) return false;
  if (length >= size) {
    set_last_error(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return true;
}

}  // namespace

bool read_reparse_point(const ExaminationHandle* handle, const char* path, ReparsePoint* out) {
  int fd = examination_fd(handle);
  if (fd < 0) {
    set_last_error(ERROR_INVALID_HANDLE);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    set_last_error_from_errno(errno);
    return false;
  }
  if (!S_ISLNK(st.st_mode)) {
    set_last_error(ERROR_NOT_A_REPARSE_POINT);
    return false;
  }
  char target[NATIVE_PATH_SIZE];
  ssize_t length = readlinkat(fd, "", target, sizeof target);
  if (length < 0) {
    set_last_error_from_errno(errno);
    return false;
  }
  if (static_cast<size_t>(length) >= sizeof target) {
    set_last_error(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  target[length] = '\0';
  if (!absolute_target(path, target, out->print_name, sizeof out->print_name)) return false;
  out->tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(out->substitute_name, "\\??\\", 4);
  std::strcpy(out->substitute_name + 4, out->print_name);
  return true;
}
