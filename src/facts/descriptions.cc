// The description cache of one folder: the open DESCRIPT.ION and a hash table of the entries
// read so far (names folded to upper case for the hash and compared without regard to case),
// whose texts live in a chunked arena. Lookups stay constant-time on average whatever order
// the file and the questions come in. An entry whose line was returned directly is remembered
// too, so that a second question for the same name in the same folder finds it again.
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

// A slot of the table; an empty slot has no name.
struct Entry {
  uint32_t hash;
  uint32_t name_length;
  const char* name;
  const char* description;
};

// A chunk of the text arena; the texts follow the header.
struct Chunk {
  Chunk* next;
  size_t used;
  size_t room;
};
constexpr size_t CHUNK_ROOM = 64 * 1024;

struct DescriptionCache {
  char* drive;  // the folder in use, or nullptr
  char* folder;
  FILE* file;  // nullptr when there is none or it was read to its end
  // Open addressing with the entries in the slots themselves: a probe compares hashes and
  // lengths and reads a name only when both agree.
  Entry* slots;
  uint32_t slot_count;  // a power of two, or 0
  uint32_t entry_count;
  Chunk* chunks;
  char line[DESCRIPTION_LINE_CHARS + 1];
};
DescriptionCache* g_cache = nullptr;

uint32_t folded_hash(const char* text) {
  uint32_t hash = 2166136261u;
  for (const char* p = text; *p; ++p) {
    hash ^= static_cast<uint8_t>(ascii_upper(*p));
    hash *= 16777619u;
  }
  return hash;
}

void* grown_or_exit(void* block, size_t size) {
  void* grown = counted_realloc(block, size);
  if (!grown) {
    std::fputs("Out of memory\n", message_stream());
    fatal_exit();
  }
  return grown;
}

const char* keep_text(DescriptionCache* c, const char* text) {
  size_t n = std::strlen(text) + 1;
  Chunk* chunk = c->chunks;
  if (!chunk || chunk->room - chunk->used < n) {
    size_t room = n > CHUNK_ROOM ? n : CHUNK_ROOM;
    // Texts are written before they are read: the chunk needs no clearing.
    chunk = static_cast<Chunk*>(grown_or_exit(nullptr, sizeof(Chunk) + room));
    chunk->used = 0;
    chunk->room = room;
    chunk->next = c->chunks;
    c->chunks = chunk;
  }
  char* copy = reinterpret_cast<char*>(chunk + 1) + chunk->used;
  std::memcpy(copy, text, n);
  chunk->used += n;
  return copy;
}

// The slot of `name`: the one that holds it, or the empty one where it would go.
Entry* find_slot(DescriptionCache* c, const char* name, uint32_t length, uint32_t hash) {
  uint32_t mask = c->slot_count - 1;
  for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
    Entry* slot = &c->slots[i];
    if (!slot->name) return slot;
    if (slot->hash == hash && slot->name_length == length &&
        strcasecmp_ascii(slot->name, name) == 0)
      return slot;
  }
}

void grow_slots(DescriptionCache* c) {
  Entry* old = c->slots;
  uint32_t old_count = c->slot_count;
  c->slot_count = old_count ? old_count * 2 : 64;
  c->slots = static_cast<Entry*>(counted_alloc_zeroed(c->slot_count * sizeof(Entry)));
  uint32_t mask = c->slot_count - 1;
  for (uint32_t i = 0; i < old_count; ++i) {
    if (!old[i].name) continue;
    uint32_t j = old[i].hash & mask;
    while (c->slots[j].name) j = (j + 1) & mask;
    c->slots[j] = old[i];
  }
  counted_free(old);
}

const Entry* lookup(DescriptionCache* c, const char* name, uint32_t length, uint32_t hash) {
  if (c->slot_count == 0) return nullptr;
  const Entry* slot = find_slot(c, name, length, hash);
  return slot->name ? slot : nullptr;
}

// Remembers an entry unless its name is known already: the first line for a name wins.
const Entry* remember(DescriptionCache* c, const char* name, uint32_t length, uint32_t hash,
                      const char* description) {
  if ((c->entry_count + 1) * 2 > c->slot_count) grow_slots(c);
  Entry* slot = find_slot(c, name, length, hash);
  if (slot->name) return slot;
  *slot = {hash, length, keep_text(c, name), keep_text(c, description)};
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
  uint32_t wanted = folded_hash(name);
  uint32_t wanted_length = static_cast<uint32_t>(std::strlen(name));
  if (const Entry* known = lookup(c, name, wanted_length, wanted)) return known->description;
  while (c->file) {
    if (!std::fgets(c->line, sizeof c->line, c->file)) {
      std::fclose(c->file);
      c->file = nullptr;
      break;
    }
    const char* line_name;
    const char* description;
    if (!split_description_line(c->line, &line_name, &description)) continue;
    uint32_t hash = folded_hash(line_name);
    uint32_t length = static_cast<uint32_t>(std::strlen(line_name));
    const Entry* entry = remember(c, line_name, length, hash, description);
    if (hash == wanted && length == wanted_length && strcasecmp_ascii(line_name, name) == 0)
      return entry->description;
  }
  return "";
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
