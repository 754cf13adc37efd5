/*
 * Checks how formatted output fields become stored listing rows. An emission appends its text to
 * the one open row and, unless its slot is NO_SLOT, records where that slot's text lies; a bare
 * line feed closes the row, which the tests then read back through listing_rows(). The rows and
 * the direct and suppressed modes are global, so tests start by releasing and resetting them. The
 * later tests build one row by several routes, in place, in one call or field by field, and
 * require equal text and spans.
 */
#include "output/listing_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/limits.h"

namespace {

class ListingRows : public ::testing::Test {
 protected:
  // Suppression is reset here and not in TearDown, so a test may leave it on. Direct mode must be
  // off, or no row is collected.
  void SetUp() override {
    release_listing_rows();
    set_direct_mode(false);
    set_output_suppressed(false);
  }
  void TearDown() override { release_listing_rows(); }
  // Copies exactly slot_length characters, which suits slots whose length is the extent of their
  // text. PATH and NAME report an upper bound instead, so reading them this way can run past the
  // text.
  static std::string slot(const ListingRow* row, int s) {
    return std::string(slot_text(row, s), static_cast<size_t>(slot_length(row, s)));
  }
};

TEST_F(ListingRows, SlotsKeepTheirTextWhenTheBufferGrows) {
  emit_field(SIZE, "%*s ", 14, "1,536");
  emit_field(ATTRIBUTES, "%s ", "RHSAD");
  std::string long_path(300, 'p');
  emit_field(PATH, "%s", long_path.c_str());
  emit_field(NAME, "%s", "report.final.txt");
  emit_field(NO_SLOT, "\n");
  ASSERT_EQ(listing_row_count(), 1u);
  const ListingRow* row = &listing_rows()[0];
  // Width 14 puts nine spaces before the five characters, and the format's own trailing space
  // counts as part of the slot: 15 characters.
  EXPECT_EQ(slot(row, SIZE), "         1,536 ");
  EXPECT_EQ(slot(row, ATTRIBUTES), "RHSAD ");
  EXPECT_EQ(std::string(slot_text(row, PATH), 300), long_path);
  EXPECT_EQ(slot_length(row, PATH), MAX_PATH_CHARS);
  EXPECT_EQ(slot(row, EXTENSION), ".txt");
  // This too is a bound, measured from the path's start: the 300 characters of the path and the 16
  // of the name itself are taken off, hence 316.
  EXPECT_EQ(slot_length(row, NAME), MAX_PATH_CHARS - 316);
  EXPECT_EQ(row->capacity, row_text_length(row) + 1);  // a closed row keeps its used bytes
  EXPECT_EQ(slot_length(row, OWNER), 0);
  EXPECT_STREQ(slot_text(row, OWNER), "");
}

TEST_F(ListingRows, OnlyAPlainLineFeedEndsARow) {
  // A line feed inside a longer format, or passed as an argument, is ordinary text. The row closes
  // only when the format itself is "\n".
  emit_field(NAME, "%s\n", "a");
  emit_field(NO_SLOT, "%s", "\n");
  EXPECT_EQ(listing_row_count(), 0u);
  emit_field(NO_SLOT, "\n");
  ASSERT_EQ(listing_row_count(), 1u);
  // The two stored line feeds come from the first two calls; the one that closes the row is not
  // kept.
  EXPECT_STREQ(listing_rows()[0].text, "a\n\n");
}

TEST_F(ListingRows, ExtensionOfNamesWithoutDotIsEmptyAtTheEnd) {
  // The dot here must not count as an extension, because a separator follows it.
  emit_field(PATH, "%s", "C:\\dir.d\\");
  emit_field(NAME, "%s", "Makefile");
  emit_field(NO_SLOT, "\n");
  emit_field(NAME, "%s\"", "quoted.c");
  emit_field(NO_SLOT, "\n");
  const ListingRow* rows = listing_rows();
  EXPECT_EQ(slot_length(&rows[0], EXTENSION), 0);
  // A missing extension still has a valid position, the end of the row's text, so callers can read
  // an empty string there.
  EXPECT_EQ(slot_text(&rows[0], EXTENSION), rows[0].text + rows[0].write_pos);
  EXPECT_EQ(slot(&rows[1], EXTENSION), ".c\"");
}

TEST_F(ListingRows, StampSpansItsTimeFieldPieces) {
  // The empty emission only marks where the stamp starts. The pieces and separators that follow
  // extend it until the name begins, giving 17 characters.
  emit_field(WRITE_STAMP, "%s", "");
  emit_field(WRITE_MONTH, "%02d", 3);
  emit_field(NO_SLOT, "/");
  emit_field(WRITE_DAY, "%02d", 7);
  emit_field(NO_SLOT, "/");
  emit_field(WRITE_YEAR, "%04d", 2011);
  emit_field(NO_SLOT, " ");
  emit_field(WRITE_TIME, "%s", "16:05 ");
  emit_field(NAME, "%s", "a.txt");
  emit_field(NO_SLOT, "\n");
  const ListingRow* row = &listing_rows()[0];
  EXPECT_EQ(slot(row, WRITE_STAMP), "03/07/2011 16:05 ");
  EXPECT_EQ(slot_length(row, ACCESS_STAMP), 0);
}

// Every row is written into one buffer before it is kept: a row must keep its own text however
// long or short the rows after it are, across the blocks that keep the texts.
TEST_F(ListingRows, EachRowKeepsItsTextWhenLaterRowsAreWritten) {
  std::vector<std::string> texts;
  // Alternates texts of one to four digits with texts of 500 to 506 letters, so a short row
  // follows a long one and leftovers from the shared buffer would show.
  for (int i = 0; i < 1200; ++i) {
    texts.push_back(i % 2 ? std::string(500 + i % 7, static_cast<char>('a' + i % 26))
                          : std::to_string(i));
    emit_field(NAME, "%s", texts.back().c_str());
    emit_field(NO_SLOT, "\n");
  }
  ASSERT_EQ(listing_row_count(), texts.size());
  for (uint32_t i = 0; i < listing_row_count(); ++i) {
    const ListingRow* row = &listing_rows()[i];
    ASSERT_EQ(std::string(row->text), texts[i]) << i;
    EXPECT_EQ(row->sequence, i);
  }
}

TEST_F(ListingRows, ManyRowsGrowTheArrayInBlocks) {
  for (int i = 0; i < 2500; ++i) {
    emit_field(NAME, "%d", i);
    emit_field(NO_SLOT, "\n");
  }
  ASSERT_EQ(listing_row_count(), 2500u);
  EXPECT_STREQ(listing_rows()[2499].text, "2499");
  EXPECT_EQ(listing_rows()[1024].sequence, 1024u);
}

TEST_F(ListingRows, SuppressedOutputStoresNothing) {
  set_output_suppressed(true);
  emit_field(NAME, "%s", "a");
  emit_field(NO_SLOT, "\n");
  EXPECT_EQ(listing_row_count(), 0u);
}

}  // namespace

namespace {

TEST(ListingRowText, PaddedStringFormsMatchPrintf) {
  // This test does not use the fixture, so it clears the global rows and modes itself; an earlier
  // test may have left output suppressed.
  release_listing_rows();
  set_direct_mode(false);
  set_output_suppressed(false);
  struct Case {
    const char* format;
    int width;
    const char* text;
  };
  // Covers the edges of padding: a text longer than its width is not cut, a negative width pads on
  // the right, and width 0 with an empty text gives an empty row.
  const Case cases[] = {{"%*s ", 14, "1,536"}, {"%*s", 3, "abcdef"}, {"%-*s", 13, "x"},
                        {"%-*s ", 4, "abcd"},  {"%*s ", -6, "ab"},   {"%-*s", 0, ""}};
  for (const Case& c : cases) {
    emit_field(OWNER, c.format, c.width, c.text);
    emit_field(NO_SLOT, "\n");
  }
  emit_field(NAME, "%s", "plain");
  emit_field(NO_SLOT, "%s ", "tail");
  emit_field(NO_SLOT, "\n");
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    char expected[64];
    std::snprintf(expected, sizeof expected, cases[i].format, cases[i].width, cases[i].text);
    EXPECT_STREQ(listing_rows()[i].text, expected) << cases[i].format;
    EXPECT_EQ(slot_length(&listing_rows()[i], OWNER), static_cast<int>(std::strlen(expected)));
  }
  // Rows 0 to 5 belong to the cases, so this is the seventh. Text without a slot is joined to the
  // row like the rest.
  EXPECT_STREQ(listing_rows()[6].text, "plaintail ");
  release_listing_rows();
}

}  // namespace

namespace {

// A text emitted at once with its pieces makes the row that emitting the parts one by one makes:
// the same text and the same spans, also where the row reaches its length limit.
TEST_F(ListingRows, PiecesMakeTheRowThatPartByPartEmissionMakes) {
  // Each entry is a slot, its start within the text and its length. The first covers the whole
  // stamp and overlaps the others: the year, for instance, is the 4 characters from offset 6.
  const TextPiece pieces[] = {
      {WRITE_STAMP, 0, 17}, {WRITE_MONTH, 0, 2}, {WRITE_DAY, 3, 2},
      {WRITE_YEAR, 6, 4},   {WRITE_TIME, 11, 6},
  };
  const char text[] = "03/07/2011 16:05 ";
  // The last lead leaves at most 8 characters for the 17 of the stamp, so the cut falls inside it.
  for (size_t lead : {size_t{0}, size_t{100}, size_t{MAX_ROW_TEXT - 8}}) {
    std::string before(lead, 'x');
    for (int way = 0; way < 3; ++way) {
      emit_field(NO_SLOT, "%s", before.c_str());
      if (way == 0) {
        emit_pieces(text, sizeof text - 1, pieces, 5);
      } else if (way == 1) {
        // Written in place where the row has room.
        if (char* room = row_text_room(sizeof text - 1)) {
          // The bytes go in first; add_row_pieces then makes them part of the row and records
          // their spans.
          std::memcpy(room, text, sizeof text - 1);
          add_row_pieces(sizeof text - 1, pieces, 5);
        } else {
          emit_pieces(text, sizeof text - 1, pieces, 5);
        }
      } else {
        emit_field(WRITE_STAMP, "%s", "");
        emit_field(WRITE_MONTH, "%s", "03");
        emit_field(NO_SLOT, "%s", "/");
        emit_field(WRITE_DAY, "%s", "07");
        emit_field(NO_SLOT, "%s", "/");
        emit_field(WRITE_YEAR, "%s", "2011");
        emit_field(NO_SLOT, "%s", " ");
        emit_field(WRITE_TIME, "%s", "16:05 ");
      }
      emit_field(NAME, "%s", "a.txt");
      emit_field(NO_SLOT, "\n");
    }
    ASSERT_EQ(listing_row_count(), 3u);
    // The third row, emitted field by field, is the reference for the other two.
    const ListingRow* parts = &listing_rows()[2];
    for (int way = 0; way < 2; ++way) {
      const ListingRow* one = &listing_rows()[way];
      EXPECT_EQ(std::string(one->text), std::string(parts->text)) << lead << " way " << way;
      for (int s : {WRITE_STAMP, WRITE_MONTH, WRITE_DAY, WRITE_YEAR, WRITE_TIME, EXTENSION}) {
        EXPECT_EQ(slot_offset(one, s), slot_offset(parts, s)) << lead << " slot " << s;
        EXPECT_EQ(slot(one, s), slot(parts, s)) << lead << " slot " << s << " way " << way;
      }
    }
    const ListingRow* one = &listing_rows()[0];
    // Comparing with the literal text keeps the three ways from agreeing on a wrong span. It needs
    // a row that is not cut.
    if (lead == 0) {
      EXPECT_EQ(slot(one, WRITE_STAMP), text);
    }
    // Each lead needs an empty store, since the checks expect exactly three rows and address them
    // by index.
    release_listing_rows();
  }
}

}  // namespace

namespace {

// Texts written in place (a size column) or emitted together (short name, path and name) make
// the row that separate emissions make, also where the row reaches its length limit and the
// texts are cut.
TEST_F(ListingRows, TextsInPlaceOrTogetherMakeTheRowOfSeparateEmissions) {
  const char size[] = "  1,536 ";
  const SlotText names[] = {{SHORT_NAME, "", 0}, {PATH, "C:\\d.x\\", 7}, {NAME, "a.txt", 5}};
  // The size takes 8 characters and the path 7. With 12 left the size fits and the path is cut;
  // with 3 left the size itself is cut.
  for (size_t lead : {size_t{0}, size_t{MAX_ROW_TEXT - 12}, size_t{MAX_ROW_TEXT - 3}}) {
    std::string before(lead, 'x');
    for (int way = 0; way < 3; ++way) {
      emit_field(NO_SLOT, "%s", before.c_str());
      if (way == 0) {
        if (char* room = row_text_room(sizeof size - 1)) {
          std::memcpy(room, size, sizeof size - 1);
          add_row_text(SIZE, sizeof size - 1);
        } else {
          emit_field(SIZE, "%s", size);
        }
        emit_texts(names, 3);
        end_row();
      } else if (way == 2) {
        // Taken with more room than the text: the bytes written past its terminator are not
        // part of the row.
        constexpr size_t ROOM = 32;
        char padded[ROOM];
        std::memset(padded, '#', ROOM);
        std::memcpy(padded, size, sizeof size);
        // Unlike row_text_room, this call adds the 8 characters to the row before they are
        // written, while letting 32 bytes be overwritten. With no lead the finished text ends at
        // 20, so a missing terminator would expose the '#' bytes after it.
        if (char* room = take_row_text(SIZE, sizeof size - 1, ROOM)) {
          std::memcpy(room, padded, ROOM);
        } else {
          emit_field(SIZE, "%s", size);
        }
        emit_texts(names, 3);
        end_row();
      } else {
        emit_field(SIZE, "%s", size);
        for (const SlotText& name : names) emit_field(name.slot, "%s", name.text);
        emit_field(NO_SLOT, "\n");
      }
    }
    ASSERT_EQ(listing_row_count(), 3u);
    // Here the separate emissions are the middle row, so rows 0 and 2 are compared with row 1.
    const ListingRow* parts = &listing_rows()[1];
    for (uint32_t way : {0u, 2u}) {
      const ListingRow* together = &listing_rows()[way];
      EXPECT_EQ(std::string(together->text), std::string(parts->text)) << lead << " way " << way;
      for (int s : {SIZE, SHORT_NAME, PATH, NAME, EXTENSION}) {
        EXPECT_EQ(slot_offset(together, s), slot_offset(parts, s)) << lead << " slot " << s;
        // Lengths are compared as numbers, not through slot(), because those of PATH and NAME are
        // bounds that may exceed the text.
        EXPECT_EQ(slot_length(together, s), slot_length(parts, s)) << lead << " slot " << s;
      }
    }
    const ListingRow* together = &listing_rows()[0];
    if (lead == 0) {
      EXPECT_STREQ(together->text, "  1,536 C:\\d.x\\a.txt");
      EXPECT_EQ(slot(together, EXTENSION), ".txt");
    }
    release_listing_rows();
  }
  // Without an open collected row there is no room to write into.
  EXPECT_EQ(row_text_room(4), nullptr);
  EXPECT_EQ(take_row_text(SIZE, 4, 8), nullptr);
  set_direct_mode(true);
  EXPECT_EQ(row_text_room(4), nullptr);
  EXPECT_EQ(take_row_text(SIZE, 4, 8), nullptr);
  set_direct_mode(false);
}

// A path and a name written in place get the spans that emitting them as the row's path and
// name gives: the name's bound from the path's start, and the extension after the last dot that
// no separator follows.
TEST_F(ListingRows, PathAndNameInPlaceMatchTheirEmissions) {
  struct Case {
    const char* path;
    const char* name;
  };
  // The cases vary where the last dot stands: inside the name, absent, first, before a separator,
  // and at the very end. Two of them also have an empty path.
  const Case cases[] = {{"C:\\d\\", "a.txt"},
                        {"", "folder"},
                        {"C:\\", ".profile"},
                        {"C:\\e.f\\", "x.y\\z"},
                        {"", "tail."}};
  for (const Case& c : cases) {
    std::string path = c.path;
    std::string name = c.name;
    for (int way = 0; way < 2; ++way) {
      // Both ways begin with this field, so a row is already open and the path starts at offset 5
      // instead of 0.
      emit_field(SIZE, "%s", "  12 ");
      if (way == 0) {
        // The call places the name itself, and the caller fills in only the path's bytes in front
        // of it. Even an empty path must yield a non-null pointer.
        char* room = take_row_path_and_name(path.size(), name.data(), name.size());
        ASSERT_NE(room, nullptr);
        std::memcpy(room, path.data(), path.size());
      } else {
        emit_field(PATH, "%s", c.path);
        emit_field(NAME, "%s", c.name);
      }
      end_row();
    }
    ASSERT_EQ(listing_row_count(), 2u);
    const ListingRow* in_place = &listing_rows()[0];
    const ListingRow* emitted = &listing_rows()[1];
    EXPECT_EQ(std::string(in_place->text), std::string(emitted->text)) << c.name;
    for (int s : {SIZE, PATH, NAME, EXTENSION}) {
      EXPECT_EQ(slot_offset(in_place, s), slot_offset(emitted, s)) << c.name << " slot " << s;
      EXPECT_EQ(slot_length(in_place, s), slot_length(emitted, s)) << c.name << " slot " << s;
    }
    release_listing_rows();
  }
}

}  // namespace
