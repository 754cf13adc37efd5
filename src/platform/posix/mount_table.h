// The mount table as /proc/self/mountinfo gives it: one mount per line, read here from a text so
// that the parsing needs no system.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/posix/native_path.h"

struct MountEntry {
  uint32_t mount_id;
  uint32_t parent_id;
  uint32_t major;  // the device that the mounted file system lives on
  uint32_t minor;
  char mount_point[NATIVE_PATH_SIZE];  // unescaped, no trailing "/" except for "/" itself
  char file_system[64];                // the type, as "ext4" or "fuse.sshfs"
  char source[NATIVE_PATH_SIZE];       // the mount source, unescaped ("/dev/sda1", "tmpfs")
};

// Parses one line of the table (`length` bytes, without its line end): mount and parent ids,
// "major:minor", root, mount point, options, optional fields up to "-", type, source. The
// octal escapes of the kernel ("\040" for a blank, "\011", "\012", "\134") are undone. Returns
// false for a line that lacks any of these fields or whose mount point does not fit.
bool parse_mount_line(const char* line, size_t length, MountEntry* out);

// Finds in the whole table `text` the mount that holds the native absolute path `path`: the one
// whose mount point is the longest prefix of it by whole components. Of mounts on the same point
// the one stacked on the other wins (its parent is the other mount), else the one listed last.
// Returns false when no line of the table holds the path.
bool find_mount(const char* text, const char* path, MountEntry* out);

// True when the mount point `mount_point` (no trailing "/" except "/") is `path` itself or a
// folder above it.
bool mount_point_holds(const char* mount_point, const char* path);
