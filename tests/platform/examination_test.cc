/*
 * Checks the examination of single files through handles: opening with a given access, file facts,
 * times, allocation map, named streams, link targets and owners. The tests build entries with
 * Linux calls, open them by their Windows path and compare the answers with stat, statvfs or the
 * account database. Handles opened through the fixture are closed in TearDown, before the
 * temporary folder goes. Tests that depend on extended attributes or an allocation map skip where
 * the file system has none.
 */
#include "platform/examination.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/time.h"
#include "temp_folder.h"

namespace {

class ExaminationTest : public ::testing::Test {
 protected:
  // Opens a file of the folder; the handle is closed at the end of the test.
  ExaminationHandle open(const std::string& name, ExaminationAccess access,
                         uint32_t flags = EXAMINE_FOLLOW) {
    ExaminationHandle handle;
    EXPECT_TRUE(open_examination_handle(folder_.windows(name).c_str(), access, flags, &handle))
        << name << ": error " << last_error();
    // The list keeps a copy for TearDown to close, so a test leaves the returned handle open. A
    // failed open is stored too, which is why TearDown asks for validity first.
    handles_.push_back(handle);
    return handle;
  }
  void TearDown() override {
    for (ExaminationHandle& handle : handles_)
      if (examination_handle_valid(&handle)) close_examination_handle(&handle);
  }
  // Writes `bytes` of data at `offset` (a later offset leaves a hole before it).
  void write_at(const std::string& name, off_t offset, size_t bytes) {
    // The global open must be named in full, as the fixture's own open hides it. The file is not
    // truncated, so several calls can build up one file.
    int fd = ::open(folder_.native(name).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    std::string data(bytes, 'x');
    ASSERT_EQ(pwrite(fd, data.data(), data.size(), offset), static_cast<ssize_t>(bytes));
    // Makes the file system place the data on disk now; with delayed allocation the map could
    // otherwise have no position for it yet.
    fsync(fd);
    close(fd);
  }
  // Creates or replaces the attribute. The size is passed along, so an empty value is stored with
  // length 0; false usually means that the file system does not support it.
  bool set_attribute(const std::string& name, const char* attribute, const std::string& value) {
    return setxattr(folder_.native(name).c_str(), attribute, value.data(), value.size(), 0) == 0;
  }
  // A FIFO "fifo", a socket "socket" and a link "null" to a device, none of which holds content
  // that examination may read.
  void make_special_files() {
    ASSERT_EQ(mkfifo(folder_.native("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/null", folder_.native("null").c_str()), 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::string path = folder_.native("socket");
    // Strictly less, because the copy below also needs room for the terminating zero.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding creates the socket's entry in the folder, and the entry stays after the descriptor
    // is closed.
    EXPECT_EQ(bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }

  TempFolder folder_;
  std::vector<ExaminationHandle> handles_;
};

TEST_F(ExaminationTest, OpenRefusesFoldersAndMissingFilesUnlessTheEntryItselfIsAsked) {
  folder_.make_folder("folder");
  folder_.write_file("file", "x");
  ASSERT_EQ(symlink("folder", folder_.native("junction").c_str()), 0);
  make_special_files();
  struct Row {
    const char* name;  // in the folder, or a whole path
    ExaminationAccess access;
    uint32_t flags;
    uint32_t error;          // ERROR_SUCCESS: opens
    ExaminationAccess held;  // what the handle may do once opened
  };
  // Following a path refuses folders, even for their attributes, and also a link to one. Asking
  // for the entry itself always opens, but may grant less than was asked: a folder asked for
  // reading and writing is held for reading, a link or a device for attributes only. The last
  // column counts only for rows that open; in the refused rows it is not compared.
  const Row rows[] = {
      {"file", EXAMINE_READ_WRITE, EXAMINE_FOLLOW, ERROR_SUCCESS, EXAMINE_READ_WRITE},
      {"file", EXAMINE_ATTRIBUTES, EXAMINE_FOLLOW, ERROR_SUCCESS, EXAMINE_ATTRIBUTES},
      {"folder", EXAMINE_ATTRIBUTES, EXAMINE_FOLLOW, ERROR_ACCESS_DENIED, EXAMINE_ATTRIBUTES},
      {"folder", EXAMINE_READ, EXAMINE_FOLLOW, ERROR_ACCESS_DENIED, EXAMINE_ATTRIBUTES},
      {"folder", EXAMINE_READ_WRITE, EXAMINE_FOLLOW, ERROR_ACCESS_DENIED, EXAMINE_ATTRIBUTES},
      {"junction", EXAMINE_READ, EXAMINE_FOLLOW, ERROR_ACCESS_DENIED, EXAMINE_ATTRIBUTES},
      {"folder", EXAMINE_READ_WRITE, EXAMINE_REPARSE_POINT, ERROR_SUCCESS, EXAMINE_READ},
      {"junction", EXAMINE_READ_WRITE, EXAMINE_REPARSE_POINT, ERROR_SUCCESS, EXAMINE_ATTRIBUTES},
      {"missing", EXAMINE_ATTRIBUTES, EXAMINE_FOLLOW, ERROR_FILE_NOT_FOUND, EXAMINE_ATTRIBUTES},
      {"nowhere\\missing", EXAMINE_READ, EXAMINE_FOLLOW, ERROR_PATH_NOT_FOUND, EXAMINE_ATTRIBUTES},
      // Only a regular file is opened for its content: opening a device may act on it, reading
      // a FIFO takes what its writer meant for another reader. Their facts can still be read.
      {"fifo", EXAMINE_READ, EXAMINE_FOLLOW, ERROR_ACCESS_DENIED, EXAMINE_ATTRIBUTES},
      {"fifo", EXAMINE_READ_WRITE, EXAMINE_FOLLOW, ERROR_ACCESS_DENIED, EXAMINE_ATTRIBUTES},
      {"fifo", EXAMINE_ATTRIBUTES, EXAMINE_FOLLOW, ERROR_SUCCESS, EXAMINE_ATTRIBUTES},
      {"socket", EXAMINE_READ, EXAMINE_FOLLOW, ERROR_ACCESS_DENIED, EXAMINE_ATTRIBUTES},
      {"socket", EXAMINE_ATTRIBUTES, EXAMINE_FOLLOW, ERROR_SUCCESS, EXAMINE_ATTRIBUTES},
      {"null", EXAMINE_READ, EXAMINE_FOLLOW, ERROR_ACCESS_DENIED, EXAMINE_ATTRIBUTES},
      {"null", EXAMINE_READ_WRITE, EXAMINE_FOLLOW, ERROR_ACCESS_DENIED, EXAMINE_ATTRIBUTES},
      {"null", EXAMINE_ATTRIBUTES, EXAMINE_FOLLOW, ERROR_SUCCESS, EXAMINE_ATTRIBUTES},
      {"C:\\dev\\null", EXAMINE_READ_WRITE, EXAMINE_REPARSE_POINT, ERROR_SUCCESS,
       EXAMINE_ATTRIBUTES},
      {"fifo", EXAMINE_READ, EXAMINE_REPARSE_POINT, ERROR_SUCCESS, EXAMINE_ATTRIBUTES},
  };
  for (const Row& row : rows) {
    ExaminationHandle handle;
    // A name that starts with a drive is already a whole path; the others lie in the temporary
    // folder.
    std::string path = std::strncmp(row.name, "C:", 2) == 0 ? row.name : folder_.windows(row.name);
    bool opened = open_examination_handle(path.c_str(), row.access, row.flags, &handle);
    EXPECT_EQ(opened, row.error == ERROR_SUCCESS) << row.name << " " << row.access;
    // A refused open must leave an invalid handle behind, so validity has to match the result in
    // both cases.
    EXPECT_EQ(examination_handle_valid(&handle), opened);
    if (opened) {
      EXPECT_EQ(handle.access, row.held) << row.name << " " << row.access;
      EXPECT_TRUE(close_examination_handle(&handle));
    } else {
      EXPECT_EQ(last_error(), row.error) << row.name << " " << row.access;
    }
    // Holds for both branches: closing invalidates the handle as well.
    EXPECT_FALSE(examination_handle_valid(&handle));
  }
  ExaminationHandle none = {};
  EXPECT_FALSE(close_examination_handle(&none));
  EXPECT_EQ(last_error(), ERROR_INVALID_HANDLE);
  // An invalid handle shows as a value with all 32 bits set.
  EXPECT_EQ(examination_handle_value(&none), 0xFFFFFFFFu);
}

TEST_F(ExaminationTest, FactsByHandleFollowTheLinkToTheFile) {
  folder_.write_file("file", "12345");
  // A second hard link brings the link count to 2; the symbolic link made next does not count.
  ASSERT_EQ(link(folder_.native("file").c_str(), folder_.native("second").c_str()), 0);
  ASSERT_EQ(symlink("file", folder_.native("link").c_str()), 0);
  struct stat st;
  ASSERT_EQ(stat(folder_.native("file").c_str(), &st), 0);
  // Opened by the link's name and for attributes only, which must be enough for the facts and the
  // allocated size below.
  ExaminationHandle handle = open("link", EXAMINE_ATTRIBUTES);
  FileFacts facts;
  ASSERT_TRUE(file_information_by_handle(&handle, &facts));
  EXPECT_EQ(facts.size, 5u);
  EXPECT_EQ(facts.links, 2u);
  // The 64-bit inode number is split into two halves of 32 bits, joined here again.
  EXPECT_EQ((uint64_t{facts.index_high} << 32) | facts.index_low, static_cast<uint64_t>(st.st_ino));
  uint64_t device = st.st_dev;
  // The device number is folded to 32 bits by combining its halves with exclusive or: 0x801 has an
  // upper half of 0 and stays 0x801.
  EXPECT_EQ(facts.volume_serial, static_cast<uint32_t>(device ^ (device >> 32)));
  EXPECT_EQ(facts.write_time, unix_time_to_filetime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
  EXPECT_TRUE(facts.attributes & FILE_ATTRIBUTE_ARCHIVE);
  uint64_t allocated;
  ASSERT_TRUE(allocated_file_size(&handle, &allocated));
  // Linux counts st_blocks in units of 512 bytes whatever the block size is, so 8 of them are 4096
  // bytes, even for a file of 5.
  EXPECT_EQ(allocated, static_cast<uint64_t>(st.st_blocks) * 512);
  ASSERT_TRUE(compressed_file_size(folder_.windows("file").c_str(), &allocated));
  EXPECT_EQ(allocated, static_cast<uint64_t>(st.st_blocks) * 512);
  ExaminationHandle none = {};
  EXPECT_FALSE(file_information_by_handle(&none, &facts));
  EXPECT_EQ(last_error(), ERROR_INVALID_HANDLE);
}

TEST_F(ExaminationTest, TimesAreSetOnlyThroughAHandleOpenedForWriting) {
  folder_.write_file("file", "x");
  // File times count in steps of 100 ns. These nanoseconds are a multiple of 100 and so come back
  // unchanged; 123456789 would lose its last two digits.
  const uint64_t access = unix_time_to_filetime(1000000000, 123456700);
  const uint64_t write = unix_time_to_filetime(1100000000, 0);
  const uint64_t creation = unix_time_to_filetime(900000000, 0);
  ExaminationHandle reader = open("file", EXAMINE_READ);
  EXPECT_FALSE(set_file_time(&reader, nullptr, &access, nullptr));
  EXPECT_EQ(last_error(), ERROR_ACCESS_DENIED);
  ExaminationHandle writer = open("file", EXAMINE_READ_WRITE);
  EXPECT_TRUE(set_file_time(&writer, &creation, nullptr, nullptr));  // accepted, no effect
  EXPECT_TRUE(set_file_time(&writer, nullptr, &access, nullptr));
  // The two times are set by separate calls, and a null pointer must leave the other time alone:
  // the access time is checked only after this call.
  EXPECT_TRUE(set_file_time(&writer, nullptr, nullptr, &write));
  struct stat st;
  ASSERT_EQ(stat(folder_.native("file").c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_atim.tv_nsec, 123456700);
  EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
}

// The runs of a file's allocation map, read one after another as the fragments column does.
std::vector<RetrievalExtent> runs_of(const ExaminationHandle* handle, uint32_t* end_error) {
  std::vector<RetrievalExtent> runs;
  RetrievalExtent extent;
  // Each run tells where the next one starts. True means the last run; false with ERROR_MORE_DATA
  // is still a valid run with more to follow; any other error ends the list without adding one.
  // The limit of 100 stops a map that never advances, and ERROR_MORE_DATA then stays in end_error,
  // so a caller expecting success fails.
  for (uint64_t vcn = 0; runs.size() < 100; vcn = extent.next_vcn) {
    bool last = retrieval_pointers(handle, vcn, &extent);
    *end_error = last ? ERROR_SUCCESS : last_error();
    if (!last && *end_error != ERROR_MORE_DATA) break;
    runs.push_back(extent);
    if (last) break;
  }
  return runs;
}

TEST_F(ExaminationTest, AllocationMapRunsCoverTheDataAndItsHoles) {
  folder_.write_file("empty");
  write_at("written", 0, 10000);
  write_at("holed", 0, 4096);
  // Leaves a hole between the first 4096 bytes and the 1 MiB mark. With clusters of 4096 bytes the
  // runs are 0 to 1, 1 to 256 and 256 to 257.
  write_at("holed", 1 << 20, 4096);
  // Writing into part of a preallocated range splits its extent into two that lie back to back
  // on the disk: one run.
  int fd = ::open(folder_.native("split").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // Mode 0 also extends the file's length, to 32768 bytes. Some file systems cannot preallocate,
  // in which case the check of this file is left out.
  bool preallocated = fallocate(fd, 0, 0, 8 * 4096) == 0;
  close(fd);
  write_at("split", 0, 4096);
  // A handle for attributes only must give the same map as one for reading.
  for (ExaminationAccess access : {EXAMINE_READ, EXAMINE_ATTRIBUTES}) {
    uint32_t error;
    ExaminationHandle empty = open("empty", access);
    EXPECT_TRUE(runs_of(&empty, &error).empty());
    // A file without clusters has no run at all, and the first query already reports the end of
    // the file.
    EXPECT_EQ(error, ERROR_HANDLE_EOF);

    ExaminationHandle written = open("written", access);
    std::vector<RetrievalExtent> runs = runs_of(&written, &error);
    if (error == ERROR_NOT_SUPPORTED) GTEST_SKIP() << "the file system keeps no allocation map";
    ASSERT_EQ(error, ERROR_SUCCESS);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().starting_vcn, 0u);
    EXPECT_GE(runs.front().lcn, 0);
    // Runs must join without gaps or overlaps, since holes are reported as runs of their own.
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i].starting_vcn, runs[i - 1].next_vcn);

    ExaminationHandle holed = open("holed", access);
    runs = runs_of(&holed, &error);
    ASSERT_EQ(error, ERROR_SUCCESS);
    ASSERT_EQ(runs.size(), 3u) << "data, hole, data";
    EXPECT_GE(runs[0].lcn, 0);
    // A position of -1 marks a hole; data has a position of 0 or more.
    EXPECT_EQ(runs[1].lcn, -1);
    EXPECT_EQ(runs[1].starting_vcn, runs[0].next_vcn);
    EXPECT_GE(runs[2].lcn, 0);
    // The 4096 bytes after the hole must take exactly one cluster.
    EXPECT_EQ(runs[2].next_vcn, runs[2].starting_vcn + 1);

    if (!preallocated) continue;
    ExaminationHandle split = open("split", access);
    runs = runs_of(&split, &error);
    ASSERT_EQ(error, ERROR_SUCCESS);
    ASSERT_EQ(runs.size(), 1u);
    struct statvfs volume;
    ASSERT_EQ(statvfs(folder_.native().c_str(), &volume), 0);
    // The single run covers the whole preallocated range, counted in blocks of the volume: 32768
    // bytes are 8 clusters of 4096, or 32 of 1024.
    EXPECT_EQ(runs[0].next_vcn, 8u * 4096 / volume.f_bsize);
  }
}

TEST_F(ExaminationTest, SpecialFilesHaveNoAllocationMap) {
  make_special_files();
  for (const char* name : {"fifo", "socket", "null"}) {
    // Attributes are the most that can be had here, as opening these for reading is refused. The
    // answer is the same as for an empty file.
    ExaminationHandle handle = open(name, EXAMINE_ATTRIBUTES);
    uint32_t error;
    EXPECT_TRUE(runs_of(&handle, &error).empty()) << name;
    EXPECT_EQ(error, ERROR_HANDLE_EOF) << name;
  }
}

// The records of a stream query as "name=size" texts.
std::vector<std::string> stream_records(const char* buffer) {
  std::vector<std::string> texts;
  // Each offset counts from the start of its own record, and 0 marks the last one. The name is
  // taken by its length, without relying on a terminating zero, and each record must start on a
  // multiple of 8.
  for (const char* at = buffer;;) {
    const StreamInformation* record = reinterpret_cast<const StreamInformation*>(at);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 8, 0u);
    texts.push_back(std::string(record->name, record->name_length) + "=" +
                    std::to_string(record->stream_size));
    if (record->next_entry_offset == 0) return texts;
    at += record->next_entry_offset;
  }
}

TEST_F(ExaminationTest, StreamsAreTheUnnamedDataAndOneRecordPerAttribute) {
  folder_.write_file("notes", "0123456789");
  folder_.write_file("plain", "abc");
  if (!set_attribute("notes", "user.comment", "hello") || !set_attribute("notes", "user.b", ""))
    GTEST_SKIP() << "the file system keeps no extended attributes";
  // The records are checked for 8-byte alignment, which can hold only if the buffer itself starts
  // on such a boundary.
  alignas(8) char buffer[4096];
  for (ExaminationAccess access : {EXAMINE_READ, EXAMINE_ATTRIBUTES}) {
    ExaminationHandle notes = open("notes", access);
    ASSERT_EQ(query_stream_information(&notes, buffer, sizeof buffer), STATUS_SUCCESS);
    std::vector<std::string> records = stream_records(buffer);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], "::$DATA=10");
    // The unnamed data must come first, with the size of the content. The attributes follow in
    // whatever order the file system lists them, so they are sorted before the comparison.
    std::vector<std::string> named(records.begin() + 1, records.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{":user.b:$DATA=0", ":user.comment:$DATA=5"}));
    // Too small for the three records: their names alone take 7, 13 and 19 bytes, 39 together, and
    // each record has its other fields besides. The query must then fail instead of returning part
    // of the list.
    EXPECT_EQ(query_stream_information(&notes, buffer, 60), STATUS_INFO_LENGTH_MISMATCH);
  }
  ExaminationHandle plain = open("plain", EXAMINE_READ);
  ASSERT_EQ(query_stream_information(&plain, buffer, sizeof buffer), STATUS_SUCCESS);
  EXPECT_EQ(stream_records(buffer), std::vector<std::string>{"::$DATA=3"});
  ExaminationHandle none = {};
  // Stream queries give their status as the return value, so the last error is not consulted here.
  EXPECT_EQ(query_stream_information(&none, buffer, sizeof buffer), STATUS_INVALID_HANDLE);
}

TEST_F(ExaminationTest, ReparseDataNamesTheAbsoluteTargetOfALink) {
  folder_.make_folder("sub");
  folder_.make_folder("sub/inner");
  ASSERT_EQ(symlink("../target/x", folder_.native("sub/relative").c_str()), 0);
  ASSERT_EQ(symlink("/usr//lib/../share", folder_.native("sub/absolute").c_str()), 0);
  ASSERT_EQ(symlink("inner", folder_.native("sub/down").c_str()), 0);
  // Reached through a link to its folder, a relative target is read from where the link lies.
  ASSERT_EQ(symlink("../x", folder_.native("sub/inner/up").c_str()), 0);
  ASSERT_EQ(symlink("sub/inner", folder_.native("deep").c_str()), 0);
  struct Row {
    const char* link;
    std::string target;
  };
  const Row rows[] = {
      {"sub\\relative", folder_.windows("target\\x")},
      {"sub\\absolute", "C:\\usr\\share"},
      {"sub\\down", folder_.windows("sub\\inner")},
      {"deep\\up", folder_.windows("sub\\x")},
  };
  ReparsePoint reparse;
  for (const Row& row : rows) {
    ExaminationHandle handle = open(row.link, EXAMINE_READ, EXAMINE_REPARSE_POINT);
    ASSERT_TRUE(read_reparse_point(&handle, folder_.windows(row.link).c_str(), &reparse));
    EXPECT_EQ(reparse.tag, IO_REPARSE_TAG_MOUNT_POINT);
    // The substitute name carries the prefix of the Windows object namespace, the print name is
    // the bare path. Links to files and folders alike use the mount point tag.
    EXPECT_EQ(std::string(reparse.substitute_name), "\\??\\" + row.target);
    EXPECT_EQ(std::string(reparse.print_name), row.target);
  }
  ExaminationHandle folder = open("sub", EXAMINE_READ, EXAMINE_REPARSE_POINT);
  // A plain folder opens as an entry of its own, but has no target to read.
  EXPECT_FALSE(read_reparse_point(&folder, folder_.windows("sub").c_str(), &reparse));
  EXPECT_EQ(last_error(), ERROR_NOT_A_REPARSE_POINT);
}

TEST_F(ExaminationTest, AccountLookupTellsTheRoomItNeedsAndUnknownOwners) {
  folder_.write_file("file", "x");
  uint32_t owner;
  ASSERT_TRUE(file_owner(folder_.windows("file").c_str(), &owner));
  EXPECT_EQ(owner, static_cast<uint32_t>(getuid()));
  EXPECT_FALSE(file_owner(folder_.windows("missing").c_str(), &owner));
  EXPECT_EQ(last_error(), ERROR_FILE_NOT_FOUND);

  // The record lies in storage that later getpwuid calls may overwrite, so its last use comes
  // before the search for an unknown id below.
  const struct passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  char host[256];
  ASSERT_EQ(gethostname(host, sizeof host), 0);
  uint32_t account_size = 0, domain_size = 0;
  // Asking without buffers and with sizes of 0 fails but reports the room needed, including the
  // terminating zero; the host name serves as the domain.
  EXPECT_FALSE(lookup_account(getuid(), nullptr, &account_size, nullptr, &domain_size));
  EXPECT_EQ(last_error(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(account_size, std::strlen(me->pw_name) + 1);
  EXPECT_EQ(domain_size, std::strlen(host) + 1);
  std::vector<char> account(account_size), domain(domain_size);
  ASSERT_TRUE(lookup_account(getuid(), account.data(), &account_size, domain.data(), &domain_size));
  EXPECT_STREQ(account.data(), me->pw_name);
  EXPECT_STREQ(domain.data(), host);
  // On success the size becomes the length without the terminating zero: for a name of four
  // letters the first call reports 5 and the second 4.
  EXPECT_EQ(account_size, std::strlen(me->pw_name));

  // Starts at an arbitrary id and moves up to the first one that has no account.
  uid_t unknown = 54321;
  while (getpwuid(unknown) != nullptr) ++unknown;
  account_size = domain_size = 0;
  EXPECT_FALSE(lookup_account(unknown, nullptr, &account_size, nullptr, &domain_size));
  // An unknown owner must be told apart from a lack of room, although the sizes are 0 here too.
  EXPECT_EQ(last_error(), ERROR_NONE_MAPPED);
}

}  // namespace
