// The job that reads a file ahead: its digests equal those read at the row, it leaves to the row
// what it must not or cannot read, and its stamp tells a file that changed or went away since.
#include "facts/content_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hex_text.h"
#include "platform/errors.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Every digest of a result, or of a read at the row, as one text.
std::string digests_text(const ChecksumSet& set, uint32_t crc32,
                         const uint8_t (&digests)[CHECKSUM_KINDS - 1][MAX_DIGEST_BYTES]) {
  std::string text = set.on[CHECKSUM_CRC32] ? std::to_string(crc32) : "-";
  for (int kind = 1; kind < CHECKSUM_KINDS; ++kind)
    text += " " + (set.on[kind] ? hex(digests[kind - 1], CHECKSUM_LENGTHS[kind]) : "-");
  return text;
}

std::string read_at_row(const std::string& path) {
  ExaminationHandle handle;
  EXPECT_TRUE(open_examination_handle(path.c_str(), EXAMINE_READ, EXAMINE_FOLLOW, &handle));
  uint8_t digests[CHECKSUM_KINDS - 1][MAX_DIGEST_BYTES] = {};
  uint32_t crc32 = 0;
  ChecksumResults results = {&crc32, {}};
  for (int kind = 1; kind < CHECKSUM_KINDS; ++kind) results.digests[kind - 1] = digests[kind - 1];
  ChecksumSet set = {};
  compute_checksums(&handle, path.c_str(), &results, &set);
  close_examination_handle(&handle);
  return digests_text(set, crc32, digests);
}

class ContentAheadJob : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_settings;
    for (bool& on : g_settings.checksums) on = true;
    g_settings.version_types = nullptr;
    dir_ = fs::temp_directory_path() /
           ("molquen-ahead-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    g_settings = saved_;
    fs::remove_all(dir_);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return windows_path(dir_ / name);
  }
  ContentAhead* job(const std::string& path) {
    size_t bytes = 0;
    return read_content_ahead(path.c_str(), &bytes);
  }
  Settings saved_;
  fs::path dir_;
};

TEST_F(ContentAheadJob, DigestsEqualThoseReadAtTheRow) {
  for (size_t length : {size_t{0}, size_t{1}, size_t{55}, size_t{64}, size_t{65}, size_t{4096},
                        size_t{100000}, CONTENT_AHEAD_MAX_BYTES - 1}) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 131 + 7);
    std::string path = write("f" + std::to_string(length), bytes);
    ContentAhead* ahead = job(path);
    ASSERT_NE(ahead, nullptr) << length;
    EXPECT_TRUE(ahead->has_digests) << length;
    EXPECT_EQ(digests_text(ahead->computed, ahead->crc32, ahead->digests), read_at_row(path))
        << length;
    EXPECT_EQ(ahead->stamp.size, length);
    release_content_ahead(ahead);
  }
}

// A file the job must not open, cannot open, or that is larger than it reads, is left to the
// row: no result without a version to read.
TEST_F(ContentAheadJob, LeavesToTheRowWhatItCannotRead) {
  std::string large = write("large", std::string(CONTENT_AHEAD_MAX_BYTES, 'x'));
  std::string fifo = windows_path(dir_ / "pipe");
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  std::string locked = write("locked", "secret");
  chmod((dir_ / "locked").c_str(), 0);
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {{"larger than a job reads", large},
                        {"a FIFO", fifo},
                        {"a folder", windows_path(dir_)},
                        {"missing", windows_path(dir_ / "missing")},
                        {"unreadable", locked}};
  for (const Case& c : cases) {
    if (c.path == locked && geteuid() == 0) continue;  // root reads everything
    EXPECT_EQ(job(c.path), nullptr) << c.what;
  }
}

TEST_F(ContentAheadJob, VersionInformationAsTheRowReadsIt) {
  for (bool& on : g_settings.checksums) on = false;
  char types[] = "V";
  g_settings.version_types = types;
  ContentAhead* program = job(write("app.exe", version_sample("pe32plus.exe")));
  ASSERT_NE(program, nullptr);
  EXPECT_FALSE(program->has_digests);
  ASSERT_TRUE(program->has_version);
  EXPECT_TRUE(program->version.read);
  EXPECT_GT(program->version.size, 0u);
  release_content_ahead(program);
  ContentAhead* text = job(write("text.exe", "MZ and nothing more"));
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(text->has_version);
  EXPECT_EQ(text->version.size, 0u);
  EXPECT_EQ(text->version.size_error, ERROR_BAD_EXE_FORMAT);
  release_content_ahead(text);
}

// Whatever happens to the file between the job and its row, the row sees whether it is still
// the file the job read, by its path and through a handle opened at the row.
TEST_F(ContentAheadJob, StampTellsAFileThatChangedSince) {
  struct Case {
    const char* what;
    void (*change)(const fs::path& file);
    bool current;
  };
  const Case cases[] = {
      {"unchanged", [](const fs::path&) {}, true},
      {"read again", [](const fs::path& f) { std::ifstream(f).get(); }, true},
      {"grown", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "more"; }, false},
      {"rewritten with its old size and write time",
       [](const fs::path& f) {
         struct stat before;
         stat(f.c_str(), &before);
         std::ofstream(f, std::ios::binary | std::ios::trunc) << "DIFFERENT CONTENT!";
         struct timespec times[2] = {before.st_atim, before.st_mtim};
         utimensat(AT_FDCWD, f.c_str(), times, 0);
       },
       false},
      {"replaced",
       [](const fs::path& f) {
         std::ofstream(f.string() + ".new") << "original content.";
         fs::rename(f.string() + ".new", f);
       },
       false},
      {"removed", [](const fs::path& f) { fs::remove(f); }, false},
  };
  for (const Case& c : cases) {
    std::string path = write("file", "original content.");
    ContentAhead* ahead = job(path);
    ASSERT_NE(ahead, nullptr) << c.what;
    // Status change times move in ticks of the system clock: the change comes in a later one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.change(dir_ / "file");
    EXPECT_EQ(content_ahead_current(ahead, path.c_str(), nullptr), c.current) << c.what;
    ExaminationHandle handle;
    if (open_examination_handle(path.c_str(), EXAMINE_READ, EXAMINE_FOLLOW, &handle)) {
      EXPECT_EQ(content_ahead_current(ahead, path.c_str(), &handle), c.current) << c.what;
      close_examination_handle(&handle);
    }
    release_content_ahead(ahead);
  }
}

}  // namespace
