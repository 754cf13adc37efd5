// Volumes: the facts of the volume whose root a path names, and the space on the disk that holds
// a path.
#pragma once
#include <cstdint>

// The volume query refuses a path that is not the root of a volume with this code, so that the
// caller can shorten the path one component at a time until it reaches the root.
constexpr uint32_t ERROR_DIR_NOT_ROOT = 144;

// File-system capability flags of a volume.
constexpr uint32_t FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
constexpr uint32_t FILE_CASE_PRESERVED_NAMES = 0x00000002;
constexpr uint32_t FILE_UNICODE_ON_DISK = 0x00000004;
constexpr uint32_t FILE_PERSISTENT_ACLS = 0x00000008;
constexpr uint32_t FILE_FILE_COMPRESSION = 0x00000010;
constexpr uint32_t FILE_VOLUME_QUOTAS = 0x00000020;
constexpr uint32_t FILE_SUPPORTS_SPARSE_FILES = 0x00000040;
constexpr uint32_t FILE_SUPPORTS_REPARSE_POINTS = 0x00000080;
constexpr uint32_t FILE_VOLUME_IS_COMPRESSED = 0x00008000;
constexpr uint32_t FILE_SUPPORTS_OBJECT_IDS = 0x00010000;
constexpr uint32_t FILE_SUPPORTS_ENCRYPTION = 0x00020000;
constexpr uint32_t FILE_NAMED_STREAMS = 0x00040000;
constexpr uint32_t FILE_READ_ONLY_VOLUME = 0x00080000;
constexpr uint32_t FILE_SEQUENTIAL_WRITE_ONCE = 0x00100000;
constexpr uint32_t FILE_SUPPORTS_TRANSACTIONS = 0x00200000;
constexpr uint32_t FILE_SUPPORTS_HARD_LINKS = 0x00400000;
constexpr uint32_t FILE_SUPPORTS_EXTENDED_ATTRIBUTES = 0x00800000;
constexpr uint32_t FILE_SUPPORTS_OPEN_BY_FILE_ID = 0x01000000;
constexpr uint32_t FILE_SUPPORTS_USN_JOURNAL = 0x02000000;

constexpr int MAX_VOLUME_NAME_CHARS = 260;
constexpr int MAX_FILE_SYSTEM_NAME_CHARS = 63;

struct VolumeInfo {
  char name[MAX_VOLUME_NAME_CHARS + 1];  // the volume label, "" when it has none
  uint32_t serial;
  uint32_t max_component_length;                     // the longest name the file system takes
  uint32_t flags;                                    // FILE_* capabilities above
  char file_system[MAX_FILE_SYSTEM_NAME_CHARS + 1];  // "EXT4", "TMPFS", ...
};

// Fills `out` with the facts of the volume whose root is `root` ("C:\" or the folder of a
// mount point, with or without its trailing separator). Returns false with the last error set:
// ERROR_DIR_NOT_ROOT when the folder lies on a volume but is not its root, the error of the path
// otherwise (ERROR_PATH_NOT_FOUND for an unknown drive, ERROR_BAD_NETPATH, ...).
bool volume_information(const char* root, VolumeInfo* out);

// The space of the disk that holds a path, in bytes.
struct DiskSpace {
  uint64_t caller_free;  // free bytes the calling user may take
  uint64_t total;
  uint64_t total_free;  // free bytes, including those reserved for the system
};

// Fills `out` for the disk that holds `path` (any folder on it). Returns false with the last
// error set.
bool disk_free_space(const char* path, DiskSpace* out);
