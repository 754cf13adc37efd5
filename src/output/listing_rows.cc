#include "output/listing_rows.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "diag/stat_timers.h"
#include "output/listing_flush.h"
#include "output/listing_totals.h"
#include "output/padded_text.h"
#include "output/stream_rows.h"
#include "platform/limits.h"

ListingTotals g_listing_totals = {0, 0, 0, 0, 0};

uint8_t g_slot_positions[SLOT_COUNT] = {};

namespace {

// The format timer of /Y spans the open row (see begin_emission_timing); a FormatPause may
// stop it.
bool g_format_running = false;
bool g_format_paused = false;

constexpr uint32_t ROW_BLOCK = 1024;
constexpr uint32_t FIRST_BUFFER = 70;
constexpr uint32_t BUFFER_STEP = 40;

ListingRow* g_rows = nullptr;
uint32_t g_row_count = 0;
uint32_t g_rows_allocated = 0;
// The records of a listing past a few megabytes live in a large block (g_rows_mapped bytes,
// 0 while they are on the heap), which fills with few page faults and grows without copying.
size_t g_rows_mapped = 0;
constexpr size_t ROWS_HEAP_LIMIT = 512 * 1024;
ListingRow* g_open_row = nullptr;
bool g_direct = false;
bool g_suppressed = false;

// The open row writes into one buffer that grows as the longest row needs; a closed row's text
// is copied into the text arena with its used bytes and terminator only, so that a row costs no
// allocation of its own and the end of the run releases a few blocks instead of every row.
char* g_scratch = nullptr;
uint32_t g_scratch_capacity = 0;
// The spans of the open row, by position; a closed row keeps the positions in use then.
FieldSpan g_scratch_spans[SLOT_COUNT];
uint8_t g_positions_used = 0;
// Whether the open row recorded a time slot one by one, so that its stamps are closed with the
// row; stamps emitted with their pieces at once are closed as they are emitted.
bool g_stamps_to_close = false;

// The slots of the time fields: the year, month, day, time and stamp of each group.
inline bool is_time_slot(int slot) {
  return slot >= ACCESS_YEAR && slot <= WRITE_STAMP;
}
inline bool is_stamp_slot(int slot) {
  return slot == ACCESS_STAMP || slot == CREATION_STAMP || slot == WRITE_STAMP;
}

// The first blocks come from the heap; once the arena holds ARENA_HEAP_LIMIT, each new block is
// a large block, so that a listing of many rows fills its texts with few page faults.
constexpr size_t ARENA_BLOCK = 256 * 1024;
constexpr size_t ARENA_HEAP_LIMIT = 512 * 1024;
struct ArenaBlock {
  ArenaBlock* next;
  size_t used;
  size_t size;
  size_t mapped;  // the large block's size, 0 for a heap block
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
};
// The block taken from, and the blocks of each kind newest first. Heap blocks are chained
// only through heap blocks, so that a leak checker that reads the heap but not mapped memory
// finds every one of them still held.
ArenaBlock* g_arena = nullptr;
ArenaBlock* g_heap_blocks = nullptr;
ArenaBlock* g_large_blocks = nullptr;
size_t g_arena_total = 0;

[[noreturn]] void cannot_grow() {
  print_message("Can't sort because of memory allocation error. Try using /O:U\n");
  fatal_exit();
}

// A row before its first emission: zero facts, copied into each new row.
constexpr ListingRow FRESH_ROW = {};

// The spans of a row before its first emission: every slot empty.
struct EmptySpans {
  FieldSpan spans[SLOT_COUNT];
  constexpr EmptySpans() : spans() {
    for (FieldSpan& span : spans) span = EMPTY_FIELD;
  }
};
constexpr EmptySpans EMPTY_SPANS;

// The position of a slot's span, given to the slot when a row first fills it. The open row
// holds the positions in use when it opened, emptied; a position given later starts empty.
uint8_t slot_position(int slot) {
  uint8_t& position = g_slot_positions[slot];
  if (position == 0) {
    position = ++g_positions_used;
    g_scratch_spans[position - 1] = EMPTY_FIELD;
  }
  return static_cast<uint8_t>(position - 1);
}

// Room for more row records: heap steps of ROW_BLOCK records up to ROWS_HEAP_LIMIT bytes, then
// a large block that grows a unit at a time. The records past the row count are never read:
// each is filled when its row opens.
void grow_rows() {
  size_t wanted = (static_cast<size_t>(g_rows_allocated) + ROW_BLOCK) * sizeof(ListingRow);
  void* rows;
  if (g_rows_mapped > 0) {
    size_t mapped = large_block_size(g_rows_mapped + 1);
    rows = counted_grow_large(g_rows, g_rows_mapped, mapped);
    if (rows) g_rows_mapped = mapped;
  } else if (wanted <= ROWS_HEAP_LIMIT) {
    rows = counted_realloc(g_rows, wanted);
  } else {
    size_t mapped = large_block_size(wanted);
    rows = counted_map_large(mapped);
    if (rows) {
      std::memcpy(rows, g_rows, static_cast<size_t>(g_row_count) * sizeof(ListingRow));
      counted_free(g_rows);
      g_rows_mapped = mapped;
    }
  }
  if (!rows) cannot_grow();
  g_rows = static_cast<ListingRow*>(rows);
  size_t room = g_rows_mapped > 0 ? g_rows_mapped : wanted;
  g_rows_allocated = static_cast<uint32_t>(
      std::min<size_t>(room / sizeof(ListingRow), std::numeric_limits<uint32_t>::max()));
}

ListingRow* open_row() {
  if (g_row_count == g_rows_allocated) grow_rows();
  ListingRow* row = &g_rows[g_row_count];
  *row = FRESH_ROW;
  if (g_scratch == nullptr) {
    g_scratch = static_cast<char*>(counted_alloc_zeroed(FIRST_BUFFER));
    g_scratch_capacity = FIRST_BUFFER;
  }
  row->text = g_scratch;
  row->text[0] = '\0';
  row->capacity = g_scratch_capacity;
  // Only the positions in use are ever read (a slot without one reads as empty): they are
  // cleared in one move of fixed length, shorter than a loop over those in use; the first
  // sixteen hold the slots of most listings.
  constexpr size_t FEW = 16;
  static_assert(FEW <= SLOT_COUNT, "the short move stays inside the spans");
  if (g_positions_used <= FEW)
    std::memcpy(g_scratch_spans, EMPTY_SPANS.spans, FEW * sizeof(FieldSpan));
  else
    std::memcpy(g_scratch_spans, EMPTY_SPANS.spans, sizeof g_scratch_spans);
  row->spans = g_scratch_spans;
  row->span_count = SLOT_COUNT;
  row->sequence = g_row_count;
  g_open_row = row;
  return row;
}

// A stamp slot spans its time field: from its start to the end of the last piece of the field.
void close_stamps(ListingRow* row) {
  static const int STAMPS[3] = {ACCESS_STAMP, CREATION_STAMP, WRITE_STAMP};
  for (int stamp : STAMPS) {
    FieldSpan* stamp_span = row_span_to_change(row, stamp);
    if (stamp_span == nullptr || stamp_span->start == EMPTY_SPAN) continue;
    FieldSpan& span = *stamp_span;
    int end = span.start;
    for (int piece = stamp - 4; piece < stamp; ++piece) {
      const FieldSpan& p = row_span(row, piece);
      if (p.start != EMPTY_SPAN && p.start + p.length > end) end = p.start + p.length;
    }
    span.length = static_cast<int16_t>(end - span.start);
  }
}

// A new arena block with room for at least `size` bytes, put in front of the others.
[[gnu::noinline]] void add_arena_block(size_t size) {
  size_t room = size > ARENA_BLOCK ? size : ARENA_BLOCK;
  size_t mapped = 0;
  void* bytes;
  if (g_arena_total >= ARENA_HEAP_LIMIT) {
    mapped = large_block_size(sizeof(ArenaBlock) + room);
    room = mapped - sizeof(ArenaBlock);
    bytes = counted_map_large(mapped);
  } else {
    bytes = counted_alloc(sizeof(ArenaBlock) + room);
  }
  if (!bytes) cannot_grow();
  auto* block = static_cast<ArenaBlock*>(bytes);
  ArenaBlock*& chain = mapped > 0 ? g_large_blocks : g_heap_blocks;
  *block = {chain, 0, room, mapped};
  chain = block;
  g_arena = block;
  g_arena_total += room;
}

// Room for `size` bytes in the text arena, at a multiple of `alignment` (a power of two).
inline char* arena_take(size_t size, size_t alignment = 1) {
  if (g_arena != nullptr) g_arena->used = (g_arena->used + alignment - 1) & ~(alignment - 1);
  if (g_arena == nullptr || g_arena->size < g_arena->used + size) add_arena_block(size);
  char* taken = g_arena->bytes() + g_arena->used;
  g_arena->used += size;
  return taken;
}

void release_arena() {
  for (ArenaBlock* block = g_heap_blocks; block != nullptr;) {
    ArenaBlock* next = block->next;
    counted_free(block);
    block = next;
  }
  for (ArenaBlock* block = g_large_blocks; block != nullptr;) {
    ArenaBlock* next = block->next;
    counted_unmap_large(block, block->mapped);
    block = next;
  }
  g_arena = g_heap_blocks = g_large_blocks = nullptr;
  g_arena_total = 0;
}

// The span layouts of recently closed rows, by a hash of their bytes: a row whose spans equal
// one of them shares its copy in the arena. Columns of fixed width and names of one length give
// the rows of a listing few layouts.
struct SpanLayout {
  const FieldSpan* spans;
  uint8_t count;
};
constexpr size_t LAYOUT_CACHE_SIZE = 256;
SpanLayout g_layouts[LAYOUT_CACHE_SIZE];

size_t layout_hash(const FieldSpan* spans, uint8_t count) {
  uint64_t hash = 0x9E3779B97F4A7C15u * (count + 1u);
  for (uint8_t i = 0; i < count; ++i) {
    uint32_t word;
    std::memcpy(&word, &spans[i], sizeof word);
    hash = (hash ^ word) * 0x100000001B3u;
  }
  return static_cast<size_t>(hash >> 40) % LAYOUT_CACHE_SIZE;
}

inline bool same_layout(const SpanLayout& layout, const FieldSpan* spans, uint8_t count) {
  static_assert(sizeof(FieldSpan) == 4, "spans without padding compare by their bytes");
  return layout.spans && layout.count == count &&
         std::memcmp(layout.spans, spans, count * sizeof(FieldSpan)) == 0;
}

// The arena's copy of the open row's spans: the last row's layout, one seen lately, or a new
// copy that later rows may share.
SpanLayout g_last_layout = {nullptr, 0};
const FieldSpan* shared_layout(size_t span_bytes) {
  if (same_layout(g_last_layout, g_scratch_spans, g_positions_used)) return g_last_layout.spans;
  SpanLayout& layout = g_layouts[layout_hash(g_scratch_spans, g_positions_used)];
  if (!same_layout(layout, g_scratch_spans, g_positions_used)) {
    auto* spans = reinterpret_cast<FieldSpan*>(arena_take(span_bytes, alignof(FieldSpan)));
    std::memcpy(spans, g_scratch_spans, span_bytes);
    layout = {spans, g_positions_used};
  }
  g_last_layout = layout;
  return layout.spans;
}

void close_row() {
  ListingRow* row = g_open_row;
  if (g_stamps_to_close) close_stamps(row);
  g_stamps_to_close = false;
  uint32_t size = row->write_pos + 1u;
  size_t span_bytes = g_positions_used * sizeof(FieldSpan);
  row->spans = const_cast<FieldSpan*>(shared_layout(span_bytes));
  row->shares_spans = 1;
  char* text = arena_take(size);
  std::memcpy(text, row->text, size);
  row->text = text;
  row->capacity = static_cast<uint16_t>(size);
  row->span_count = g_positions_used;
  g_open_row = nullptr;
  ++g_row_count;
}

// Grows the row buffer in steps of 40 bytes until it holds `needed` bytes; the new bytes are
// zero-filled.
[[gnu::noinline]] void grow_buffer(ListingRow* row, uint32_t needed) {
  uint32_t capacity = row->capacity;
  while (capacity < needed) capacity += BUFFER_STEP;
  if (capacity > MAX_ROW_TEXT + 1) capacity = MAX_ROW_TEXT + 1;
  void* grown = counted_realloc(row->text, capacity);
  if (!grown) cannot_grow();
  row->text = static_cast<char*>(grown);
  std::memset(row->text + row->capacity, 0, capacity - row->capacity);
  row->capacity = capacity;
  // Only the open row grows, and it writes into the scratch buffer.
  g_scratch = row->text;
  g_scratch_capacity = capacity;
}

inline void grow_text(ListingRow* row, uint32_t needed) {
  if (needed > row->capacity) grow_buffer(row, needed);
}

// Formats into the row at its write position, growing the buffer by steps until the text fits.
int append_text(ListingRow* row, const char* format, va_list args) {
  PaddedString padded;
  if (read_padded_string(format, args, &padded)) {
    size_t length = padded_length(padded);
    size_t needed = row->write_pos + length + 1;
    if (needed <= MAX_ROW_TEXT + 1) {
      grow_text(row, static_cast<uint32_t>(needed));
      write_padded(padded, row->text + row->write_pos);
      return static_cast<int>(length);
    }
  }
  for (;;) {
    uint32_t room = row->capacity - row->write_pos;
    va_list copy;
    va_copy(copy, args);
    int written = std::vsnprintf(row->text + row->write_pos, room, format, copy);
    va_end(copy);
    if (written < 0) return 0;
    if (static_cast<uint32_t>(written) < room) return written;
    uint32_t needed = row->write_pos + static_cast<uint32_t>(written) + 1;
    if (needed > MAX_ROW_TEXT + 1 && row->capacity == MAX_ROW_TEXT + 1) {
      // Offsets are 16-bit: a row that would pass the limit keeps what fits.
      row->text[row->capacity - 1] = '\0';
      return static_cast<int>(row->capacity - 1 - row->write_pos);
    }
    grow_text(row, needed);
  }
}

// Extension of a name: from the last "." after the last separator, dot included. Letters and
// digits, which stand above '/', are passed with one comparison and the backslash's.
int extension_length(const char* name, int length) {
  for (const char* p = name + length; p != name;) {
    auto c = static_cast<unsigned char>(*--p);
    if (c > '/') {
      if (c == '\\') break;
      continue;
    }
    if (c == '.') return static_cast<int>(name + length - p);
    if (c == '/') break;
  }
  return 0;
}

// The span of a slot that records the length of its text (every slot but PATH and NAME).
inline void record_plain_slot(ListingRow* row, int target, uint32_t start, int written) {
  row->spans[slot_position(target)] = {static_cast<uint16_t>(start), static_cast<int16_t>(written)};
}

void record_slot(ListingRow* row, int target, uint32_t start, int written) {
  if (target != PATH && target != NAME) {
    if (is_time_slot(target)) g_stamps_to_close = true;
    record_plain_slot(row, target, start, written);
    return;
  }
  FieldSpan& span = row->spans[slot_position(target)];
  span.start = static_cast<uint16_t>(start);
  if (target == PATH) {
    span.length = static_cast<int16_t>(MAX_PATH_CHARS);
  } else if (target == NAME) {
    const FieldSpan& path = row_span(row, PATH);
    uint32_t from = path.start == EMPTY_SPAN ? start : path.start;
    int bound = MAX_PATH_CHARS - static_cast<int>(start + static_cast<uint32_t>(written) - from);
    span.length = static_cast<int16_t>(bound < -32768 ? -32768 : bound);
    int ext = extension_length(row->text + start, written);
    row->spans[slot_position(EXTENSION)] = {
        static_cast<uint16_t>(start + static_cast<uint32_t>(written - ext)),
        static_cast<int16_t>(ext)};
  } else {
    span.length = static_cast<int16_t>(written);
  }
}

// A bare listing (or one of paths alone) prints only a row's path and name of its columns.
bool printed_directly(int target) {
  return !(g_settings.bare || g_settings.path_display == 3) || target == NO_SLOT ||
         target == PATH || target == NAME;
}

void emit_direct(int target, const char* format, va_list args) {
  if (!printed_directly(target)) return;
  std::vprintf(format, args);
  if (std::strchr(format, '\n')) paging_check(0);
}

bool empty_text_argument(va_list args) {
  va_list copy;
  va_copy(copy, args);
  const char* text = va_arg(copy, const char*);
  va_end(copy);
  return text[0] == '\0';
}

void emit_collected(int target, const char* format, va_list args) {
  ListingRow* row = g_open_row ? g_open_row : open_row();
  if (target == DIRECTORY_MARK) {
    row->is_directory = 1;
    return;
  }
  if (format[0] == '\n' && format[1] == '\0') {
    close_row();
    return;
  }
  uint32_t start = row->write_pos;
  int written;
  if (format[0] == '%' && format[1] == 's' && format[2] == '\0' && empty_text_argument(args))
    written = 0;  // the row's opening emission, an empty path: nothing to write
  else
    written = append_text(row, format, args);
  if (target >= 0 && target < SLOT_COUNT) record_slot(row, target, start, written);
  row->write_pos += static_cast<uint32_t>(written);
}

// Under /Y each direct emission runs inside the print timer. The format timer runs from the
// first field of a collected row to its end, not around each field: two clock readings per
// field would cost more than the formatting they measure. Work inside the row that is no
// formatting steps out of it (FormatPause). The timing is done out of line, so that the
// emission without statistics stays as short as it was.
enum EmissionTiming { NOT_TIMED, TIMED_PRINT, TIMED_ROW };
EmissionTiming g_emission_timing = NOT_TIMED;

__attribute__((noinline)) void begin_emission_timing(const char* format) {
  if (g_direct) {
    run_timer(TIMER_PRINT, TIMER_START);
    g_emission_timing = TIMED_PRINT;
  } else if (!g_open_row && !g_format_running) {
    run_timer(TIMER_FORMAT, TIMER_START);
    g_format_running = true;
    g_emission_timing = TIMED_ROW;
  } else if (format[0] == '\n' && format[1] == '\0') {
    g_emission_timing = TIMED_ROW;  // the row ends here
  }
}

__attribute__((noinline)) void end_emission_timing() {
  if (g_emission_timing == TIMED_PRINT) {
    run_timer(TIMER_PRINT, TIMER_STOP);
  } else if (!g_open_row && g_format_running) {
    if (!g_format_paused) run_timer(TIMER_FORMAT, TIMER_STOP);
    g_format_running = false;
    g_format_paused = false;
  }
  g_emission_timing = NOT_TIMED;
}

}  // namespace

FormatPause::FormatPause() : paused(statistics_on() && g_format_running && !g_format_paused) {
  if (!paused) return;
  run_timer(TIMER_FORMAT, TIMER_STOP);
  g_format_paused = true;
}

FormatPause::~FormatPause() {
  if (!paused || !g_format_paused) return;
  run_timer(TIMER_FORMAT, TIMER_START);
  g_format_paused = false;
}

void emit_field(int target, const char* format, ...) {
  if (!format) {
    if (target == NO_SLOT) flush_listing();
    return;
  }
  if (g_suppressed) return;
  va_list args;
  va_start(args, format);
  // Inside a collected row the format timer is already running: only a row's first field and
  // its end start and stop it.
  if (statistics_on() && (g_direct || !g_open_row || (format[0] == '\n' && format[1] == '\0')))
    begin_emission_timing(format);
  if (g_direct) {
    if (target != DIRECTORY_MARK) emit_direct(target, format, args);
  } else {
    emit_collected(target, format, args);
  }
  if (g_emission_timing != NOT_TIMED) end_emission_timing();
  va_end(args);
}

void emit_text(int target, const char* text, size_t length) {
  if (g_suppressed) return;
  if (statistics_on() && (g_direct || !g_open_row)) begin_emission_timing("%s");
  if (g_direct) {
    if (target != DIRECTORY_MARK && printed_directly(target)) std::fwrite(text, 1, length, stdout);
  } else {
    ListingRow* row = g_open_row ? g_open_row : open_row();
    if (target == DIRECTORY_MARK) {
      row->is_directory = 1;
    } else {
      uint32_t start = row->write_pos;
      // Offsets are 16-bit: a row that would pass the limit keeps what fits.
      size_t room = MAX_ROW_TEXT - start;
      if (length > room) length = room;
      grow_text(row, static_cast<uint32_t>(start + length + 1));
      std::memcpy(row->text + start, text, length);
      row->text[start + length] = '\0';
      if (target >= 0 && target < SLOT_COUNT)
        record_slot(row, target, start, static_cast<int>(length));
      row->write_pos += static_cast<uint32_t>(length);
    }
  }
  if (g_emission_timing != NOT_TIMED) end_emission_timing();
}

void emit_texts(const SlotText* texts, int count) {
  ListingRow* row = g_open_row;
  size_t total = 0;
  for (int i = 0; i < count; ++i) total += texts[i].length;
  if (g_suppressed || g_direct || row == nullptr || row->write_pos + total + 1 > MAX_ROW_TEXT + 1) {
    for (int i = 0; i < count; ++i) emit_text(texts[i].slot, texts[i].text, texts[i].length);
    return;
  }
  grow_text(row, static_cast<uint32_t>(row->write_pos + total + 1));
  for (int i = 0; i < count; ++i) {
    const SlotText& part = texts[i];
    uint32_t start = row->write_pos;
    std::memcpy(row->text + start, part.text, part.length);
    if (part.slot >= 0 && part.slot < SLOT_COUNT)
      record_slot(row, part.slot, start, static_cast<int>(part.length));
    row->write_pos += static_cast<uint32_t>(part.length);
  }
  row->text[row->write_pos] = '\0';
}

void emit_pieces(const char* text, size_t length, const TextPiece* pieces, int count) {
  if (g_suppressed) return;
  if (g_direct) {
    // Under /Y a direct emission runs inside the print timer, as emit_field's do.
    bool timed = statistics_on();
    if (timed) run_timer(TIMER_PRINT, TIMER_START);
    std::fwrite(text, 1, length, stdout);
    if (timed) run_timer(TIMER_PRINT, TIMER_STOP);
    return;
  }
  ListingRow* row = g_open_row ? g_open_row : open_row();
  size_t needed = row->write_pos + length + 1;
  if (needed > MAX_ROW_TEXT + 1) {
    // Near the row limit the parts go one by one, each cut as emit_field cuts it.
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
      const TextPiece& piece = pieces[i];
      if (piece.offset > at)
        emit_field(NO_SLOT, "%.*s", static_cast<int>(piece.offset - at), text + at);
      if (is_stamp_slot(piece.slot)) {
        // The stamp opens empty; the row's end closes it over the pieces after it.
        emit_field(piece.slot, "%s", "");
        at = piece.offset;
        continue;
      }
      emit_field(piece.slot, "%.*s", static_cast<int>(piece.length), text + piece.offset);
      at = piece.offset + piece.length;
    }
    if (at < length) emit_field(NO_SLOT, "%.*s", static_cast<int>(length - at), text + at);
    return;
  }
  grow_text(row, static_cast<uint32_t>(needed));
  uint32_t start = row->write_pos;
  std::memcpy(row->text + start, text, length);
  row->text[start + length] = '\0';
  for (int i = 0; i < count; ++i) {
    const TextPiece& piece = pieces[i];
    record_plain_slot(row, piece.slot, start + piece.offset, piece.length);
  }
  row->write_pos += static_cast<uint32_t>(length);
}

static_assert(offsetof(TextPiece, length) == offsetof(TextPiece, offset) + 2 &&
                  offsetof(FieldSpan, length) == offsetof(FieldSpan, start) + 2 &&
                  sizeof(FieldSpan) == 4,
              "a piece's offset and length lie as a span's start and length");

void add_row_pieces(size_t length, const TextPiece* pieces, int count) {
  ListingRow* row = g_open_row;
  uint32_t start = row->write_pos;
  FieldSpan* spans = row->spans;  // the open row's, which a new position does not move
  row->text[start + length] = '\0';
  // Unrolled where the count is known, so that the pieces need not pass through memory.
#pragma GCC unroll 8
  for (int i = 0; i < count; ++i) {
    // A piece's offset and length are its span's start and length less the write position:
    // one add of the two as a word, with no carry, as the row has room for the field.
    uint32_t span;
    std::memcpy(&span, &pieces[i].offset, sizeof span);
    span += start;
    std::memcpy(&spans[slot_position(pieces[i].slot)], &span, sizeof span);
  }
  row->write_pos = static_cast<uint16_t>(start + length);
}

void begin_row() {
  // Under /Y the row's first emission starts the format timer.
  if (g_open_row || g_direct || g_suppressed || statistics_on()) {
    emit_text(NO_SLOT, "", 0);
    return;
  }
  open_row();
}

void end_row() {
  if (g_open_row && !g_direct && !g_suppressed && !statistics_on()) {
    close_row();
    return;
  }
  emit_field(NO_SLOT, "\n");
}

char* row_text_room(size_t length) {
  ListingRow* row = g_open_row;
  if (g_direct || g_suppressed || row == nullptr) return nullptr;
  size_t needed = row->write_pos + length + 1;
  if (needed > MAX_ROW_TEXT + 1) return nullptr;
  grow_text(row, static_cast<uint32_t>(needed));
  return row->text + row->write_pos;
}

void add_row_text(int slot, size_t length) {
  ListingRow* row = g_open_row;
  uint32_t start = row->write_pos;
  row->text[start + length] = '\0';
  if (is_time_slot(slot)) g_stamps_to_close = true;
  record_plain_slot(row, slot, start, static_cast<int>(length));
  row->write_pos += static_cast<uint32_t>(length);
}

char* take_row_text(int slot, size_t length, size_t room) {
  ListingRow* row = g_open_row;
  if (g_direct || g_suppressed || row == nullptr) return nullptr;
  size_t needed = row->write_pos + room;
  if (needed > MAX_ROW_TEXT + 1) return nullptr;
  grow_text(row, static_cast<uint32_t>(needed));
  uint32_t start = row->write_pos;
  record_plain_slot(row, slot, start, static_cast<int>(length));
  row->write_pos += static_cast<uint32_t>(length);
  return row->text + start;
}

char* take_row_path_and_name(size_t path_length, const char* name, size_t name_length) {
  char* room = row_text_room(path_length + name_length);
  if (room == nullptr) return nullptr;
  std::memcpy(room + path_length, name, name_length);
  // The spans that record_slot gives the path and then the name, the name right after the path.
  ListingRow* row = g_open_row;
  uint32_t start = row->write_pos;
  auto name_start = static_cast<uint32_t>(start + path_length);
  auto length = static_cast<int>(name_length);
  int bound = MAX_PATH_CHARS - static_cast<int>(path_length + name_length);
  row->spans[slot_position(PATH)] = {static_cast<uint16_t>(start),
                                     static_cast<int16_t>(MAX_PATH_CHARS)};
  row->spans[slot_position(NAME)] = {static_cast<uint16_t>(name_start),
                                     static_cast<int16_t>(bound < -32768 ? -32768 : bound)};
  int ext = extension_length(name, length);
  row->spans[slot_position(EXTENSION)] = {static_cast<uint16_t>(name_start + (length - ext)),
                                          static_cast<int16_t>(ext)};
  row->write_pos += static_cast<uint32_t>(path_length + name_length);
  row->text[row->write_pos] = '\0';
  return room;
}

FieldSpan* copy_shared_spans(ListingRow* row) {
  size_t span_bytes = row->span_count * sizeof(FieldSpan);
  auto* spans = reinterpret_cast<FieldSpan*>(arena_take(span_bytes, alignof(FieldSpan)));
  if (span_bytes) std::memcpy(spans, row->spans, span_bytes);
  row->spans = spans;
  row->shares_spans = 0;
  return spans;
}

ListingRow* current_row() {
  return g_direct ? nullptr : g_open_row;
}

const char* slot_text(const ListingRow* row, int slot) {
  const FieldSpan& span = row_span(row, slot);
  return span.start == EMPTY_SPAN ? "" : row->text + span.start;
}

int slot_length(const ListingRow* row, int slot) {
  const FieldSpan& span = row_span(row, slot);
  return span.start == EMPTY_SPAN ? 0 : span.length;
}

ListingRow* listing_rows() {
  return g_rows;
}
uint32_t listing_row_count() {
  return g_row_count;
}

void compact_listing_rows(bool (*keep)(ListingRow* row)) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < g_row_count; ++i) {
    if (keep(&g_rows[i])) {
      if (kept != i) g_rows[kept] = g_rows[i];
      ++kept;
    }
  }
  g_row_count = kept;
}

bool direct_mode() {
  return g_direct;
}
void set_direct_mode(bool on) {
  g_direct = on;
  if (on) {
    g_open_row = nullptr;
    g_stamps_to_close = false;
  }
}
void set_output_suppressed(bool on) {
  g_suppressed = on;
}
bool output_suppressed() {
  return g_suppressed;
}

void release_listing_rows() {
  // Parent snapshots of stream rows hold copies of their file rows' texts: released once each.
  release_row_snapshots();
  release_arena();
  for (SpanLayout& layout : g_layouts) layout = {nullptr, 0};
  g_last_layout = {nullptr, 0};
  counted_free(g_scratch);
  g_scratch = nullptr;
  g_scratch_capacity = 0;
  for (uint8_t& position : g_slot_positions) position = 0;
  g_positions_used = 0;
  if (g_rows_mapped > 0)
    counted_unmap_large(g_rows, g_rows_mapped);
  else
    counted_free(g_rows);
  g_rows = nullptr;
  g_rows_mapped = 0;
  g_row_count = g_rows_allocated = 0;
  g_open_row = nullptr;
  g_stamps_to_close = false;
}
