// The version column of /V:type: named values from the string table of a file's version
// resource, in the order of the type string's items.
#pragma once

// Emits the version column of one entry into the current row's VERSION slot ("%-15s "). Does
// nothing when no version type was asked for; emits the blank column for `path` nullptr, for a
// file without version information, and (after a message under /!) when it cannot be read.
// Ends the run when memory runs out.
void version_column(const char* path);

// The value name of a version type letter (either case), or nullptr for a letter outside the
// table.
const char* version_value_name(char letter);
