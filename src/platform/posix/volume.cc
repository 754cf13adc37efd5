// Volumes on Linux: a volume is a mount; its root is the mount point. The facts come from the
// mount table, statvfs and the labels that /dev/disk/by-label links to their devices.
#include "platform/volume.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/mount_table.h"
#include "platform/posix/native_path.h"

namespace {

constexpr const char* MOUNT_TABLE = "/proc/self/mountinfo";
constexpr const char* LABEL_FOLDER = "/dev/disk/by-label";

constexpr uint32_t POSIX_NAMES = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES;
// What the native Linux file systems share: names as given, holes, symbolic links (shown as
// reparse points), extended attributes (shown as named streams) and hard links.
constexpr uint32_t NATIVE_FEATURES = POSIX_NAMES | FILE_SUPPORTS_SPARSE_FILES |
                                     FILE_SUPPORTS_REPARSE_POINTS | FILE_NAMED_STREAMS |
                                     FILE_SUPPORTS_HARD_LINKS | FILE_SUPPORTS_EXTENDED_ATTRIBUTES;

struct FileSystemFeatures {
  const char* type;
  uint32_t flags;
};

const FileSystemFeatures FEATURES[] = {
    {"ext2", NATIVE_FEATURES},
    {"ext3", NATIVE_FEATURES},
    {"ext4", NATIVE_FEATURES},
    {"xfs", NATIVE_FEATURES},
    {"btrfs", NATIVE_FEATURES},
    {"f2fs", NATIVE_FEATURES},
    {"zfs", NATIVE_FEATURES},
    {"jfs", NATIVE_FEATURES},
    {"reiserfs", NATIVE_FEATURES},
    {"tmpfs", NATIVE_FEATURES},
    {"overlay", NATIVE_FEATURES},
    {"nfs", POSIX_NAMES | FILE_SUPPORTS_SPARSE_FILES | FILE_SUPPORTS_REPARSE_POINTS |
                FILE_SUPPORTS_HARD_LINKS},
    {"nfs4", NATIVE_FEATURES},
    {"ntfs", FILE_CASE_PRESERVED_NAMES | FILE_SUPPORTS_SPARSE_FILES | FILE_SUPPORTS_REPARSE_POINTS |
                 FILE_NAMED_STREAMS | FILE_SUPPORTS_HARD_LINKS},
    {"ntfs3", FILE_CASE_PRESERVED_NAMES | FILE_SUPPORTS_SPARSE_FILES |
                  FILE_SUPPORTS_REPARSE_POINTS | FILE_NAMED_STREAMS | FILE_SUPPORTS_HARD_LINKS},
    {"vfat", FILE_CASE_PRESERVED_NAMES},
    {"exfat", FILE_CASE_PRESERVED_NAMES},
    {"msdos", 0},
    {"iso9660", 0},
};

// The capabilities of a file-system type; an unknown type keeps names as given and nothing more.
uint32_t type_features(const char* type) {
  for (const FileSystemFeatures& entry : FEATURES)
    if (std::strcmp(entry.type, type) == 0) return entry.flags;
  return POSIX_NAMES;
}

// Reads the whole mount table into `text`. False with the last error set.
bool read_mount_table(std::string* text) {
  FILE* file = std::fopen(MOUNT_TABLE, "r");
  if (!file) {
    set_last_error_from_errno(errno);
    return false;
  }
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text->append(chunk, n);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) set_last_error(ERROR_NOT_READY);
  return !failed;
}

// The names in /dev/disk/by-label escape unsafe bytes as "\xNN"; the label is the name with
// them undone.
void unescape_label(const char* name, char* out, size_t size) {
  size_t used = 0;
  for (const char* p = name; *p && used + 1 < size; ++p) {
    char c = *p;
    if (c == '\\' && p[1] == 'x' && std::isxdigit(static_cast<unsigned char>(p[2])) &&
        std::isxdigit(static_cast<unsigned char>(p[3]))) {
      char hex[3] = {p[2], p[3], '\0'};
      c = static_cast<char>(std::strtoul(hex, nullptr, 16));
      p += 3;
    }
    out[used++] = c;
  }
  out[used] = '\0';
}

// The label whose link in /dev/disk/by-label names the device major:minor; "" when none does.
void device_label(uint32_t major_number, uint32_t minor_number, char* out, size_t size) {
  out[0] = '\0';
  DIR* folder = opendir(LABEL_FOLDER);
  if (!folder) return;
  while (dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    std::string link = std::string(LABEL_FOLDER) + "/" + entry->d_name;
    struct stat status;
    if (stat(link.c_str(), &status) != 0 || !S_ISBLK(status.st_mode)) continue;
    if (major(status.st_rdev) == major_number && minor(status.st_rdev) == minor_number) {
      unescape_label(entry->d_name, out, size);
      break;
    }
  }
  closedir(folder);
}

void copy_upper(const char* text, char* out, size_t size) {
  size_t used = 0;
  for (const char* p = text; *p && used + 1 < size; ++p)
    out[used++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  out[used] = '\0';
}

// The native path without trailing separators (a lone "/" keeps its one).
void trim_separators(char* path) {
  size_t length = std::strlen(path);
  while (length > 1 && path[length - 1] == '/') path[--length] = '\0';
}

}  // namespace

bool volume_information(const char* root, VolumeInfo* out) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(root, native)) return false;
  trim_separators(native);
  std::string table;
  if (!read_mount_table(&table)) return false;
  MountEntry mount;
  if (!find_mount(table.c_str(), native, &mount)) {
    set_last_error(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (std::strcmp(mount.mount_point, native) != 0) {
    set_last_error(ERROR_DIR_NOT_ROOT);
    return false;
  }
  struct statvfs facts;
  if (statvfs(native, &facts) != 0) {
    set_path_error(native, errno);
    return false;
  }
  device_label(mount.major, mount.minor, out->name, sizeof out->name);
  out->serial = static_cast<uint32_t>(facts.f_fsid);
  out->max_component_length = static_cast<uint32_t>(facts.f_namemax);
  out->flags = type_features(mount.file_system);
  if (facts.f_flag & ST_RDONLY) out->flags |= FILE_READ_ONLY_VOLUME;
  copy_upper(mount.file_system, out->file_system, sizeof out->file_system);
  return true;
}

bool disk_free_space(const char* path, DiskSpace* out) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(path, native)) return false;
  struct statvfs facts;
  if (statvfs(native, &facts) != 0) {
    set_path_error(native, errno);
    return false;
  }
  uint64_t unit = facts.f_frsize ? facts.f_frsize : facts.f_bsize;
  out->caller_free = static_cast<uint64_t>(facts.f_bavail) * unit;
  out->total = static_cast<uint64_t>(facts.f_blocks) * unit;
  out->total_free = static_cast<uint64_t>(facts.f_bfree) * unit;
  return true;
}
