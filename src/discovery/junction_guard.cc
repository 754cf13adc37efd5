#include "discovery/junction_guard.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/links.h"
#include "platform/paths.h"

namespace {

// The identities of the folders entered through links in the current top-level walk: an
// open-addressing hash set of (volume, file ID) pairs, 16 bytes a slot, kept at most half
// full. A walk of "/" through /proc meets tens of thousands of links to a few targets; the set
// grows only with the distinct targets, never with the links followed.
struct TargetSet {
  FileIdentity* slots;  // an empty slot is all ones (no file has that identity)
  uint32_t capacity;    // a power of two, or 0
  uint32_t count;
};
TargetSet g_targets = {nullptr, 0, 0};

constexpr uint32_t FIRST_CAPACITY = 64;

bool is_empty_slot(const FileIdentity& slot) {
  return slot.volume == ~uint64_t{0} && slot.file_id == ~uint64_t{0};
}

uint32_t hash_of(const FileIdentity& id) {
  uint64_t h = id.file_id * 0x9E3779B97F4A7C15ull ^ (id.volume + 0x632BE59BD9B4E019ull);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// The slot that holds `id`, or the empty slot where it would go.
FileIdentity* slot_for(const TargetSet& set, const FileIdentity& id) {
  uint32_t mask = set.capacity - 1;
  for (uint32_t i = hash_of(id) & mask;; i = (i + 1) & mask) {
    FileIdentity* slot = &set.slots[i];
    if (is_empty_slot(*slot) || same_identity(*slot, id)) return slot;
  }
}

FileIdentity* new_slots(uint32_t capacity) {
  auto* slots = static_cast<FileIdentity*>(counted_alloc(capacity * sizeof(FileIdentity)));
  std::memset(slots, 0xFF, capacity * sizeof(FileIdentity));
  return slots;
}

void grow(TargetSet* set) {
  TargetSet bigger = {new_slots(set->capacity ? set->capacity * 2 : FIRST_CAPACITY),
                      set->capacity ? set->capacity * 2 : FIRST_CAPACITY, set->count};
  for (uint32_t i = 0; i < set->capacity; ++i)
    if (!is_empty_slot(set->slots[i])) *slot_for(bigger, set->slots[i]) = set->slots[i];
  counted_free(set->slots);
  *set = bigger;
}

bool contains(const TargetSet& set, const FileIdentity& id) {
  return set.capacity != 0 && !is_empty_slot(*slot_for(set, id));
}

void insert(TargetSet* set, const FileIdentity& id) {
  if (2 * (set->count + 1) > set->capacity) grow(set);
  FileIdentity* slot = slot_for(*set, id);
  if (!is_empty_slot(*slot)) return;
  *slot = id;
  ++set->count;
}

// The path as messages show it: resolved to its full form when it can be.
const char* shown_path(const char* path, char* buffer, uint32_t size) {
  uint32_t length = full_path_name(path, buffer, size);
  return length > 0 && length < size ? buffer : path;
}

}  // namespace

JunctionVerdict enter_junction(const char* full_path, uint32_t attributes) {
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return JUNCTION_PLAIN;
  if (!g_settings.follow_junctions) return JUNCTION_DENIED;
  FileIdentity target;
  if (!final_target_identity(full_path, &target)) {
    uint32_t code = last_error();
    if (g_settings.show_hidden_errors) {
      char buffer[MAX_PATH_CHARS + 1];
      print_message("Can't get junction resolution for %s: %s\n",
                    shown_path(full_path, buffer, sizeof buffer), format_system_error(code));
    }
    return JUNCTION_DENIED;
  }
  if (contains(g_targets, target)) {
    if (g_settings.show_hidden_errors) {
      char buffer[MAX_PATH_CHARS + 1];
      print_message("Aborting /S infinite loop at \"%s\"\n",
                    shown_path(full_path, buffer, sizeof buffer));
    }
    return JUNCTION_DENIED;
  }
  insert(&g_targets, target);
  return JUNCTION_ENTERED;
}

// The set is released rather than cleared: after a walk through many links it may be large, and
// the next walk may meet none.
void reset_junction_guard() {
  release_junction_guard();
}

uint32_t junctions_entered() {
  return g_targets.count;
}

uint64_t junction_guard_bytes() {
  return uint64_t{g_targets.capacity} * sizeof(FileIdentity);
}

void release_junction_guard() {
  counted_free(g_targets.slots);
  g_targets = {nullptr, 0, 0};
}
