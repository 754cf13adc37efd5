// Opening a listed file for the columns that need more than the directory search returns (links,
// unique IDs, recent times, allocation, fragments, streams, owners, junction targets), without
// disturbing it, and reading those facts. Messages about files that cannot be opened, read or
// restored appear only under /!; traces only under /D:P.
#pragma once
#include <cstdint>

#include "platform/examination.h"
#include "platform/files.h"

// The times that finish_examination puts back under /T:=: those the file had when it was
// opened (the file itself, not a link that led to it).
struct FileTimes {
  uint64_t creation_time;
  uint64_t access_time;
  uint64_t write_time;
};

// A message about one file, under /! only: `format` takes the path and the text of the last
// error.
void report_examination_error(const char* format, const char* full_path);

// Opens `full_path` for examination: for reading and writing under /T:=, for reading when a
// checksum needs the content or the first attempt worked, else for its facts only. Fills
// `handle` (no handle when every attempt failed) and `times` (the entry's times, or under /T:=
// the file's own as read through the handle). Returns whether a handle was opened.
bool open_for_examination(const char* full_path, const FindData* entry, ExaminationHandle* handle,
                          FileTimes* times);

// Opens the entry itself, a folder or a link included, with the same attempts. The caller
// closes it. Returns whether a handle was opened.
bool open_reparse_point(const char* full_path, ExaminationHandle* handle);

// Under /T:= puts `times` back, then closes the handle. Nothing for no handle.
void finish_examination(ExaminationHandle* handle, const char* full_path, const FileTimes* times);

// Fills `facts` from the open handle. False (with the message of /!) when it cannot be read.
bool query_file_facts(const ExaminationHandle* handle, const char* full_path, FileFacts* facts);

// Writes the owner of `full_path` as "domain\account" into `out` of `size` bytes and returns
// true; returns false (with the message of /!) when it cannot be looked up.
bool read_owner(const char* full_path, char* out, uint32_t size);

// Emits the FRAGMENTS column from the allocation map of the open file: "_" and the number of
// runs, or under /_:P "_" and the "cluster x count" pairs; empty text when the map cannot be read.
void read_fragments(const ExaminationHandle* handle);

// Emits one stream row per named stream of the open file after its row, whose snapshot it takes
// first. `display_path` and `name` are shown as the file's row showed them.
void read_streams(const ExaminationHandle* handle, const FileTimes* times, const FindData* entry,
                  const char* full_path, const char* display_path, const char* name);
