#include "output/plain_print.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/memory.h"
#include "output/color_code_column.h"
#include "output/color_console.h"
#include "output/listing_rows.h"
#include "output/print_row.h"
#include "platform/process.h"

namespace {

constexpr uint32_t BATCH_ROWS = 1024;
constexpr uint32_t LEAST_ROWS = 8 * BATCH_ROWS;
constexpr unsigned MOST_GATHERERS = 4;
// Each gatherer fills one buffer while the writer empties its other one.
constexpr unsigned SLOTS_PER_GATHERER = 2;
constexpr size_t BUFFER_BYTES = 256 * 1024;
constexpr uint32_t FETCH_AHEAD = 8;
constexpr uint32_t NO_BATCH = 0xFFFFFFFFu;

// A buffer of one batch's lines. `batch` is the batch it holds, NO_BATCH while it is free;
// `lines` of the batch's rows are in it (those after did not fit: the writer prints them).
struct Slot {
  char* bytes;
  size_t used;
  uint32_t batch;
  uint32_t lines;
};

// The ANSI forms that a coloured listing writes around the text of a row in a colour of its own.
struct RowColors {
  bool on;
  uint16_t standard;  // the default colour, whose rows write their text alone
  char reset[16];     // the default colour's ANSI form, after the text
  size_t reset_length;
};

struct Gathering {
  const ListingRow* rows;
  uint32_t count;
  uint32_t batches;
  unsigned gatherers;
  RowColors colors;
  Slot slots[MOST_GATHERERS * SLOTS_PER_GATHERER];
  std::mutex lock;
  std::condition_variable filled;
  std::condition_variable emptied[MOST_GATHERERS];  // one per gatherer: wakes only the slot's own
  bool stopping = false;
};

uint32_t batch_end(const Gathering& g, uint32_t batch) {
  uint64_t end = static_cast<uint64_t>(batch + 1) * BATCH_ROWS;
  return end < g.count ? static_cast<uint32_t>(end) : g.count;
}

Slot& slot_of(Gathering& g, uint32_t batch) {
  return g.slots[batch % (g.gatherers * SLOTS_PER_GATHERER)];
}

// The ANSI form of a row's colour that goes before its text (none for a row without text or in
// the default colour), as set_color writes it while the output shows the default. False when
// the row's colour is not chosen yet: the writer prints that row itself.
bool row_color_form(const RowColors& colors, const ListingRow& row, char* form, size_t* length) {
  *length = 0;
  if (!colors.on) return true;
  if (!(row.color & ROW_COLOR_CHOSEN)) return false;
  auto chosen = static_cast<uint16_t>(row.color & 0xFF);
  if (row_text_length(&row) > 0 && chosen != colors.standard)
    *length = ansi_color_sequence(chosen, form, 16);
  return true;
}

// Copies a row's line into `out` with room for `room` bytes: its text and line end, in a
// coloured listing with its colour's ANSI form before and the default's after, as print_row
// writes them. The bytes taken, or 0 when they do not fit or the writer prints the row.
size_t copy_line(const RowColors& colors, const ListingRow& row, char* out, size_t room) {
  if (!colors.on) {
    // A plain listing's line is the row's text and the line end: one copy.
    size_t length = row_text_length(&row);
    if (length + 1 > room) return 0;
    std::memcpy(out, row.text, length);
    out[length] = '\n';
    return length + 1;
  }
  char form[16];
  size_t before;
  if (!row_color_form(colors, row, form, &before)) return 0;
  size_t length = row_text_length(&row);
  size_t after = before > 0 ? colors.reset_length : 0;
  size_t bytes = before + length + after + 1;
  if (bytes > room) return 0;
  std::memcpy(out, form, before);
  std::memcpy(out + before, row.text, length);
  std::memcpy(out + before + length, colors.reset, after);
  out[bytes - 1] = '\n';
  return bytes;
}

// The bytes of a buffered row's line (copy_line gave them).
size_t line_bytes(const RowColors& colors, const ListingRow& row) {
  char form[16];
  size_t before;
  row_color_form(colors, row, form, &before);
  return before + row_text_length(&row) + (before > 0 ? colors.reset_length : 0) + 1;
}

// Copies the lines of `batch` into `slot` until the batch ends or a line is left to the writer.
void fill_slot(const Gathering& g, uint32_t batch, Slot* slot) {
  uint32_t first = batch * BATCH_ROWS, end = batch_end(g, batch);
  size_t used = 0;
  uint32_t row = first;
  for (; row < end; ++row) {
    if (row + FETCH_AHEAD < end) {
      const ListingRow& ahead = g.rows[row + FETCH_AHEAD];
      __builtin_prefetch(ahead.text);
      __builtin_prefetch(ahead.text + ahead.write_pos);
    }
    size_t bytes = copy_line(g.colors, g.rows[row], slot->bytes + used, BUFFER_BYTES - used);
    if (bytes == 0) break;
    used += bytes;
  }
  slot->used = used;
  slot->lines = row - first;
}

// A gatherer fills the batches t, t + gatherers, ... each once the writer has emptied the slot.
void gather(Gathering* g, unsigned t) {
  for (uint32_t batch = t; batch < g->batches; batch += g->gatherers) {
    Slot& slot = slot_of(*g, batch);
    {
      std::unique_lock<std::mutex> hold(g->lock);
      g->emptied[t].wait(hold, [&] { return g->stopping || slot.batch == NO_BATCH; });
      if (g->stopping) return;
    }
    Slot filled = slot;
    fill_slot(*g, batch, &filled);
    {
      std::lock_guard<std::mutex> hold(g->lock);
      slot.used = filled.used;
      slot.lines = filled.lines;
      slot.batch = batch;
    }
    g->filled.notify_one();
  }
}

// Writes the filled batch's lines, those that did not fit after them, and counts them. False
// when the line limit or a reader gone ends the listing: the caller stops the gatherers first.
bool write_batch(const Gathering& g, uint32_t batch, const Slot& slot, std::FILE* stream,
                 uint32_t* lines_left) {
  uint32_t first = batch * BATCH_ROWS, lines = batch_end(g, batch) - first;
  uint32_t allowed = count_bulk_lines(lines);
  size_t bytes = slot.used;
  if (allowed < slot.lines) {
    // Only the lines up to the limit go out: the buffered lines are measured again.
    bytes = 0;
    for (uint32_t i = 0; i < allowed; ++i) bytes += line_bytes(g.colors, g.rows[first + i]);
  }
  std::fwrite(slot.bytes, 1, bytes, stream);
  // A line that no buffer took is written as print_row writes it.
  for (uint32_t i = slot.lines; i < allowed; ++i)
    print_standing_row(stream, &g.rows[first + i], g.colors.on);
  *lines_left = lines - allowed;
  return allowed == lines && !(g_output.redirected && std::ferror(stdout));
}

void stop_gatherers(Gathering* g, std::thread* threads, unsigned started) {
  {
    std::lock_guard<std::mutex> hold(g->lock);
    g->stopping = true;
  }
  for (std::condition_variable& emptied : g->emptied) emptied.notify_all();
  for (unsigned t = 0; t < started; ++t) threads[t].join();
}

// Without gatherers this thread copies each batch and writes it: one write of many lines.
void write_alone(const Gathering& g, std::FILE* stream, uint32_t* lines_left) {
  Slot slot = g.slots[0];
  for (uint32_t batch = 0; batch < g.batches; ++batch) {
    fill_slot(g, batch, &slot);
    if (!write_batch(g, batch, slot, stream, lines_left)) return;
  }
}

// The gatherers copy the batches while this thread writes them in order. False, having written
// nothing, when the threads could not be started.
bool write_gathered(Gathering* g, std::FILE* stream, uint32_t* lines_left) {
  std::thread threads[MOST_GATHERERS];
  unsigned started = 0;
  for (; started < g->gatherers; ++started) {
    try {
      threads[started] = std::thread(gather, g, started);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (started < g->gatherers) {
    // Every batch has its gatherer or none is started: the rows are printed otherwise then.
    stop_gatherers(g, threads, started);
    return false;
  }
  for (uint32_t batch = 0; batch < g->batches; ++batch) {
    Slot& slot = slot_of(*g, batch);
    Slot filled;
    {
      std::unique_lock<std::mutex> hold(g->lock);
      g->filled.wait(hold, [&] { return slot.batch == batch; });
      filled = slot;
    }
    if (!write_batch(*g, batch, filled, stream, lines_left)) break;
    {
      std::lock_guard<std::mutex> hold(g->lock);
      slot.batch = NO_BATCH;
    }
    g->emptied[batch % g->gatherers].notify_one();
  }
  stop_gatherers(g, threads, started);
  return true;
}

unsigned gatherer_count() {
  unsigned processors = available_processors();
  if (processors < 3) return 0;
  return processors - 1 < MOST_GATHERERS ? processors - 1 : MOST_GATHERERS;
}

unsigned slot_count(const Gathering& g) {
  return g.gatherers > 0 ? g.gatherers * SLOTS_PER_GATHERER : 1;
}

bool allocate_slots(Gathering* g) {
  unsigned slots = slot_count(*g);
  for (unsigned i = 0; i < slots; ++i) {
    g->slots[i] = {static_cast<char*>(counted_alloc(BUFFER_BYTES)), 0, NO_BATCH, 0};
    if (g->slots[i].bytes == nullptr) return false;
  }
  return true;
}

void release_slots(Gathering* g) {
  for (unsigned i = 0; i < slot_count(*g); ++i) counted_free(g->slots[i].bytes);
}

}  // namespace

bool print_plain_rows_together(std::FILE* stream, const ListingRow* rows, uint32_t count,
                               bool colored) {
  if (count < BATCH_ROWS || !bulk_lines_possible()) return false;
  // Colour sequences go to standard output; the rows' own colours are written only where
  // set_color and reset_color would write them row by row.
  if (colored && (stream != stdout || !ansi_rows_settled())) return false;
  Gathering g;
  g.rows = rows;
  g.count = count;
  g.batches = (count + BATCH_ROWS - 1) / BATCH_ROWS;
  g.gatherers = count >= LEAST_ROWS ? gatherer_count() : 0;
  g.colors = {colored, g_settings.default_color, {}, 0};
  if (colored)
    g.colors.reset_length =
        ansi_color_sequence(g.colors.standard, g.colors.reset, sizeof g.colors.reset);
  for (Slot& slot : g.slots) slot = {nullptr, 0, NO_BATCH, 0};
  if (!allocate_slots(&g)) {
    release_slots(&g);
    return false;
  }
  uint32_t lines_left = 0;
  if (g.gatherers == 0) {
    write_alone(g, stream, &lines_left);
  } else if (!write_gathered(&g, stream, &lines_left)) {
    release_slots(&g);
    return false;
  }
  release_slots(&g);
  // The line past the limit, or a reader gone, ends the run here as it would row by row.
  if (lines_left > 0) paging_check(0);
  if (g_output.redirected) end_if_reader_gone();
  return true;
}
