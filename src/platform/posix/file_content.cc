// File content through an examination descriptor: lseek, read (retried after a signal) and
// posix_fadvise.
#include "platform/file_content.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/examination_fd.h"

namespace {

// The descriptor of a handle that may read the content, or -1 with ERROR_INVALID_HANDLE: an
// O_PATH descriptor holds no open file to read.
int content_fd(const ExaminationHandle* handle) {
  int fd = examination_fd(handle);
  if (fd < 0 || examination_fd_is_path_only(handle)) {
    set_last_error(ERROR_INVALID_HANDLE);
    return -1;
  }
  return fd;
}

}  // namespace

bool rewind_examination_handle(const ExaminationHandle* handle) {
  int fd = content_fd(handle);
  if (fd < 0) return false;
  if (lseek(fd, 0, SEEK_SET) == 0) return true;
  set_last_error_from_errno(errno);
  return false;
}

bool read_examination_handle(const ExaminationHandle* handle, void* buffer, size_t size,
                             size_t* done) {
  *done = 0;
  int fd = content_fd(handle);
  if (fd < 0) return false;
  for (;;) {
    ssize_t got = read(fd, buffer, size);
    if (got >= 0) {
      *done = static_cast<size_t>(got);
      return true;
    }
    if (errno == EINTR) continue;
    set_last_error_from_errno(errno);
    return false;
  }
}

void advise_sequential_read(const ExaminationHandle* handle) {
  int fd = examination_fd(handle);
  if (fd < 0 || examination_fd_is_path_only(handle)) return;
  (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}
