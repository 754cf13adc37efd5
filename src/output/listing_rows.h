// Listing rows: every line of the listing is built field by field into one row, whose slots
// record where each field's text lies; in direct mode the same emissions print at once.
#pragma once
#include <cstddef>
#include <cstdint>

// The fields of a row, in the order of the slot table.
enum FieldSlot : int {
  ACCESS_YEAR,
  ACCESS_MONTH,
  ACCESS_DAY,
  ACCESS_TIME,
  ACCESS_STAMP,
  CREATION_YEAR,
  CREATION_MONTH,
  CREATION_DAY,
  CREATION_TIME,
  CREATION_STAMP,
  WRITE_YEAR,
  WRITE_MONTH,
  WRITE_DAY,
  WRITE_TIME,
  WRITE_STAMP,
  SIZE,
  FRAGMENTS,
  ATTRIBUTES,
  OWNER,
  UNIQUE_ID,
  HEX_NAME,
  FOLDER_COUNT,
  NAME_WIDTH,
  SHORT_NAME,
  PATH,
  NAME,
  EXTENSION,
  COMPRESSED,
  MD5,
  CRC32,
  SHA1,
  SHA224,
  SHA256,
  SHA384,
  SHA512,
  LINKS,
  COLOR_CODE,
  VERSION,
  DESCRIPTION,
  JUNCTION_TARGET,
  SLOT_COUNT,
  NO_SLOT = -1,         // text of the row that belongs to no field
  DIRECTORY_MARK = -2,  // no text: marks the open row as a folder
};
static_assert(SLOT_COUNT == 40, "a row has 40 field slots");

// Where a field's text lies in its row: `start` is an offset into the row text, or EMPTY_SPAN
// for a field that nothing emitted into.
struct FieldSpan {
  uint16_t start;
  int16_t length;
};
constexpr uint16_t EMPTY_SPAN = 0xFFFF;
// Row texts are addressed by 16-bit offsets: a row never grows beyond this many characters.
constexpr uint32_t MAX_ROW_TEXT = 0xFFFE;
static_assert(MAX_ROW_TEXT + 1 <= 0xFFFF, "a row's capacity fits its 16-bit field");

// A row keeps the spans of the slots that the rows of the run fill, in the order the run first
// filled them (`g_slot_positions`): a slot that no row filled takes no room in any row, and a row
// closed before some slot was first filled holds fewer spans than the rows after it. Rows whose
// spans are alike (the same columns, names of one length) share one copy of them
// (`shares_spans`); row_spans_to_change gives a row its own copy before they change.
struct ListingRow {
  char* text;
  FieldSpan* spans;    // `span_count` spans, indexed by the slots' positions
  ListingRow* parent;  // stream rows: a snapshot of the owning file's row
  uint64_t access_time;
  uint64_t creation_time;
  uint64_t write_time;
  uint64_t size;
  uint64_t compressed_size;
  uint32_t sequence;
  uint32_t attributes;
  uint16_t capacity;  // at most MAX_ROW_TEXT + 1
  uint16_t write_pos;
  uint16_t color;  // ROW_COLOR_CHOSEN | the entry's colour once the walk chose it; 0: not chosen
  uint8_t span_count;
  uint8_t is_directory : 1;
  uint8_t is_compressed : 1;
  uint8_t shares_spans : 1;
};
static_assert(sizeof(void*) != 8 || sizeof(ListingRow) == 80, "a row record takes 80 bytes");

// The position of each slot's span in the rows plus 1, or 0 for a slot that no row filled yet.
extern uint8_t g_slot_positions[SLOT_COUNT];
constexpr FieldSpan EMPTY_FIELD = {EMPTY_SPAN, 0};
static_assert(SLOT_COUNT < 0xFF, "a row's span count and positions fit in a byte");

// The position of a slot's span in the rows (0xFF for a slot that no row filled yet), which a
// loop over many rows may look up once.
inline uint8_t slot_span_position(int slot) {
  return static_cast<uint8_t>(g_slot_positions[slot] - 1);
}
// The span at `position` in a row; EMPTY_FIELD where the row has none.
inline const FieldSpan& row_span_at(const ListingRow* row, uint8_t position) {
  return position < row->span_count ? row->spans[position] : EMPTY_FIELD;
}
// The span of a slot in a row; EMPTY_FIELD for a slot that nothing emitted into.
inline const FieldSpan& row_span(const ListingRow* row, int slot) {
  return row_span_at(row, slot_span_position(slot));
}
// The spans of a row, to change them: a row that shares its spans with others gets its own
// copy first.
FieldSpan* copy_shared_spans(ListingRow* row);
inline FieldSpan* row_spans_to_change(ListingRow* row) {
  return row->shares_spans ? copy_shared_spans(row) : row->spans;
}
// The span of a slot that the row holds, to change it; nullptr when the row holds none.
inline FieldSpan* row_span_to_change(ListingRow* row, int slot) {
  auto position = static_cast<uint8_t>(g_slot_positions[slot] - 1);
  return position < row->span_count ? &row_spans_to_change(row)[position] : nullptr;
}

// Emits formatted text into `target` of the open row (collecting mode) or prints it (direct
// mode). A format of exactly "\n" ends the row. A null format with NO_SLOT flushes the listing.
void emit_field(int target, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Emits the `length` bytes of `text` (no line end) into `target`, as emit_field(target, "%s",
// text) would, without reading a format: the row's own texts (path, name) go through here.
void emit_text(int target, const char* text, size_t length);

// A text for emit_texts: its slot (a field or NO_SLOT), its bytes and their count.
struct SlotText {
  int slot;
  const char* text;
  size_t length;
};
// Emits the texts one after another, as emit_text of each in turn would; into an open row they
// go with one check of its room.
void emit_texts(const SlotText* texts, int count);

// One part of a text that is emitted at once: the slot it fills and where in the text it lies.
struct TextPiece {
  int slot;
  uint16_t offset;
  uint16_t length;
};
// Emits `text` (`length` bytes, no line end), one time field, as emit_field of its parts one
// after the other would, for a listing that is not bare: each piece fills its slot (in the order
// given; neither PATH nor NAME), the rest of the text belongs to no slot. A stamp slot's piece is
// given already closed: it spans to the end of the last piece of its field, as the row's end
// closes a stamp emitted part by part. In direct mode the text is printed.
void emit_pieces(const char* text, size_t length, const TextPiece* pieces, int count);
// Records the `length` bytes just written into row_text_room's room as one time field, as
// emit_pieces of that text and its pieces would.
void add_row_pieces(size_t length, const TextPiece* pieces, int count);

// Opens a row for an entry's columns, as an empty emission (emit_text(NO_SLOT, "", 0)) does,
// so that its raw facts have a place before any column.
void begin_row();
// Ends the row, as emit_field(NO_SLOT, "\n") does; an open collected row without /Y closes
// without reading a format.
void end_row();

// Room for `length` bytes at the open row's write position, for a caller that writes a field's
// text in place instead of emitting it: nullptr in direct mode, without an open row, or where
// the text would pass the row's limit (emit the text instead). add_row_text records it.
char* row_text_room(size_t length);
// Records the `length` bytes just written into row_text_room's room as the text of `slot`
// (neither PATH nor NAME), as emit_field(slot, "%s", text) would.
void add_row_text(int slot, size_t length);

// Takes the next `length` bytes of the open row as the text of `slot` (neither PATH, NAME nor a
// time slot), as emit_field(slot, "%s", text) records it, with room for `room` >= length + 1
// bytes there: the caller writes the text and its terminator, and may write up to `room`
// bytes (those past the terminator are not part of the row). nullptr, with nothing taken, where
// row_text_room gives none.
char* take_row_text(int slot, size_t length, size_t room);

// Takes the next `path_length + name_length` bytes of the open row as the texts of PATH and
// NAME, as emit_texts of the two records them: the name (`name_length` bytes of `name`) is
// copied in with the terminator, and the caller writes the path's bytes where the returned
// pointer shows. nullptr, with nothing taken, where row_text_room gives no room.
char* take_row_path_and_name(size_t path_length, const char* name, size_t name_length);

// The open row, or nullptr (always nullptr in direct mode).
ListingRow* current_row();

// Work inside a row that is no formatting (facts read from the file for a column) is left out
// of the format time of /Y: a FormatPause spans it. It costs nothing without /Y.
struct FormatPause {
  FormatPause();
  ~FormatPause();
  FormatPause(const FormatPause&) = delete;
  FormatPause& operator=(const FormatPause&) = delete;
  bool paused;
};

// The offset of a slot's text in its row, or -1 for a slot that nothing emitted into.
inline int slot_offset(const ListingRow* row, int slot) {
  uint16_t start = row_span(row, slot).start;
  return start == EMPTY_SPAN ? -1 : start;
}
// The length of the row text: the write position always stands at its terminator.
inline uint32_t row_text_length(const ListingRow* row) {
  return row->write_pos;
}

// The text and length of a slot; a slot never filled gives "" and 0.
const char* slot_text(const ListingRow* row, int slot);
int slot_length(const ListingRow* row, int slot);

// The collected rows.
ListingRow* listing_rows();
uint32_t listing_row_count();
// Removes the rows for which `keep` is false, keeping the order (their texts stay in the arena
// of row texts until the rows are released).
void compact_listing_rows(bool (*keep)(ListingRow* row));

// Collecting versus direct output, and the /U suppression.
bool direct_mode();
void set_direct_mode(bool on);
void set_output_suppressed(bool on);
bool output_suppressed();

// Releases every row (the end of the run).
void release_listing_rows();
