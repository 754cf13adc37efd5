/*
 * Checks the volume header text against a fake volume query, so the expected lines don't depend on
 * the machine's own disks. A test adds search roots, sets the header mode and calls header(),
 * which captures what print_volume_header_with writes while the fake answers from a fixed table
 * and records each root it is asked about. Settings, the message stream, the query log and the
 * list of roots are globals, so the fixture saves or clears them before a test and puts them back
 * or releases them afterwards.
 */
#include "output/volume_header.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/memory.h"
#include "discovery/walk.h"
#include "platform/errors.h"
#include "platform/volume.h"
#include "search_roots_fixture.h"

namespace {

// The volumes the fake query knows, by root. A folder of drive C: or of the share that is no
// root is told to try its parent; anything else is a missing path.
struct FakeVolume {
  const char* root;
  const char* name;
  uint32_t serial;
  uint32_t flags;
  const char* file_system;
};
const FakeVolume VOLUMES[] = {
    {"C:\\", "SYSTEM", 0x1234ABCD, 0x3, "EXT4"},
    {"C:\\mnt\\data\\", "", 0x00FF0001, 0x10000003, "XFS"},
    {"\\\\server\\share\\", "SHARED", 0xCAFE0000, 0, "NFS"},
};
std::vector<std::string> g_queries;

// The comparison ignores case, so "c:\" finds the "C:\" entry. The root is logged before the
// lookup, which leaves failed attempts in g_queries too.
bool fake_volume_query(const char* root, VolumeInfo* out) {
  g_queries.push_back(root);
  for (const FakeVolume& v : VOLUMES) {
    if (strcasecmp_ascii(root, v.root) != 0) continue;
    std::snprintf(out->name, sizeof out->name, "%s", v.name);
    std::snprintf(out->file_system, sizeof out->file_system, "%s", v.file_system);
    out->serial = v.serial;
    out->flags = v.flags;
    return true;
  }
  // The error code steers the caller: "C:\mnt\data\deep\" gets ERROR_DIR_NOT_ROOT and the search
  // goes on to its parent, while "Q:\x\" gets ERROR_PATH_NOT_FOUND.
  bool on_known_volume = starts_with_nocase(root, "C:\\") || starts_with_nocase(root, "\\\\server");
  set_last_error(on_known_volume ? ERROR_DIR_NOT_ROOT : ERROR_PATH_NOT_FOUND);
  return false;
}

class VolumeHeaderTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_settings;
    saved_stream_ = g_output.message_stream;
    g_output.message_stream = stdout;  // messages land in the captured text, in order
    // Mode 2 is the starting point for the tests; those about other modes overwrite it after
    // SetUp.
    g_settings.header_mode = 2;
    g_queries.clear();
  }
  void TearDown() override {
    release_search_roots();
    g_output.message_stream = saved_stream_;
    g_settings = saved_;
  }
  // Lists the roots as the walker records them ("C:" and "\dir\").
  void add_roots(const std::vector<std::pair<const char*, const char*>>& roots) {
    add_search_roots(roots);
  }

  // Returns only what this one call prints, so a test can call it again with the same roots under
  // other settings.
  std::string header() {
    testing::internal::CaptureStdout();
    print_volume_header_with(fake_volume_query);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  Settings saved_;
  FILE* saved_stream_ = nullptr;
};

// A drive root is worded "in drive C", any other root "at" its path. The name is padded to 15
// characters, and the serial is split into two halves of four hex digits, so 0x00FF0001 prints as
// 00FF:0001.
const char SYSTEM_LINE[] =
    " Volume in drive C is SYSTEM         Serial Number: 1234:ABCD Type: EXT4\n";
const char DATA_LINE[] =
    " Volume at C:\\mnt\\data\\ is                Serial Number: 00FF:0001 Type: XFS\n";
const char SHARE_LINE[] =
    " Volume at \\\\server\\share\\ is SHARED         Serial Number: CAFE:0000 Type: NFS\n";

// A volume is printed where its first root stands and not again. In the third case the first and
// last roots both lead to C:\mnt\data\, so its line comes once, ahead of the one for C:.
TEST_F(VolumeHeaderTest, OneLinePerVolumeInTheOrderOfTheRoots) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> roots;
    std::string expected;
  } cases[] = {
      {"same volume twice", {{"C:", "\\tmp\\a\\"}, {"c:", "\\usr\\"}}, SYSTEM_LINE},
      {"drive root itself", {{"C:", "\\"}}, SYSTEM_LINE},
      {"mount point and the drive",
       {{"C:", "\\mnt\\data\\deep\\er\\"}, {"C:", "\\home\\"}, {"C:", "\\mnt\\data\\"}},
       std::string(DATA_LINE) + SYSTEM_LINE},
      {"a share", {{"", "\\\\server\\share\\dir\\"}}, SHARE_LINE},
      {"unknown drive skipped", {{"Q:", "\\x\\"}, {"C:", "\\x\\"}}, SYSTEM_LINE},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    add_roots(c.roots);
    EXPECT_EQ(header(), c.expected);
    // Without this release the roots of one case would still be listed in the next.
    release_search_roots();
  }
}

TEST_F(VolumeHeaderTest, StripsOneComponentAtATime) {
  add_roots({{"C:", "\\a\\b\\"}});
  header();
  // The first two queries fail with ERROR_DIR_NOT_ROOT and the third is a known root, which ends
  // the climb.
  EXPECT_EQ(g_queries, (std::vector<std::string>{"C:\\a\\b\\", "C:\\a\\", "C:\\"}));
}

TEST_F(VolumeHeaderTest, FailuresAreReportedOnlyUnderShowErrors) {
  add_roots({{"Q:", "\\x\\"}});
  // The failure is silent by default, and the second call repeats it with the setting on. The
  // message names the folder as it was listed, with code 3 for the missing path.
  EXPECT_EQ(header(), "");
  g_settings.show_hidden_errors = true;
  EXPECT_EQ(header(),
            "Can not get volume information for \"Q:\\x\\\": "
            "The system cannot find the path specified. (Code 00000003)\n");
}

TEST_F(VolumeHeaderTest, NothingWhenOffOrBare) {
  add_roots({{"C:", "\\"}});
  g_settings.header_mode = 1;
  EXPECT_EQ(header(), "");
  g_settings.header_mode = 2;
  // The mode is back at 2 here, so bare alone must suppress the line.
  g_settings.bare = true;
  EXPECT_EQ(header(), "");
}

// The flags 0x10000003 have bits 1 and 2 set and bit 4 clear, hence Y, Y and N. The bit 0x10000000
// is left over and is printed as a bare number.
TEST_F(VolumeHeaderTest, AllModeListsTheCapabilities) {
  g_settings.header_mode = 3;
  add_roots({{"C:", "\\mnt\\data\\"}, {"", "\\\\server\\share\\"}});
  std::string text = header();
  std::string expected = DATA_LINE;
  expected += " File System Capabilities:\n";
  expected += "  00000001 Y The file system supports case-sensitive file names.\n";
  expected +=
      "  00000002 Y The file system preserves the case of file names when it places a name on "
      "disk.\n";
  expected +=
      "  00000004 N The file system supports Unicode in file names as they appear on disk.\n";
  ASSERT_EQ(text.compare(0, expected.size(), expected), 0) << text;
  // 19 capability lines, then the flag that none of them names; the share has no flags at all.
  std::string tail = "    10000000\n" + std::string(SHARE_LINE);
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  // One volume line, the heading, 19 capabilities, the leftover flag and the share's line make 23.
  EXPECT_EQ(lines, 1u + 1u + 19u + 1u + 1u);
}

}  // namespace
