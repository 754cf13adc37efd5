// Recursion into subfolders: the depth rule, the two schedules (subfolders after a folder's
// entries, or each subfolder when its entry is met so that the entry shows its totals), and the
// entry source that lets a walk recurse without holding its folder open.
#pragma once
#include <cstdint>

#include "discovery/child_path.h"
#include "discovery/walk.h"
#include "platform/files.h"
#include "sources/ftp_search.h"

// A growing array of directory entries (counted memory).
struct EntryList {
  FindData* items;
  uint32_t count;
  uint32_t capacity;
};
void add_entry(EntryList* list, const FindData& entry);
void release_entry_list(EntryList* list);

// Where a walk searched and the pattern that its subfolders repeat.
struct ChildSource {
  const char* drive;
  const char* folder;
  ChildPattern pattern;
  bool ftp;  // the folder is a folder of an FTP site (`folder` is its URL up to the separator)
};

// True when a walk at `depth` enters subfolders: recursion is on and the depth is below the
// recursion depth, compared without sign (so -1 means every level).
bool recursion_applies(uint32_t depth);

// The folder-totals schedule for one entry of a walk at `depth`: when recursion applies, the
// entry is a folder other than "." and "..", and the junction guard lets it in (hidden folders
// and excluded paths are entered all the same), walks it and fills `child` with its totals.
// Returns false, with `child` untouched, when the folder is not walked.
bool walk_folder_for_totals(const ChildSource& source, const FindData& entry, uint32_t depth,
                            WalkTotals* child);

// True when the walk's own search returns every entry of its folder ("*", "*.*", or the "*"
// that a regular pattern or a colour filter searches), so that its scan meets every subfolder.
bool searches_every_entry(const ChildSource& source);

// The folder-totals schedule for the subfolders that the walk's own search did not return,
// because its name pattern left them out or it found nothing: after the scan the folder is
// searched again (names only) and every subfolder not in `met` (the folders the scan met; sorted
// here) is walked as walk_folder_for_totals walks one. Their counts and bytes are added to
// `totals`, since the folders above count everything below them. Nothing when the search
// returns every entry.
void walk_unmet_subfolders(const ChildSource& source, uint32_t depth, EntryList* met,
                           WalkTotals* totals);

// The normal schedule, after a walk's own entries: searches the folder again (names only),
// leaves out what is not a folder, "." and "..", hidden folders under /ND, what the junction
// guard denies and paths excluded by a path pattern, and walks the rest at depth + 1, in the
// order of the search. The subfolder names are read before the first child is walked, so that
// no folder stays open while its children are walked. `scanned`, when given, holds the
// subfolders that the walk's own scan met (note_subfolder): the folder is not searched again.
void walk_subfolders(const ChildSource& source, uint32_t depth, const EntryList* scanned = nullptr);

// True when the normal schedule can take its subfolders from the walk's own scan instead of a
// second search: recursion applies at `depth`, the walk's search returns every entry of a local
// folder (searches_every_entry), and neither traces (which follow the second search) nor
// folder totals (which have their own schedule) are on. The scan's entries carry the folder,
// hidden and link bits that the second search would give them.
bool subfolders_from_scan(const ChildSource& source, uint32_t depth);

// Adds `entry` to `list` when the normal schedule may enter it (a folder other than "." and
// "..", not a hidden one under /ND); the guard and the exclusions are tried when it is walked.
void note_subfolder(EntryList* list, const FindData& entry);

// The entries of a directory search, read from the open search or, once held, from memory.
struct EntryCursor {
  FindSearch* search;  // nullptr once the rest is held (or the search ended)
  EntryList held;
  uint32_t next_held;
  FtpSearch ftp;  // an FTP walk's search instead, with the same rules
  // The list that the scan notes the subfolders in (note_subfolder), or nullptr; set when the
  // search ended at its last entry, not at a failed read.
  EntryList* subfolders;
  bool read_whole;
};
// Fills `out` with the next entry; false at the end. The search is closed at its end.
bool cursor_next(EntryCursor* cursor, FindData* out);
// Reads the entries not yet taken into memory and closes the search, so that the folder is not
// open while a subfolder is walked.
void cursor_hold_rest(EntryCursor* cursor);
// Closes the search and releases what is held.
void cursor_close(EntryCursor* cursor);
