/*
 * Checks how facts of the Linux file system turn into Windows attribute bits, error codes and file
 * times. The fixture's temporary folder supplies each entry under two spellings: the native path,
 * through which a test prepares it with Linux calls, and the Windows path, which goes to the code
 * under test. Most checks go through file_attributes; the last one reads the times that a search
 * returns.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/time.h"
#include "temp_folder.h"

namespace {

class AttributesTest : public ::testing::Test {
 protected:
  uint32_t attributes_of(const std::string& name) {
    return file_attributes(folder_.windows(name).c_str());
  }
  TempFolder folder_;
};

TEST_F(AttributesTest, LinuxFactsBecomeWindowsBits) {
  folder_.write_file("plain", "x");
  folder_.write_file(".hidden", "x");
  folder_.write_file("readonly", "x");
  ASSERT_EQ(chmod(folder_.native("readonly").c_str(), 0444), 0);
  folder_.make_folder("folder");
  folder_.make_folder(".config");
  // The link targets are relative, so they are resolved from the folder that holds the link;
  // "nowhere" is never created, which leaves that link dangling.
  ASSERT_EQ(symlink("folder", folder_.native("to_folder").c_str()), 0);
  ASSERT_EQ(symlink("plain", folder_.native("to_file").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", folder_.native("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(folder_.native("fifo").c_str(), 0644), 0);
  int fd = open(folder_.native("sparse").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // Growing the empty file to 1 MiB without writing gives it a length but no data blocks, which is
  // what the sparse row relies on.
  ASSERT_EQ(ftruncate(fd, 1 << 20), 0);
  close(fd);

  struct Row {
    const char* name;
    uint32_t attributes;
  };
  // A link is marked as a reparse point and takes the directory bit from its target, but not the
  // archive bit: "to_file" has the reparse bit alone, the same as "dangling".
  const Row rows[] = {
      {"plain", FILE_ATTRIBUTE_ARCHIVE},
      {".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
      {"readonly", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
      {"folder", FILE_ATTRIBUTE_DIRECTORY},
      {".config", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
      {"to_folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
      {"to_file", FILE_ATTRIBUTE_REPARSE_POINT},
      {"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
      {"fifo", FILE_ATTRIBUTE_SYSTEM},
      {"sparse", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SPARSE_FILE},
  };
  for (const Row& row : rows) EXPECT_EQ(attributes_of(row.name), row.attributes) << row.name;
}

// An immutable or append-only file cannot be written: read-only, not a system file. Setting
// the flags needs a file system that has them and the right to set them; else the test skips.
TEST_F(AttributesTest, ImmutableAndAppendOnlyFilesAreReadOnly) {
  const struct {
    const char* name;
    int flag;
  } rows[] = {{"immutable", FS_IMMUTABLE_FL}, {"append_only", FS_APPEND_FL}};
  for (const auto& row : rows) {
    folder_.write_file(row.name, "x");
    int fd = open(folder_.native(row.name).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The present flags are read first and the new one is added to them, so the others survive.
    // The comma expression runs only if that read succeeded.
    bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
               (flags |= row.flag, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!set) {
      close(fd);
      GTEST_SKIP() << "the file system or the process cannot set " << row.name;
    }
    uint32_t attributes = attributes_of(row.name);
    // The flag is cleared before the check, and through the descriptor that is still open, because
    // Linux refuses to delete an immutable or append-only file and the temporary folder could not
    // be emptied.
    flags &= ~row.flag;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    EXPECT_EQ(attributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY) << row.name;
  }
}

TEST_F(AttributesTest, DevicesAndTheRoot) {
  EXPECT_EQ(file_attributes("C:\\dev\\null"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE);
  // Only the bit in question is compared, as the other attributes of the root depend on the
  // machine.
  EXPECT_EQ(file_attributes("C:\\") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(file_attributes("/") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(AttributesTest, MissingPathsTellFileFromFolder) {
  folder_.write_file("file");
  struct Row {
    std::string path;
    uint32_t code;
  };
  // ERROR_FILE_NOT_FOUND means that only the last name is missing. A missing parent, a file used
  // as a folder and an unknown drive all give ERROR_PATH_NOT_FOUND.
  const Row rows[] = {
      {folder_.windows("missing"), ERROR_FILE_NOT_FOUND},
      {folder_.windows("missing\\x"), ERROR_PATH_NOT_FOUND},
      {folder_.windows("file\\x"), ERROR_PATH_NOT_FOUND},
      {"Z:\\x", ERROR_PATH_NOT_FOUND},
  };
  for (const Row& row : rows) {
    // Three rows in a row expect the same code, so without this reset a call that sets no error
    // could pass on the one left by the row before.
    set_last_error(ERROR_SUCCESS);
    EXPECT_EQ(file_attributes(row.path.c_str()), INVALID_FILE_ATTRIBUTES) << row.path;
    EXPECT_EQ(last_error(), row.code) << row.path;
  }
}

TEST_F(AttributesTest, SearchTimesAreTheFileTimesAsFiletimes) {
  folder_.write_file("old");
  // 1965-06-15 12:00:00.5 UTC as access time, 2001-09-09 01:46:40.25 UTC as write time.
  struct timespec times[2] = {{-143812800, 500000000}, {1000000000, 250000000}};
  // The array holds the access time first and the write time second.
  ASSERT_EQ(utimensat(AT_FDCWD, folder_.native("old").c_str(), times, 0), 0);
  FindData data;
  FindSearch* search = find_first(folder_.windows("old").c_str(), &data);
  ASSERT_NE(search, nullptr);
  find_close(search);
  EXPECT_EQ(data.access_time, unix_time_to_filetime(-143812800, 500000000));
  // Written out as a number to check the conversion independently: 1000000000 + 11644473600
  // seconds since 1601 make 126444736000000000 units of 100 ns, and the quarter second adds
  // 2500000.
  EXPECT_EQ(data.write_time, 126444736002500000ull);
  EXPECT_NE(data.creation_time, 0u);
}

}  // namespace
