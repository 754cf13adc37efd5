// The directory walk of one path argument: search path, directory search, selection and one
// listing row per selected entry.
#pragma once
#include <cstdint>

struct WalkTotals {
  uint32_t count;  // entries counted in this folder (and inside folders walked for totals)
  uint64_t bytes;  // the sizes added for them
};

// A drive and folder that a top-level walk listed, in the order first met.
struct SearchRoot {
  char* drive;
  char* folder;
  SearchRoot* next;
};
extern SearchRoot* g_search_roots;

// Lists one path argument (a file or folder name, a wildcard pattern, ...). `annotation` is shown
// in the junction column of every entry when given. `depth` is 0 for a top-level walk. Never
// fails towards its caller: problems are reported and the walk returns what it counted.
WalkTotals walk_argument(const char* path, const char* annotation, uint32_t depth);

// Lists the entry `name` (a name without wildcards) of the base folder `folder` as the walk of
// the folder with the search list would list it, with one lookup of that name instead of a read
// of the whole folder. The folder's alias applies; a folder that holds no such entry is not
// reported; nothing below the folder is walked.
WalkTotals walk_folder_entry(const char* folder, const char* name);

void release_search_roots();
