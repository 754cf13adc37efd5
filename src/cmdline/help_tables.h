// The help tables: lists of help lines ended by nullptr.
#pragma once

// The brief help: usage line, an empty line, the help switches, an empty line and the short
// option entries with their letter tables.
extern const char* const BRIEF_HELP_TABLE[];
constexpr int BRIEF_HELP_LINES = 29;

// The full help: the usage line, an empty line, the general notes, an empty line and the entries
// of every switch (option lines with their continuation lines), from /? to /Z.
extern const char* const FULL_HELP_TABLE[];
constexpr int FULL_HELP_LINES = 228;
constexpr int FULL_HELP_OPTION_LINES = 123;

constexpr char FULL_HELP_USAGE[] =
    "MOLQUEN [args] [drive:][path][[::]filename1...] [drive:][path][:Ccolor1...] "
    "[ftp://[id[:pw]@]site/file1]]";
constexpr char FULL_HELP_NOTES[] =
    "            Arguments are first searched in the environment variable MOLQUEN=. Colors (see "
    "/R:) are first searched in the environment variable COLORDIR=. Using :Ccolor matches the "
    "color instead of filename (see /R:). Using ::filename forces grep mode (see /R). Path .. is "
    "up one ... is two, etc.";
