// The loop guard of recursion: a walk never enters a junction (or symbolic link to a folder)
// whose target is already being walked through another junction on the way down to it.
#pragma once
#include <cstdint>

enum JunctionVerdict {
  JUNCTION_DENIED,   // not entered: /NJ, a loop, or a target that cannot be resolved
  JUNCTION_PLAIN,    // an ordinary folder: entered, nothing to undo
  JUNCTION_ENTERED,  // a junction entered: call leave_junction once its walk has returned
};

// Decides whether the walk may enter the folder at `full_path` with `attributes` (the folder's
// attributes from the directory search). A reparse-point folder is denied when junctions are not
// followed, when its target cannot be resolved (with /! "Can't get junction resolution for
// %s: %s\n") and when its target is the target of a junction already entered on the current
// walk path (with /! "Aborting /S infinite loop at \"%s\"\n"); otherwise its target joins the
// path. `full_path` is resolved to its full form for the messages.
JunctionVerdict enter_junction(const char* full_path, uint32_t attributes);

// Takes the most recently entered junction off the walk path; nothing for other verdicts.
void leave_junction(JunctionVerdict verdict);

// The number of junctions on the current walk path.
uint32_t junctions_entered();

// Releases the walk path's memory (at the global clean-up).
void release_junction_guard();
