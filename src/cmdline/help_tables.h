// The help tables: lists of help lines ended by nullptr.
#pragma once

// The brief help: usage line, an empty line, the help switches, an empty line and the short
// option entries with their letter tables.
extern const char* const BRIEF_HELP_TABLE[];
constexpr int BRIEF_HELP_LINES = 29;
