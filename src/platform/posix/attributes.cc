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

// The facts of one entry that the attributes, times and size come from.
struct EntryStatus {
  uint32_t mode;
  uint64_t size;
  uint64_t blocks;
  uint64_t flags;  // statx attribute bits (compressed, immutable, ...)
  struct statx_timestamp access, write, birth;
  bool has_birth;
};

constexpr unsigned STATUS_MASK =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_ATIME | STATX_MTIME | STATX_BTIME;

statx_timestamp timestamp_from(const struct timespec& time) {
  statx_timestamp stamp{};
  stamp.tv_sec = time.tv_sec;
  stamp.tv_nsec = static_cast<uint32_t>(time.tv_nsec);
  return stamp;
}

// The same facts from fstatat, for kernels or sandboxes without statx.
bool query_with_stat(int folder_fd, const char* name, int flags, EntryStatus* status) {
  struct stat st;
  if (fstatat(folder_fd, name, &st, flags) != 0) return false;
  status->mode = st.st_mode;
  status->size = static_cast<uint64_t>(st.st_size);
  status->blocks = static_cast<uint64_t>(st.st_blocks);
  status->flags = 0;
  status->access = timestamp_from(st.st_atim);
  status->write = timestamp_from(st.st_mtim);
  status->has_birth = false;
  return true;
}

bool query_status(int folder_fd, const char* name, int extra_flags, EntryStatus* status) {
  static std::atomic<bool> statx_missing{false};
  int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | extra_flags;
  if (!statx_missing.load(std::memory_order_relaxed)) {
    struct statx stx;
    if (statx(folder_fd, name, flags, STATUS_MASK, &stx) == 0) {
      status->mode = stx.stx_mode;
      status->size = stx.stx_size;
      status->blocks = stx.stx_blocks;
      status->flags = stx.stx_attributes;
      status->access = stx.stx_atime;
      status->write = stx.stx_mtime;
      status->birth = stx.stx_btime;
      status->has_birth = (stx.stx_mask & STATX_BTIME) != 0;
      return true;
    }
    if (errno != ENOSYS) return false;
    statx_missing.store(true, std::memory_order_relaxed);
  }
  return query_with_stat(folder_fd, name, flags, status);
}

uint32_t type_attributes(const EntryStatus& status, bool link_to_folder) {
  uint32_t mode = status.mode;
  uint32_t bits = 0;
  if (S_ISDIR(mode)) bits |= FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISLNK(mode)) {
    bits |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (link_to_folder) bits |= FILE_ATTRIBUTE_DIRECTORY;
  }
  if (S_ISSOCK(mode) || S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode)) {
    bits |= FILE_ATTRIBUTE_SYSTEM;
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) bits |= FILE_ATTRIBUTE_DEVICE;
  if (S_ISREG(mode)) {
    if ((status.flags & STATX_ATTR_NODUMP) == 0) bits |= FILE_ATTRIBUTE_ARCHIVE;
    if (status.blocks * 512 < status.size) bits |= FILE_ATTRIBUTE_SPARSE_FILE;
  }
  return bits;
}

uint32_t entry_attributes(const EntryStatus& status, bool link_to_folder, const char* name) {
  uint32_t bits = type_attributes(status, link_to_folder) | hidden_attribute(name);
  // An immutable or append-only file cannot be written: read-only. SYSTEM comes from the entry
  // type alone, so that the folder read tells it without a status query.
  if ((status.mode & S_IWUSR) == 0) bits |= FILE_ATTRIBUTE_READONLY;
  if (status.flags & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) bits |= FILE_ATTRIBUTE_READONLY;
  if (status.flags & STATX_ATTR_COMPRESSED) bits |= FILE_ATTRIBUTE_COMPRESSED;
  if (status.flags & STATX_ATTR_ENCRYPTED) bits |= FILE_ATTRIBUTE_ENCRYPTED;
  if (bits == 0 && S_ISREG(status.mode)) bits = FILE_ATTRIBUTE_NORMAL;
  return bits;
}

uint64_t filetime_of(const statx_timestamp& stamp) {
  return unix_time_to_filetime(stamp.tv_sec, stamp.tv_nsec);
}

bool points_to_folder(int folder_fd, const char* name) {
  struct stat target;
  return fstatat(folder_fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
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
  EntryStatus status;
  if (!query_status(folder_fd, name, extra_flags, &status)) return false;
  bool link_to_folder = S_ISLNK(status.mode) && points_to_folder(folder_fd, name);
  out->attributes = entry_attributes(status, link_to_folder, shown_name);
  out->write_time = filetime_of(status.write);
  out->access_time = filetime_of(status.access);
  out->creation_time = status.has_birth ? filetime_of(status.birth) : out->write_time;
  out->size = S_ISREG(status.mode) ? status.size : 0;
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
