// The loop guard of recursion: within the walk of one top-level argument, a junction (or
// symbolic link to a folder) is entered only when its target has not been entered through a
// link before in that walk. Each folder is thus walked at most once through links, and the
// work of a walk is bounded by the number of distinct folders, whatever graph the links make.
#pragma once
#include <cstdint>

enum JunctionVerdict {
  JUNCTION_DENIED,   // not entered: /NJ, a target already entered, or one that cannot be resolved
  JUNCTION_PLAIN,    // an ordinary folder: entered, nothing to undo
  JUNCTION_ENTERED,  // a junction entered: its target is remembered
};

// Decides whether the walk may enter the folder at `full_path` with `attributes` (the folder's
// attributes from the directory search). A reparse-point folder is denied when junctions are not
// followed, when its target cannot be resolved (with /! "Can't get junction resolution for
// %s: %s\n") and when its target was already entered through a link since the guard was last
// reset (with /! "Aborting /S infinite loop at \"%s\"\n"); otherwise its target is remembered.
// An ordinary folder is always allowed and not remembered, so a link back to a folder that was
// entered normally (its own parent, say) is still entered once. `full_path` is resolved to its
// full form for the messages.
JunctionVerdict enter_junction(const char* full_path, uint32_t attributes);

// Forgets every target: called when the walk of a top-level argument begins.
void reset_junction_guard();

// The number of link targets remembered since the last reset.
uint32_t junctions_entered();

// The bytes the remembered targets take (counted memory), for the memory figures.
uint64_t junction_guard_bytes();

// Releases the guard's memory (at the global clean-up).
void release_junction_guard();
