#include "discovery/walk_examine.h"

// Placeholder until the examination lands: nothing is opened, every entry is kept.
bool examine_entry(WalkEntry*) {
  return true;
}
void emit_entry_streams(WalkEntry*) {}
void release_entry(WalkEntry*) {}
