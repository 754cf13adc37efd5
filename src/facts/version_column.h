// The version column of /V:type: named values from the string table of a file's version
// resource, in the order of the type string's items.
#pragma once
#include <cstddef>

struct VersionRead;

// Emits the version column of one entry into the current row's VERSION slot ("%-15s "). Does
// nothing when no version type was asked for; emits the blank column for `path` nullptr, for a
// file without version information, and (after a message under /!) when it cannot be read.
// Ends the run when memory runs out. With `ahead`, what was read of the file ahead is used
// instead of reading it now.
void version_column(const char* path, const VersionRead* ahead = nullptr);

// Reads the version information of `path` into `out` (the block allocated with `alloc`; the
// caller frees it). Prints nothing. False when the block could not be allocated.
bool read_version_information(const char* path, VersionRead* out, void* (*alloc)(size_t));

// The value name of a version type letter (either case), or nullptr for a letter outside the
// table.
const char* version_value_name(char letter);
