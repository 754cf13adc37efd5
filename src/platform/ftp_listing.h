// The lines of an FTP folder listing turned into directory entries: machine listings (MLSD) and
// the usual Unix and DOS forms of LIST.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/files.h"

// True when a FEAT reply line (without its line end) announces MLST, so that MLSD can be used.
bool feat_line_offers_mlst(const char* line, size_t length);

// Parses one MLSD line ("fact=value;fact=value; name"). Fills `out` and returns true for a file
// or folder entry; false for the folder itself and its parent (type cdir, pdir), for "." and
// "..", and for a line that is no entry. Times are exact UTC ("modify", "create").
bool parse_mlsd_line(const char* line, size_t length, FindData* out);

// Parses one LIST line in the Unix form ("drwxr-xr-x 2 user group 4096 Dec 22 10:11 name") or
// the DOS form ("12-22-26  10:11AM  <DIR>  name"). A Unix date without a year is the latest
// such date not more than a day after `now` (a FILETIME). Times are taken as UTC. Returns false
// for lines that are no entry ("total 12", ".", "..", anything unrecognised).
bool parse_list_line(const char* line, size_t length, uint64_t now, FindData* out);

// Splits `text` (a whole listing of `length` bytes) into lines at "\n" (a "\r" before it is
// dropped) and calls `entry` for each line that parses, in order. A last line without a line
// end is parsed too unless `complete` is false (a listing that was cut off).
void parse_listing(const char* text, size_t length, bool mlsd, bool complete, uint64_t now,
                   void (*entry)(const FindData& data, void* context), void* context);
