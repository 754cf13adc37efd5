// The per-entry examination steps of the walk: what is opened and read beyond the directory
// search for the columns that need it, and its release before the walk moves on.
#pragma once

#include "discovery/walk_entry.h"

// Opens the entry for examination when a column needs it, reads its facts (links, unique ID,
// recent information), applies /= and the link filter of /&:@n. Returns false when the link
// filter drops the entry; whatever was opened is still released by release_entry.
bool examine_entry(WalkEntry* entry);

// Emits the entry's stream rows under /:, after the entry's own row.
void emit_entry_streams(WalkEntry* entry);

// Releases what examine_entry or emit_entry_streams opened (putting times back under /T:=).
// Safe to call for an entry that was never examined.
void release_entry(WalkEntry* entry);
