// What the walk knows about one entry while it emits the entry's row.
#pragma once
#include <cstdint>

#include "platform/files.h"

struct WalkEntry {
  FindData data;
  const char* full_path;       // drive, folder and name
  const char* display_drive;   // the path column's drive and folder ("" under /F:N)
  const char* display_folder;
  const char* annotation;      // shown in the junction column, or nullptr
  uint64_t size;               // the size shown and added to the totals
  uint32_t folder_count;       // entries inside a folder walked for totals
  bool size_from_walk;
  bool ftp;
};

// Emits the row of a selected entry, column by column, ending with the row end.
void emit_entry_row(WalkEntry* entry);
