// The row keeps what was read of a file ahead only while the file is still the one that was
// read, and opens the file only where something but the digests needs it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../platform/temp_folder.h"
#include "cmdline/settings.h"
#include "discovery/walk_entry.h"
#include "discovery/walk_examine.h"
#include "facts/content_ahead.h"

namespace {

TEST(ExamineAhead, KeepsWhatWasReadAheadOnlyForTheSameFile) {
  struct Row {
    const char* what;
    bool digests;     // else only the version column is shown
    bool keep_times;  // /T:=
    int change;       // 0 none, 1 grown, 2 removed
    bool kept;
    bool opened;
  };
  const Row rows[] = {
      {"unchanged: no open for the digests alone", true, false, 0, true, false},
      {"unchanged under /T:=: opened to put the times back", true, true, 0, true, true},
      {"grown: read at the row", true, false, 1, false, true},
      {"grown under /T:=", true, true, 1, false, true},
      {"removed: the row's open fails as it always did", true, false, 2, false, false},
      {"versions only, unchanged", false, false, 0, true, false},
      {"versions only, grown", false, false, 1, false, false},
  };
  Settings saved = g_settings;
  char types[] = "V";
  for (const Row& row : rows) {
    TempFolder tmp;
    tmp.write_file("file", "content read ahead");
    std::string path = tmp.windows("file");
    for (bool& on : g_settings.checksums) on = false;
    g_settings.checksums[CHECKSUM_SHA256] = row.digests;
    g_settings.version_types = row.digests ? nullptr : types;
    g_settings.examination_needed = row.digests;
    g_settings.keep_access_time = row.keep_times;
    g_settings.show_hidden_errors = false;
    size_t bytes = 0;
    WalkEntry entry = {};
    entry.full_path = path.c_str();
    entry.ahead = read_content_ahead(path.c_str(), &bytes);
    ASSERT_NE(entry.ahead, nullptr) << row.what;
    if (row.change == 1) std::ofstream(tmp.native("file"), std::ios::app) << "and more";
    if (row.change == 2) std::remove(tmp.native("file").c_str());
    examine_entry(&entry);
    EXPECT_EQ(entry.ahead != nullptr, row.kept) << row.what;
    EXPECT_EQ(examination_handle_valid(&entry.handle), row.opened) << row.what;
    release_entry(&entry);
    EXPECT_EQ(entry.ahead, nullptr) << row.what;
  }
  g_settings = saved;
}

}  // namespace
