#include "platform/volume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/posix/mount_table.h"
#include "temp_folder.h"

namespace {

struct LineCase {
  const char* line;
  const char* mount_point;
  const char* file_system;
  const char* source;
  uint32_t major, minor;
};

TEST(MountTable, LinesAreParsedWithTheirEscapesUndone) {
  const LineCase cases[] = {
      {"28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard", "/", "ext4", "/dev/vda", 254, 0},
      // Optional fields before the separator; a blank, a tab and a backslash escaped.
      {"61 28 8:17 / /mnt/my\\040disk\\011x\\134y rw shared:1 master:2 - vfat /dev/sdb1 rw",
       "/mnt/my disk\tx\\y", "vfat", "/dev/sdb1", 8, 17},
      // A bind mount: the root inside the file system differs, the mount point is what counts.
      {"70 28 254:0 /srv/data /data rw - ext4 /dev/vda rw", "/data", "ext4", "/dev/vda", 254, 0},
      {"80 28 0:45 / /merged rw - overlay overlay rw,lowerdir=/l,upperdir=/u", "/merged", "overlay",
       "overlay", 0, 45},
      // A backslash that starts no octal escape stays as it is.
      {"81 28 0:46 / /odd\\x rw - tmpfs tmpfs rw", "/odd\\x", "tmpfs", "tmpfs", 0, 46},
      {"82 28 0:46 / /cut\\04 rw - tmpfs tmpfs rw", "/cut\\04", "tmpfs", "tmpfs", 0, 46},
  };
  const char* const bad_lines[] = {
      "28 1 254:0 / / rw,relatime ext4 /dev/vda rw",  // no "-" separator
      "28 1 254:0 / / rw - ext4",                     // no source
      "28 1 254 / / rw - ext4 /dev/vda rw",           // no minor number
      "x 1 254:0 / / rw - ext4 /dev/vda rw",
      "28 1 254:0 / relative rw - ext4 /dev/vda rw",
      "",
  };
  for (const char* line : bad_lines) {
    MountEntry entry = {};
    EXPECT_FALSE(parse_mount_line(line, std::strlen(line), &entry)) << line;
  }
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    MountEntry entry = {};
    ASSERT_TRUE(parse_mount_line(c.line, std::strlen(c.line), &entry));
    EXPECT_STREQ(entry.mount_point, c.mount_point);
    EXPECT_STREQ(entry.file_system, c.file_system);
    EXPECT_STREQ(entry.source, c.source);
    EXPECT_EQ(entry.major, c.major);
    EXPECT_EQ(entry.minor, c.minor);
  }
}

TEST(MountTable, TheLongestWholeComponentPrefixHoldsThePath) {
  // Children listed before their parent, two mounts stacked on /dev/pts (the upper one listed
  // first here), and a mount point whose name is a prefix of a sibling's.
  const char* table =
      "30 27 0:27 / /dev/pts rw - devpts upper rw\n"
      "22 28 0:21 / /proc rw - proc proc rw\n"
      "27 24 0:25 / /dev/pts rw - devpts lower rw\n"
      "24 28 0:6 / /dev rw - devtmpfs devtmpfs rw\n"
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "61 28 8:17 / /mnt/my\\040disk rw - vfat /dev/sdb1 rw\n"
      "garbage line\n"
      "62 28 0:50 / /home rw - xfs /dev/sdc rw";
  struct {
    const char* path;
    const char* mount_point;
    const char* source;
  } cases[] = {
      {"/", "/", "/dev/vda"},
      {"/usr/lib", "/", "/dev/vda"},
      {"/proc", "/proc", "proc"},
      {"/procx", "/", "/dev/vda"},
      {"/dev/pts/3", "/dev/pts", "upper"},
      {"/dev/null", "/dev", "devtmpfs"},
      {"/mnt/my disk/a b", "/mnt/my disk", "/dev/sdb1"},
      {"/mnt/my diskette", "/", "/dev/vda"},
      {"/home/", "/home", "/dev/sdc"},  // the last line has no line end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    MountEntry entry = {};
    ASSERT_TRUE(find_mount(table, c.path, &entry));
    EXPECT_STREQ(entry.mount_point, c.mount_point);
    EXPECT_STREQ(entry.source, c.source);
  }
  MountEntry entry = {};
  EXPECT_FALSE(find_mount("22 28 0:21 / /proc rw - proc proc rw\n", "/usr", &entry));
  EXPECT_FALSE(find_mount("", "/", &entry));
}

TEST(Volume, OnlyAMountPointIsAVolumeRoot) {
  VolumeInfo info = {};
  ASSERT_TRUE(volume_information("C:\\", &info)) << last_error();
  EXPECT_NE(info.file_system[0], '\0');
  for (const char* p = info.file_system; *p; ++p) EXPECT_FALSE(*p >= 'a' && *p <= 'z');
  EXPECT_GT(info.max_component_length, 0u);

  // A folder made just now is no mount point: the caller is told to try its parent.
  TempFolder folder;
  ASSERT_FALSE(folder.native().empty());
  std::string root = folder.windows() + "\\";
  EXPECT_FALSE(volume_information(root.c_str(), &info));
  EXPECT_EQ(last_error(), ERROR_DIR_NOT_ROOT);

  EXPECT_FALSE(volume_information("Q:\\", &info));
  EXPECT_NE(last_error(), ERROR_DIR_NOT_ROOT);
  EXPECT_FALSE(volume_information("\\\\server\\share\\", &info));
  EXPECT_EQ(last_error(), ERROR_BAD_NETPATH);
}

TEST(Volume, DiskSpaceOfAnyFolder) {
  TempFolder folder;
  ASSERT_FALSE(folder.native().empty());
  DiskSpace space = {};
  ASSERT_TRUE(disk_free_space(folder.windows().c_str(), &space)) << last_error();
  EXPECT_GT(space.total, 0u);
  EXPECT_LE(space.total_free, space.total);
  EXPECT_LE(space.caller_free, space.total_free);
  EXPECT_FALSE(disk_free_space(folder.windows("missing").c_str(), &space));
  EXPECT_EQ(last_error(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
