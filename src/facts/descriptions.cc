// The description cache of one folder: the open DESCRIPT.ION, the bytes read from it so far in
// a chain of chunks where its lines are split in place, and a hash table of the entries passed
// (names folded to upper case for the hash and compared without regard to case). Lookups stay
// constant-time on average whatever order the file and the questions come in. An entry whose
// line was returned directly is remembered too, so that a second question for the same name
// in the same folder finds it again.
#include "facts/descriptions.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "platform/errors.h"
#include "platform/limits.h"
#include "platform/text_file.h"

namespace {

// A slot of the table; an empty slot has no name. The description follows the name in its
// chunk (see description_of), so a slot stays small and a probe touches little memory.
struct Slot {
  uint32_t hash;
  uint32_t name_length;
  const char* name;
};

// A chunk of the text; its bytes follow the header.
struct Chunk {
  Chunk* next;
  size_t room;
};
// The first read takes this much; each new chunk doubles it up to the largest, so that a large
// file is read in a few large pieces and a walk in file order still reads little ahead.
constexpr size_t FIRST_READ = 64 * 1024;
constexpr size_t LARGEST_READ = 4 * 1024 * 1024;
// A read chunk with less room left than this gives way to a new one.
constexpr size_t SMALLEST_READ = 16 * 1024;
constexpr size_t SPILL_ROOM = 64 * 1024;

struct DescriptionCache {
  char* drive;  // the folder in use, or nullptr
  char* folder;
  FILE* file;          // nullptr when there is none or it was read to its end
  uint64_t file_size;  // as the file was opened, 0 when unknown
  Chunk* chunks;       // every chunk, newest first
  Chunk* reading;      // the chunk the file is read into, or nullptr
  char* next;          // the first byte not yet split, in `reading`
  char* end;           // the end of the bytes read into `reading`
  // Pieces cut from lines longer than DESCRIPTION_LINE_CHARS are copied here, terminated.
  Chunk* spill;
  size_t spill_used;
  Slot* slots;
  uint32_t slot_count;  // a power of two, or 0
  uint32_t entry_count;
};
DescriptionCache* g_cache = nullptr;

// Folds the ASCII lower-case letters among 8 bytes to upper case; other bytes stay.
uint64_t folded_word(uint64_t word) {
  constexpr uint64_t ONES = 0x0101010101010101ull;
  constexpr uint64_t HIGH = ONES * 0x80;
  uint64_t low7 = word & ~HIGH;  // below 0x80 each, so the sums below carry into no neighbour
  uint64_t from_a = low7 + ONES * (0x80 - 'a');
  uint64_t after_z = low7 + ONES * (0x80 - 'z' - 1);
  uint64_t lower = from_a & ~after_z & ~word & HIGH;
  return word ^ (lower >> 2);  // 0x80 >> 2 is the case bit 0x20
}

// A hash of the name folded to upper case, taken 8 bytes at a time.
uint32_t folded_hash(const char* name, size_t length) {
  constexpr uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;
  uint64_t hash = length * MULTIPLIER;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, name + i, 8);
    hash = (hash ^ folded_word(word)) * MULTIPLIER;
    hash ^= hash >> 29;
  }
  if (i < length) {
    // The last bytes: a load of the final 8 that drops those already taken, or one byte at
    // a time for a name shorter than a word (a short copy into a word would stall the load).
    uint64_t word = 0;
    size_t rest = length - i;
    if (length >= 8) {
      std::memcpy(&word, name + length - 8, 8);
      word >>= 8 * (8 - rest);
    } else {
      for (size_t k = 0; k < rest; ++k)
        word |= static_cast<uint64_t>(static_cast<uint8_t>(name[i + k])) << (8 * k);
    }
    hash = (hash ^ folded_word(word)) * MULTIPLIER;
  }
  hash ^= hash >> 32;
  hash *= 0xD6E8FEB86659FD93ull;
  hash ^= hash >> 32;
  return static_cast<uint32_t>(hash);
}

bool same_name(const char* known, const char* asked, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    if (ascii_upper(known[i]) != ascii_upper(asked[i])) return false;
  return true;
}

[[noreturn]] void out_of_memory() {
  std::fputs("Out of memory\n", message_stream());
  fatal_exit();
}

void* allocated_or_exit(size_t size) {
  void* block = counted_alloc(size);
  if (!block) out_of_memory();
  return block;
}

// A new chunk of `room` bytes at the head of the chain. Bytes are written before they are
// read: the chunk needs no clearing.
Chunk* add_chunk(DescriptionCache* c, size_t room) {
  Chunk* chunk = static_cast<Chunk*>(allocated_or_exit(sizeof(Chunk) + room));
  chunk->room = room;
  chunk->next = c->chunks;
  c->chunks = chunk;
  return chunk;
}

char* bytes_of(Chunk* chunk) {
  return reinterpret_cast<char*>(chunk + 1);
}

// A terminated copy of the `length` bytes at `text` in the spill chunks.
char* spilled(DescriptionCache* c, const char* text, size_t length) {
  if (!c->spill || c->spill->room - c->spill_used < length + 1) {
    c->spill = add_chunk(c, SPILL_ROOM);
    c->spill_used = 0;
  }
  char* copy = bytes_of(c->spill) + c->spill_used;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  c->spill_used += length + 1;
  return copy;
}

// Makes room for `more` entries beyond those held, keeping at most every second slot in use.
void reserve_slots(DescriptionCache* c, uint64_t more) {
  uint64_t count = c->slot_count ? c->slot_count : 64;
  while ((c->entry_count + more) * 2 > count) count *= 2;
  if (count > UINT32_MAX) out_of_memory();
  if (count == c->slot_count) return;
  Slot* old = c->slots;
  uint32_t old_count = c->slot_count;
  c->slot_count = static_cast<uint32_t>(count);
  c->slots = static_cast<Slot*>(counted_alloc_zeroed(count * sizeof(Slot)));
  uint32_t mask = c->slot_count - 1;
  for (uint32_t i = 0; i < old_count; ++i) {
    if (!old[i].name) continue;
    uint32_t j = old[i].hash & mask;
    while (c->slots[j].name) j = (j + 1) & mask;
    c->slots[j] = old[i];
  }
  counted_free(old);
}

// Sizes the table once for the whole file, from the lines of its first read: growing it step by
// step would move every entry several times. The guess is bounded by an average line of 8
// bytes and a million lines, so that a file of (nearly) empty lines is not taken at its word;
// a file with more entries grows the table as it goes.
void expect_lines(DescriptionCache* c, const char* read, size_t length) {
  uint64_t lines = 0;
  for (size_t i = 0; i < length; ++i) lines += read[i] == '\n';
  uint64_t expected = static_cast<uint64_t>(
      static_cast<double>(lines) * static_cast<double>(c->file_size) / static_cast<double>(length));
  uint64_t bound = c->file_size / 8 < (1u << 20) ? c->file_size / 8 : (1u << 20);
  reserve_slots(c, expected < bound ? expected : bound);
}

// Reads more of the file after the bytes not yet split, moving those to a new chunk when the
// current one is (nearly) full. One byte of each chunk stays free for the terminator of a last
// line without a line end. At the end of the file, or on an error, closes it.
void read_more(DescriptionCache* c) {
  Chunk* chunk = c->reading;
  char* limit = chunk ? bytes_of(chunk) + chunk->room - 1 : nullptr;
  if (!chunk || static_cast<size_t>(limit - c->end) < SMALLEST_READ) {
    size_t room = chunk ? chunk->room * 2 : FIRST_READ + 1;
    if (room > LARGEST_READ + 1) room = LARGEST_READ + 1;
    size_t carried = chunk ? static_cast<size_t>(c->end - c->next) : 0;
    Chunk* fresh = add_chunk(c, room);
    // The bytes carried over are less than a line's longest piece: the new chunk holds them.
    if (carried) std::memcpy(bytes_of(fresh), c->next, carried);
    c->reading = fresh;
    c->next = bytes_of(fresh);
    c->end = c->next + carried;
    limit = bytes_of(fresh) + room - 1;
  }
  bool first = chunk == nullptr;
  size_t got = std::fread(c->end, 1, static_cast<size_t>(limit - c->end), c->file);
  if (got == 0) {
    std::fclose(c->file);
    c->file = nullptr;
    return;
  }
  if (first && c->file_size > got) expect_lines(c, c->end, got);
  c->end += got;
}

// The next piece of the file, terminated: a line (its line feed replaced), or the next
// DESCRIPTION_LINE_CHARS bytes of a longer one. nullptr at the end of the file, or when there
// is none.
char* next_piece(DescriptionCache* c) {
  for (;;) {
    size_t available = static_cast<size_t>(c->end - c->next);
    size_t searched = available < DESCRIPTION_LINE_CHARS ? available : DESCRIPTION_LINE_CHARS;
    char* piece = c->next;
    if (searched) {
      if (char* feed = static_cast<char*>(std::memchr(piece, '\n', searched))) {
        *feed = '\0';
        c->next = feed + 1;
        return piece;
      }
    }
    if (available >= DESCRIPTION_LINE_CHARS) {
      c->next += DESCRIPTION_LINE_CHARS;
      return spilled(c, piece, DESCRIPTION_LINE_CHARS);
    }
    if (c->file) {
      // A read may move the bytes not yet split to a new chunk, even when it then meets the
      // end of the file: the next round looks at them again where they are.
      read_more(c);
      continue;
    }
    if (available == 0) return nullptr;
    *c->end = '\0';  // the last line has no line end
    c->next = c->end;
    return piece;
  }
}

// The slot of `name`: the one that holds it, or the empty one where it would go.
Slot* find_slot(DescriptionCache* c, const char* name, uint32_t length, uint32_t hash) {
  uint32_t mask = c->slot_count - 1;
  for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
    Slot* slot = &c->slots[i];
    if (!slot->name) return slot;
    if (slot->hash == hash && slot->name_length == length && same_name(slot->name, name, length))
      return slot;
  }
}

// The split line ended the name with a terminator where its closing quote or blank was; the
// description begins after it and the blanks that follow.
const char* description_of(const Slot* slot) {
  const char* text = slot->name + slot->name_length + 1;
  while (*text == ' ') ++text;
  return text;
}

// An entry split from the file and not yet in the table.
struct Passed {
  const char* name;
  uint32_t length;
  uint32_t hash;
};
// Entries are split a few at a time, and the slot of each is fetched into the cache while the
// next ones are split: the table is larger than the cache, and a probe that waits for memory
// one entry after the other costs more than the rest of the entry's work.
constexpr uint32_t BATCH = 16;

// Splits up to BATCH further entries of the file into `batch`, with room made in the table
// for them. Returns their number, 0 at the end of the file.
uint32_t split_batch(DescriptionCache* c, Passed* batch) {
  reserve_slots(c, BATCH);
  uint32_t count = 0;
  while (count < BATCH) {
    char* piece = next_piece(c);
    if (!piece) break;
    const char* name;
    const char* description;
    if (!split_description_line(piece, &name, &description)) continue;
    uint32_t length = static_cast<uint32_t>(std::strlen(name));
    uint32_t hash = folded_hash(name, length);
    __builtin_prefetch(&c->slots[hash & (c->slot_count - 1)]);
    batch[count++] = {name, length, hash};
  }
  return count;
}

// Remembers an entry unless its name is known already: the first line for a name wins. The
// table has room for it.
const Slot* remember(DescriptionCache* c, const Passed& entry) {
  Slot* slot = find_slot(c, entry.name, entry.length, entry.hash);
  if (slot->name) return slot;
  *slot = {entry.hash, entry.length, entry.name};
  ++c->entry_count;
  return slot;
}

void open_folder(DescriptionCache* c, const char* drive, const char* folder) {
  c->drive = counted_strdup(drive);
  c->folder = counted_strdup(folder);
  char path[MAX_PATH_CHARS + 1];
  bounded_format(path, sizeof path, "%s%s%s%s", drive, folder, "DESCRIPT", ".ION");
  // A FIFO or device of that name (or a link to one) would hold the listing up, or be acted
  // on, when opened: only a regular file is read.
  c->file = open_regular_file(path, "r");
  // Names on this platform are compared with their case, and some tools that keep
  // descriptions write the name in lower case.
  if (!c->file && last_error() == ERROR_FILE_NOT_FOUND) {
    bounded_format(path, sizeof path, "%s%s%s%s", drive, folder, "descript", ".ion");
    c->file = open_regular_file(path, "r");
  }
  if (!c->file) return;
  // The chunks are the buffer: the stream's own would only be copied from.
  std::setvbuf(c->file, nullptr, _IONBF, 0);
  if (std::fseek(c->file, 0, SEEK_END) == 0) {
    long size = std::ftell(c->file);
    c->file_size = size > 0 ? static_cast<uint64_t>(size) : 0;
  }
  std::rewind(c->file);
}

// Every row of a folder asks with the same folder text: the exact comparison settles it
// quickly, the one without regard to case only when the texts differ.
bool same_text(const char* known, const char* asked) {
  return std::strcmp(known, asked) == 0 || strcasecmp_ascii(known, asked) == 0;
}

}  // namespace

bool split_description_line(char* line, const char** name, const char** description) {
  char* rest;
  if (char* quote = std::strchr(line, '"')) {
    char* close = std::strchr(quote + 1, '"');
    if (!close) return false;
    *close = '\0';
    *name = quote + 1;
    rest = close + 1;
  } else {
    char* blank = std::strchr(line, ' ');
    if (!blank) return false;
    *blank = '\0';
    *name = line;
    rest = blank + 1;
  }
  while (*rest == ' ') ++rest;
  rest[std::strcspn(rest, "\r\n")] = '\0';
  *description = rest;
  return true;
}

const char* find_description(const char* drive, const char* folder, const char* name) {
  DescriptionCache* c = g_cache;
  if (!c || !c->drive || !same_text(c->drive, drive) || !same_text(c->folder, folder)) {
    reset_descriptions();
    c = g_cache = static_cast<DescriptionCache*>(counted_alloc_zeroed(sizeof(DescriptionCache)));
    open_folder(c, drive, folder);
  }
  uint32_t wanted_length = static_cast<uint32_t>(std::strlen(name));
  uint32_t wanted = folded_hash(name, wanted_length);
  if (c->entry_count) {
    const Slot* known = find_slot(c, name, wanted_length, wanted);
    if (known->name) return description_of(known);
  }
  // The whole batch that holds the name is remembered: its later lines would be read next
  // anyway, and the first line for a name still wins.
  Passed batch[BATCH];
  while (uint32_t count = split_batch(c, batch)) {
    const Slot* found = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
      const Slot* entry = remember(c, batch[i]);
      if (!found && batch[i].hash == wanted && batch[i].length == wanted_length &&
          same_name(batch[i].name, name, wanted_length))
        found = entry;
    }
    if (found) return description_of(found);
  }
  return "";
}

void prefetch_description(const char* name) {
  const DescriptionCache* c = g_cache;
  if (!c || c->slot_count == 0) return;
  uint32_t hash = folded_hash(name, std::strlen(name));
  __builtin_prefetch(&c->slots[hash & (c->slot_count - 1)]);
}

void reset_descriptions() {
  DescriptionCache* c = g_cache;
  if (!c) return;
  if (c->file) std::fclose(c->file);
  counted_free(c->drive);
  counted_free(c->folder);
  counted_free(c->slots);
  while (Chunk* chunk = c->chunks) {
    c->chunks = chunk->next;
    counted_free(chunk);
  }
  counted_free(c);
  g_cache = nullptr;
}
