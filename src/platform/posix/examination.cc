// Examination handles: open(2) at three access levels, fstat and statx through the descriptor,
// futimens for the times, st_blocks for the allocated size.
#include "platform/examination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/examination_fd.h"
#include "platform/posix/file_status.h"
#include "platform/posix/native_path.h"
#include "platform/posix/path_status.h"
#include "platform/time.h"

namespace {

// Every examination descriptor: closed on exec, never the controlling terminal, and a FIFO or
// device that nobody writes to does not hold the listing up.
constexpr int COMMON_FLAGS = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int access_flags(ExaminationAccess access) {
  if (access == EXAMINE_READ_WRITE) return O_RDWR;
  if (access == EXAMINE_READ) return O_RDONLY;
  return O_PATH;
}

bool is_folder(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// A FIFO, socket or device node: opening one for its content may act on it (a terminal, a
// watchdog, a tape) and reading a FIFO takes what its writer meant for another reader, so only
// their facts are read. `follow` says whether a final link leads to what is asked about.
bool is_special(const char* native, bool follow) {
  struct stat st;
  if ((follow ? stat(native, &st) : lstat(native, &st)) != 0) return false;
  return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
}

// Follows a final link; a folder is refused as it is without backup semantics, and a special
// file is opened only for its facts.
int open_following(const char* native, ExaminationAccess access) {
  if (access != EXAMINE_ATTRIBUTES && is_special(native, true)) {
    errno = EACCES;
    return -1;
  }
  int fd = open(native, access_flags(access) | COMMON_FLAGS);
  if (fd < 0) return -1;
  if (access != EXAMINE_READ_WRITE && is_folder(fd)) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// Opens the entry itself: a link is held as a link (Linux holds one only with O_PATH), a folder
// asked for writing is opened for reading (its times can still be set by its owner), a special
// file is held for its facts only.
int open_entry_itself(const char* native, ExaminationAccess* access) {
  if (*access != EXAMINE_ATTRIBUTES && is_special(native, false)) *access = EXAMINE_ATTRIBUTES;
  int fd = open(native, access_flags(*access) | COMMON_FLAGS | O_NOFOLLOW);
  if (fd >= 0 || *access == EXAMINE_ATTRIBUTES) return fd;
  if (errno == ELOOP) {
    *access = EXAMINE_ATTRIBUTES;
    return open(native, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  }
  if (errno == EISDIR) {
    *access = EXAMINE_READ;
    return open(native, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | COMMON_FLAGS);
  }
  return -1;
}

void zero(ExaminationHandle* handle) {
  handle->native = 0;
  handle->access = EXAMINE_ATTRIBUTES;
}

bool fail_without_handle() {
  set_last_error(ERROR_INVALID_HANDLE);
  return false;
}

bool fstat_of(const ExaminationHandle* handle, struct stat* st) {
  int fd = examination_fd(handle);
  if (fd < 0) return fail_without_handle();
  if (fstat(fd, st) == 0) return true;
  set_last_error_from_errno(errno);
  return false;
}

struct timespec timespec_of(const uint64_t* filetime) {
  struct timespec spec = {0, UTIME_OMIT};
  if (!filetime) return spec;
  int64_t seconds;
  uint32_t nanoseconds;
  filetime_to_unix_time(*filetime, &seconds, &nanoseconds);
  spec.tv_sec = static_cast<time_t>(seconds);
  spec.tv_nsec = static_cast<long>(nanoseconds);
  return spec;
}

}  // namespace

void examination_fd_path(int fd, char* out, size_t size) {
  std::snprintf(out, size, "/proc/self/fd/%d", fd);
}

bool open_examination_handle(const char* path, ExaminationAccess access, uint32_t flags,
                             ExaminationHandle* out) {
  zero(out);
  char native[NATIVE_PATH_SIZE];
  if (!native_path(path, native)) return false;
  int fd = (flags & EXAMINE_REPARSE_POINT) ? open_entry_itself(native, &access)
                                           : open_following(native, access);
  if (fd < 0) {
    set_path_error(native, errno);
    return false;
  }
  out->native = static_cast<uintptr_t>(fd) + 1;
  out->access = access;
  return true;
}

bool close_examination_handle(ExaminationHandle* handle) {
  int fd = examination_fd(handle);
  if (fd < 0) return fail_without_handle();
  zero(handle);
  // The descriptor is released even when close reports an error: retrying could close another.
  if (close(fd) == 0) return true;
  set_last_error_from_errno(errno);
  return false;
}

uint32_t examination_handle_value(const ExaminationHandle* handle) {
  int fd = examination_fd(handle);
  return fd < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(fd);
}

bool file_information_by_handle(const ExaminationHandle* handle, FileFacts* out) {
  struct stat st;
  if (!fstat_of(handle, &st)) return false;
  FindData data;
  if (!read_entry_status(examination_fd(handle), "", AT_EMPTY_PATH, "", &data)) {
    set_last_error_from_errno(errno);
    return false;
  }
  uint64_t device = static_cast<uint64_t>(st.st_dev);
  uint64_t index = static_cast<uint64_t>(st.st_ino);
  out->attributes = data.attributes;
  out->creation_time = data.creation_time;
  out->access_time = data.access_time;
  out->write_time = data.write_time;
  out->volume_serial = static_cast<uint32_t>(device ^ (device >> 32));
  out->size = data.size;
  out->links = static_cast<uint32_t>(st.st_nlink);
  out->index_high = static_cast<uint32_t>(index >> 32);
  out->index_low = static_cast<uint32_t>(index);
  return true;
}

bool set_file_time(const ExaminationHandle* handle, const uint64_t* creation,
                   const uint64_t* access, const uint64_t* write) {
  int fd = examination_fd(handle);
  if (fd < 0) return fail_without_handle();
  if (handle->access != EXAMINE_READ_WRITE) {
    set_last_error(ERROR_ACCESS_DENIED);
    return false;
  }
  (void)creation;  // the birth time cannot be changed here
  if (!access && !write) return true;
  struct timespec times[2] = {timespec_of(access), timespec_of(write)};
  if (futimens(fd, times) == 0) return true;
  set_last_error_from_errno(errno);
  return false;
}

bool allocated_file_size(const ExaminationHandle* handle, uint64_t* out) {
  struct stat st;
  if (!fstat_of(handle, &st)) return false;
  *out = static_cast<uint64_t>(st.st_blocks) * 512;
  return true;
}

bool compressed_file_size(const char* path, uint64_t* out) {
  struct stat st;
  if (!stat_windows_path(path, &st)) return false;
  *out = static_cast<uint64_t>(st.st_blocks) * 512;
  return true;
}
