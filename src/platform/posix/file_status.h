// The status query behind a directory entry: one statx, mapped onto Windows-shaped facts.
#pragma once
#include <cstdint>

#include "platform/files.h"

// FILE_ATTRIBUTE_HIDDEN when `name` begins with "." and is not "." or "..", else 0.
uint32_t hidden_attribute(const char* name);

// The facts of an entry that its status query gives, as FindData holds them.
struct StatusFacts {
  uint32_t attributes;
  uint64_t creation_time;
  uint64_t access_time;
  uint64_t write_time;
  uint64_t size;
};

// Fills `out` as read_entry_status fills the facts of a FindData. Returns false with errno set.
bool read_status_facts(int folder_fd, const char* name, int extra_flags, const char* shown_name,
                       StatusFacts* out);

inline void put_status_facts(const StatusFacts& facts, FindData* out) {
  out->attributes = facts.attributes;
  out->creation_time = facts.creation_time;
  out->access_time = facts.access_time;
  out->write_time = facts.write_time;
  out->size = facts.size;
}

// Fills the attributes, times and size of `out` for the entry `name` of the folder `folder_fd`
// (AT_FDCWD to take `name` as a path; `extra_flags` may add AT_EMPTY_PATH), without following a
// final symbolic link; a link is asked once more for its target only to learn whether that is a
// folder. `shown_name` is the name whose leading "." makes the entry hidden. The name fields of
// `out` are left alone. Returns false with errno set.
bool read_entry_status(int folder_fd, const char* name, int extra_flags, const char* shown_name,
                       FindData* out);
