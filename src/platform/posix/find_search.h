// The directory search's own state, shared by the search calls and the read-ahead of announced
// folders (find_read_ahead.h), which runs the same search on a worker thread and hands it over.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/files.h"
#include "platform/posix/name_match.h"

struct PrefetchWindow;
struct ContentQueue;
struct StatusRun;

struct FindSearch {
  int folder_fd;     // -1 once no status query needs the folder any more
  bool folder_read;  // the folder was read to its end (always for a one-entry search)
  bool prefetch_decided;
  PrefetchWindow* window;  // the status queries running ahead, or nullptr
  FindDetail detail;
  int dots_left;   // 2 while "." and ".." are still to come, 0 in the root
  int read_error;  // errno of a failed read, 0 if none
  size_t buffer_used;
  size_t buffer_position;
  // Entries read ahead, returned before anything else; `replay_whole` when they are all the
  // entries of the search (its read ended within them, without an error).
  FindData* replay;
  uint32_t replay_count;
  uint32_t replay_next;
  bool replay_whole;
  // For a search read ahead: its folder and name, as "folder\0name" (owned), else nullptr.
  char* read_ahead_key;
  // Content jobs on the entries read ahead (find_content_ahead.h), or nullptr; the content
  // index of the entry returned last.
  ContentQueue* content;
  uint32_t content_at;
  NamePattern pattern;
  // The folder's entries as read (FOLDER_BUFFER_BYTES), from the open until the folder is read
  // to its end; nullptr before and after, so that a search read ahead whole holds only its
  // replay while it waits to be taken.
  char* buffer;
  // A serial search's entries whose statuses were read ahead of handing them out (find.cc), or
  // nullptr before the first.
  StatusRun* run;
};

constexpr size_t FOLDER_BUFFER_BYTES = 32768;

// Opens the native `folder` for the entries that match `name`. Returns nullptr with the last
// error set, and with the errno of the failed open in `open_errno` (0 when the open was not
// the cause).
FindSearch* open_folder_search(const char* folder, const char* name, FindDetail detail,
                               int* open_errno);

// Fills `out` with the search's next entry (from the replay first); false at the end of the
// folder or on a read error (kept in `read_error`).
bool next_search_entry(FindSearch* search, FindData* out);

// Closes the folder and frees the search with its replay. Accepts nullptr.
void release_search(FindSearch* search);
