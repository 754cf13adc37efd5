// Descriptions from a folder's DESCRIPT.ION file (/+): one line per name, read lazily (in large
// pieces) as far as the name asked for, the lines passed on the way remembered for later
// questions.
#pragma once
#include <cstddef>

// The description that the DESCRIPT.ION of the folder `drive` `folder` (ending in "\") holds for
// `name` (compared without regard to ASCII case), or "" when it has none. The text stays valid
// until the next call. The first call for a folder opens its file; a call for another folder
// first forgets the previous one. Ends the run when memory runs out.
const char* find_description(const char* drive, const char* folder, const char* name);

// Starts fetching into the cache what a find_description for `name` in the folder in use will
// look at first, so that the work done for a row before it asks overlaps the wait for memory.
// Changes nothing that find_description returns.
void prefetch_description(const char* name);

// Closes the open file and forgets the folder and its remembered lines.
void reset_descriptions();

// A line of a DESCRIPT.ION split in place: `name` and `description` point into `line`, both
// terminated there. False for a line that holds no entry (one double quote only, or no blank).
bool split_description_line(char* line, const char** name, const char** description);

// The longest piece of a line taken at a time; a longer line is read as several.
constexpr size_t DESCRIPTION_LINE_CHARS = 4095;
