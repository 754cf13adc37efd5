// The checksum reader over real files: one pass for every wanted digest, files that span the
// read buffer (where workers feed the digests), files beyond 4 GiB, and handles that cannot
// read.
#include "facts/checksum_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "facts/hash_provider.h"
#include "hex_text.h"
#include "platform/examination.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> pattern(size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>((i * 131 + 7) ^ (i >> 13));
  return bytes;
}

std::string one_shot(ChecksumKind kind, const std::vector<uint8_t>& data) {
  HashContext context;
  EXPECT_TRUE(hash_start(&context, kind));
  hash_update(&context, data.data(), data.size());
  uint8_t out[MAX_DIGEST_BYTES];
  hash_final(&context, out);
  return hex(out, CHECKSUM_LENGTHS[kind]);
}

// The results of one compute_checksums call, as texts.
struct Computed {
  ChecksumSet set;
  uint32_t crc32;
  std::string hashes[CHECKSUM_KINDS];
};

class ChecksumReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_settings;
    dir_ =
        fs::temp_directory_path() /
        ("molquen-checksum-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    g_settings = saved_;
    fs::remove_all(dir_);
  }

  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return windows_path(path);
  }

  static void want(std::initializer_list<ChecksumKind> kinds) {
    for (bool& on : g_settings.checksums) on = false;
    for (ChecksumKind kind : kinds) g_settings.checksums[kind] = true;
  }
  static void want_all() {
    for (bool& on : g_settings.checksums) on = true;
  }

  static Computed compute(const ExaminationHandle* handle, const char* name = "file") {
    Computed out = {};
    uint8_t bytes[CHECKSUM_KINDS - 1][MAX_DIGEST_BYTES];
    std::memset(bytes, 0xAA, sizeof bytes);
    ChecksumResults results = {&out.crc32, {}};
    for (int kind = 1; kind < CHECKSUM_KINDS; ++kind) results.digests[kind - 1] = bytes[kind - 1];
    out.crc32 = 0xDEADBEEF;
    compute_checksums(handle, name, &results, &out.set);
    for (int kind = 1; kind < CHECKSUM_KINDS; ++kind)
      out.hashes[kind] = hex(bytes[kind - 1], CHECKSUM_LENGTHS[kind]);
    return out;
  }

  static Computed compute_file(const std::string& path, ExaminationAccess access = EXAMINE_READ) {
    ExaminationHandle handle;
    EXPECT_TRUE(open_examination_handle(path.c_str(), access, EXAMINE_FOLLOW, &handle)) << path;
    Computed out = compute(&handle, path.c_str());
    close_examination_handle(&handle);
    return out;
  }

  Settings saved_;
  fs::path dir_;
};

TEST_F(ChecksumReaderTest, EmptyFileHasTheEmptyMessageDigests) {
  want_all();
  Computed c = compute_file(write("empty", {}));
  for (bool on : c.set.on) EXPECT_TRUE(on);
  EXPECT_EQ(c.crc32, 0u);
  EXPECT_EQ(c.hashes[CHECKSUM_MD5], "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(c.hashes[CHECKSUM_SHA1], "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
  EXPECT_EQ(c.hashes[CHECKSUM_SHA256],
            "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
}

TEST_F(ChecksumReaderTest, OnlyTheWantedKindsAreComputed) {
  want({CHECKSUM_CRC32});
  Computed c = compute_file(write("abc", {'a', 'b', 'c'}));
  EXPECT_TRUE(c.set.on[CHECKSUM_CRC32]);
  EXPECT_EQ(c.crc32, 0x352441C2u);
  for (int kind = 1; kind < CHECKSUM_KINDS; ++kind) EXPECT_FALSE(c.set.on[kind]) << kind;

  want({CHECKSUM_SHA224, CHECKSUM_MD5});
  c = compute_file(write("abc", {'a', 'b', 'c'}));
  EXPECT_FALSE(c.set.on[CHECKSUM_CRC32]);
  EXPECT_EQ(c.crc32, 0xDEADBEEFu);  // not wanted: left alone
  EXPECT_EQ(c.hashes[CHECKSUM_MD5], "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(c.hashes[CHECKSUM_SHA224], "23097D223405D8228642A477BDA255B32AADBCE4BDA0B3F7E36C9DA7");
}

// Around one and two read buffers (4 MiB): the last piece full or short, a read of 0 bytes
// after a full one, and the pieces that workers digest while the next one is read.
TEST_F(ChecksumReaderTest, FilesAcrossTheReadBuffer) {
  want_all();
  const size_t MIB = 1u << 20;
  for (size_t length : {4 * MIB - 1, 4 * MIB, 4 * MIB + 1, 8 * MIB, 9 * MIB + 5}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> data = pattern(length);
    Computed c = compute_file(write("big", data));
    for (int kind = 1; kind < CHECKSUM_KINDS; ++kind) {
      ChecksumKind k = static_cast<ChecksumKind>(kind);
      EXPECT_TRUE(c.set.on[kind]);
      EXPECT_EQ(c.hashes[kind], one_shot(k, data)) << kind;
    }
  }
  release_checksum_buffer();
}

// The reader starts at the beginning of the file wherever the handle's position stands.
TEST_F(ChecksumReaderTest, EveryCallReadsFromTheStart) {
  want({CHECKSUM_SHA1});
  std::string path = write("abc", {'a', 'b', 'c'});
  ExaminationHandle handle;
  ASSERT_TRUE(open_examination_handle(path.c_str(), EXAMINE_READ, EXAMINE_FOLLOW, &handle));
  Computed first = compute(&handle);
  Computed second = compute(&handle);
  close_examination_handle(&handle);
  EXPECT_EQ(first.hashes[CHECKSUM_SHA1], "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(second.hashes[CHECKSUM_SHA1], first.hashes[CHECKSUM_SHA1]);
}

// No content to read: no handle, a handle for the facts only (which would read nothing and
// pass for an empty file), and a file whose read fails.
TEST_F(ChecksumReaderTest, NothingComputedWithoutReadableContent) {
  want_all();
  ExaminationHandle none = {};
  Computed c = compute(&none);
  for (bool on : c.set.on) EXPECT_FALSE(on);
  EXPECT_EQ(c.crc32, 0u);
  EXPECT_EQ(c.hashes[CHECKSUM_MD5], std::string(32, '0'));

  c = compute_file(write("abc", {'a', 'b', 'c'}), EXAMINE_ATTRIBUTES);
  for (bool on : c.set.on) EXPECT_FALSE(on);

  // Reading the process's own memory from address 0 fails with an I/O error.
  c = compute_file("C:\\proc\\self\\mem");
  for (bool on : c.set.on) EXPECT_FALSE(on);
}

TEST_F(ChecksumReaderTest, FileBeyondFourGibibytes) {
  fs::path path = dir_ / "huge";
  std::ofstream(path).close();
  std::error_code error;
  fs::resize_file(path, (uint64_t{4} << 30) + 3, error);  // sparse: zeros without disk space
  if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
  want({CHECKSUM_CRC32, CHECKSUM_SHA1});
  Computed c = compute_file(windows_path(path));
  fs::remove(path);
  EXPECT_EQ(c.crc32, 0x2144DF1Cu);
  EXPECT_EQ(c.hashes[CHECKSUM_SHA1], "C2A34E434EBC0E21D10D44C2C778B2DC631C16DB");
  release_checksum_buffer();
}

size_t g_largest_granted = 0;
void* grant_up_to(size_t size) {
  return size <= g_largest_granted ? std::malloc(size) : nullptr;
}

TEST(AllocateHalving, HalvesDownToTheMinimum) {
  struct Case {
    size_t largest_granted;
    size_t expected;
  };
  const Case CASES[] = {
      {size_t{1} << 30, 4u << 20},
      {4u << 20, 4u << 20},
      {(4u << 20) - 1, 2u << 20},
      {1000, 512},
      {512, 512},
      {511, 0},
  };
  for (const Case& c : CASES) {
    g_largest_granted = c.largest_granted;
    size_t size = 1;
    void* block = allocate_halving(4u << 20, 512, grant_up_to, &size);
    EXPECT_EQ(size, c.expected) << c.largest_granted;
    EXPECT_EQ(block != nullptr, c.expected != 0);
    std::free(block);
  }
}

}  // namespace
