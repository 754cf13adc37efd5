// Linux file status onto Windows attribute bits, FILETIMEs and sizes; GetFileAttributes.
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/posix/file_status.h"
#include "platform/posix/native_path.h"
#include "platform/time.h"

namespace {

constexpr unsigned STATUS_MASK =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_ATIME | STATX_MTIME | STATX_BTIME;

statx_timestamp timestamp_from(const struct timespec& time) {
  statx_timestamp stamp{};
  stamp.tv_sec = time.tv_sec;
  stamp.tv_nsec = static_cast<uint32_t>(time.tv_nsec);
  return stamp;
}

// The same facts from fstatat, in the statx record, for kernels or sandboxes without statx:
// no attribute bits and no birth time.
bool query_with_stat(int folder_fd, const char* name, int flags, struct statx* status) {
  struct stat st;
  if (fstatat(folder_fd, name, &st, flags) != 0) return false;
  status->stx_mask = STATUS_MASK & ~STATX_BTIME;
  status->stx_mode = static_cast<uint16_t>(st.st_mode);
  status->stx_size = static_cast<uint64_t>(st.st_size);
  status->stx_blocks = static_cast<uint64_t>(st.st_blocks);
  status->stx_attributes = 0;
  status->stx_atime = timestamp_from(st.st_atim);
  status->stx_mtime = timestamp_from(st.st_mtim);
  return true;
}

bool query_status(int folder_fd, const char* name, int extra_flags, struct statx* status) {
  static std::atomic<bool> statx_missing{false};
  int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | extra_flags;
  if (!statx_missing.load(std::memory_order_relaxed)) {
    if (statx(folder_fd, name, flags, STATUS_MASK, status) == 0) return true;
    if (errno != ENOSYS) return false;
    statx_missing.store(true, std::memory_order_relaxed);
  }
  return query_with_stat(folder_fd, name, flags, status);
}

bool points_to_folder(int folder_fd, const char* name) {
  struct stat target;
  return fstatat(folder_fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

// The attribute bits that the entry type gives, with the facts that only a regular file has:
// the archive bit unless it is marked not to be dumped, and the sparse bit when it holds fewer
// blocks than its size needs.
uint32_t type_attributes(const struct statx& status, int folder_fd, const char* name) {
  switch (status.stx_mode & S_IFMT) {
    case S_IFREG: {
      uint32_t bits = (status.stx_attributes & STATX_ATTR_NODUMP) ? 0 : FILE_ATTRIBUTE_ARCHIVE;
      if (status.stx_blocks * 512 < status.stx_size) bits |= FILE_ATTRIBUTE_SPARSE_FILE;
      return bits;
    }
    case S_IFDIR:
      return FILE_ATTRIBUTE_DIRECTORY;
    case S_IFLNK:
      // A link is asked once more, for its target, only to learn whether that is a folder.
      return points_to_folder(folder_fd, name)
                 ? FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY
                 : FILE_ATTRIBUTE_REPARSE_POINT;
    case S_IFCHR:
    case S_IFBLK:
      return FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
    case S_IFSOCK:
    case S_IFIFO:
      return FILE_ATTRIBUTE_SYSTEM;
    default:
      return 0;
  }
}

// The attribute bits of an entry: its type's, hidden by its name, read-only without the owner's
// write permission, and the file system's own bits (looked at one by one only when any is set).
uint32_t entry_attributes(const struct statx& status, int folder_fd, const char* name,
                          const char* shown_name) {
  uint32_t bits = type_attributes(status, folder_fd, name) | hidden_attribute(shown_name);
  if ((status.stx_mode & S_IWUSR) == 0) bits |= FILE_ATTRIBUTE_READONLY;
  constexpr uint64_t NAMED_FLAGS =
      STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND | STATX_ATTR_COMPRESSED | STATX_ATTR_ENCRYPTED;
  if (uint64_t flags = status.stx_attributes & NAMED_FLAGS) {
    // An immutable or append-only file cannot be written: read-only. SYSTEM comes from the
    // entry type alone, so that the folder read tells it without a status query.
    if (flags & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) bits |= FILE_ATTRIBUTE_READONLY;
    if (flags & STATX_ATTR_COMPRESSED) bits |= FILE_ATTRIBUTE_COMPRESSED;
    if (flags & STATX_ATTR_ENCRYPTED) bits |= FILE_ATTRIBUTE_ENCRYPTED;
  }
  if (bits == 0 && S_ISREG(status.stx_mode)) bits = FILE_ATTRIBUTE_NORMAL;
  return bits;
}

uint64_t filetime_of(const statx_timestamp& stamp) {
  return unix_time_to_filetime(stamp.tv_sec, stamp.tv_nsec);
}

const char* last_component(const char* native) {
  const char* end = native + strlen(native);
  while (end > native && end[-1] == '/') --end;
  const char* start = end;
  while (start > native && start[-1] != '/') --start;
  return start;
}

}  // namespace

uint32_t hidden_attribute(const char* name) {
  if (name[0] != '.') return 0;
  if (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')) return 0;
  if (name[1] == '/' || (name[1] == '.' && name[2] == '/')) return 0;
  return FILE_ATTRIBUTE_HIDDEN;
}

bool read_entry_status(int folder_fd, const char* name, int extra_flags, const char* shown_name,
                       FindData* out) {
  StatusFacts facts;
  if (!read_status_facts(folder_fd, name, extra_flags, shown_name, &facts)) return false;
  put_status_facts(facts, out);
  return true;
}

bool read_status_facts(int folder_fd, const char* name, int extra_flags, const char* shown_name,
                       StatusFacts* out) {
  struct statx status;
  if (!query_status(folder_fd, name, extra_flags, &status)) return false;
  out->attributes = entry_attributes(status, folder_fd, name, shown_name);
  out->write_time = filetime_of(status.stx_mtime);
  out->access_time = filetime_of(status.stx_atime);
  out->creation_time =
      (status.stx_mask & STATX_BTIME) ? filetime_of(status.stx_btime) : out->write_time;
  out->size = S_ISREG(status.stx_mode) ? status.stx_size : 0;
  return true;
}

uint32_t file_attributes(const char* path) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(path, native)) return INVALID_FILE_ATTRIBUTES;
  FindData data;
  if (!read_entry_status(AT_FDCWD, native, 0, last_component(native), &data)) {
    set_path_error(native, errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  return data.attributes;
}
