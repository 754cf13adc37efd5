/*
 * Emits rows for a file's named streams and checks the text each column shows, the totals they
 * change and the life of the file row they hang on. A file row is emitted first, a snapshot of it
 * is taken, and stream rows made with that snapshot point to it as their parent. Settings, totals,
 * the size column and the row store are global, so each test starts from reset values. The memory
 * counter shows whether kept and released snapshots are all given back.
 */
#include "output/stream_rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "control/memory.h"
#include "output/listing_rows.h"
#include "output/listing_totals.h"
#include "output/size_column.h"
#include "platform/locale.h"
#include "row_store_fixture.h"

namespace {

// file_ plays the file that owns the streams: its attributes and write time are what the stream
// rows take over, while the stream's name and size are passed to emit_stream.
class StreamRows : public RowStoreTest {
 protected:
  static void SetUpTestSuite() {
    setenv("LC_ALL", "C", 1);
    load_user_locale();
  }
  void SetUp() override {
    RowStoreTest::SetUp();
    // Width and totals gathered by an earlier test would change the padding and sums expected
    // here.
    reset_size_column();
    g_listing_totals = {};
    g_settings.show_times = false;
    std::strcpy(file_.name, "a.txt");
    file_.attributes = FILE_ATTRIBUTE_ARCHIVE;
    file_.write_time = 1234;
  }
  void TearDown() override {
    reset_size_column();
    g_listing_totals = {};
    RowStoreTest::TearDown();
  }
  void emit_file_row() {
    emit_field(SIZE, "%s ", "10");
    emit_field(PATH, "%s", "C:\\d\\");
    emit_field(NAME, "%s", "a.txt");
    // The newline closes the row; until then there is no finished row to take a snapshot of.
    emit_field(NO_SLOT, "\n");
  }
  const ListingRow* emit_stream(ListingRow* snapshot, const char* stream = ":user.x:$DATA",
                                uint64_t size = 5) {
    emit_stream_row(snapshot, &file_, "C:\\d\\a.txt", "C:\\d\\", "a.txt", stream,
                    static_cast<uint32_t>(std::strlen(stream)), size);
    // The row just closed is the last one in the store.
    return &listing_rows()[listing_row_count() - 1];
  }
  // A slot's text; the path and name slots hold bounds, not lengths: the path runs up to the
  // name, the name to the end of the row.
  static std::string slot(const ListingRow* row, int which) {
    if (which == NAME) return slot_text(row, NAME);
    if (which == PATH)
      return std::string(slot_text(row, PATH), slot_offset(row, NAME) - slot_offset(row, PATH));
    return std::string(slot_text(row, which), slot_length(row, which));
  }

  FindData file_ = {};
};

TEST_F(StreamRows, ShowTheStreamAfterTheFileNameAndBlankFileOnlyColumns) {
  struct Case {
    const char* what;
    std::function<void()> set;
    int slot;
    std::string expected;
  };
  const Case cases[] = {
      {"the name", [] {}, NAME, "a.txt:user.x:$DATA"},
      {"the displayed path", [] {}, PATH, "C:\\d\\"},
      {"the size of the stream", [] {}, SIZE, "            5 "},
      {"links unknown", [] { g_settings.show_links = 1; }, LINKS, "    "},
      {"owner unknown", [] { g_settings.show_owner = true; }, OWNER,
       "?" + std::string(22, ' ') + " "},
      {"no unique id", [] { g_settings.show_unique_id = true; }, UNIQUE_ID, std::string(25, ' ')},
      {"no description", [] { g_settings.show_descriptions = true; }, DESCRIPTION,
       std::string(40, ' ')},
      {"name width of file and stream", [] { g_settings.show_name_length = true; }, NAME_WIDTH,
       "  18 "},
      {"hexadecimal name", [] { g_settings.show_hex_names = true; }, HEX_NAME,
       "61.2E.74.78.74.3A.75.73.65.72.2E.78.3A.24.44.41.54.41 "},
      {"upper case touches the stream name", [] { g_settings.name_case = 1; }, NAME,
       "a.txt:USER.X:$DATA"},
      {"lower case", [] { g_settings.name_case = 2; }, NAME, "a.txt:user.x:$data"},
      {"percent saved is nothing", [] { g_settings.compression_display = 1; }, COMPRESSED, " 0% "},
      {"compressed bytes are the stream size", [] { g_settings.compression_display = 2; },
       COMPRESSED, "            5 "},
  };
  for (const Case& c : cases) {
    // Each case switches one setting on top of the defaults, so the settings are put back before
    // the next case.
    Settings before = g_settings;
    c.set();
    // Without a snapshot the row must stand alone, with no parent.
    const ListingRow* row = emit_stream(nullptr);
    EXPECT_EQ(slot(row, c.slot), c.expected) << c.what;
    EXPECT_EQ(row->parent, nullptr) << c.what;
    EXPECT_EQ(row->write_time, 1234u) << c.what;
    EXPECT_EQ(row->compressed_size, 5u) << c.what;
    g_settings = before;
  }
  // Every case adds its 5 stream bytes to the total, 13 cases making 65, but a stream counts
  // neither as a file nor as compressed bytes.
  EXPECT_EQ(g_listing_totals.bytes, 5u * (sizeof cases / sizeof cases[0]));
  EXPECT_EQ(g_listing_totals.compressed_bytes, 0u);
  EXPECT_EQ(g_listing_totals.files, 0u);
}

TEST_F(StreamRows, SnapshotOfTheFileRowOutlivesItAndIsReleasedOnce) {
  uint64_t before = g_memory.current;
  emit_file_row();
  ListingRow* snapshot = take_row_snapshot();
  ASSERT_NE(snapshot, nullptr);
  const ListingRow& file_row = listing_rows()[0];
  // The text must be a copy of its own, since the snapshot is used after the row it came from.
  EXPECT_NE(snapshot->text, file_row.text);
  EXPECT_STREQ(snapshot->text, file_row.text);
  EXPECT_EQ(snapshot->sequence, file_row.sequence);
  EXPECT_EQ(slot(snapshot, NAME), "a.txt");
  EXPECT_EQ(emit_stream(snapshot, ":one:$DATA")->parent, snapshot);
  EXPECT_EQ(emit_stream(snapshot, ":two:$DATA")->parent, snapshot);
  // Hands the snapshot over to the row store: two rows still point to it, so it may go only when
  // the rows do.
  keep_row_snapshot(snapshot);

  g_settings.group_streams = false;  // /:-G: stream rows sort on their own
  emit_file_row();
  ListingRow* ungrouped = take_row_snapshot();
  EXPECT_EQ(emit_stream(ungrouped)->parent, nullptr);
  // No row refers to this snapshot, so the test releases it itself instead of keeping it.
  release_row_snapshot(ungrouped);

  release_listing_rows();
  // Equality shows that the kept snapshot was freed along with the rows.
  EXPECT_EQ(g_memory.current, before);
}

TEST_F(StreamRows, NoSnapshotWithoutACollectedRow) {
  EXPECT_EQ(take_row_snapshot(), nullptr);  // nothing closed yet
  emit_file_row();
  // The finished row is still there, but suppressed output and direct mode must each yield no
  // snapshot.
  set_output_suppressed(true);
  EXPECT_EQ(take_row_snapshot(), nullptr);
  set_output_suppressed(false);
  set_direct_mode(true);
  EXPECT_EQ(take_row_snapshot(), nullptr);
  release_row_snapshot(nullptr);
}

}  // namespace
