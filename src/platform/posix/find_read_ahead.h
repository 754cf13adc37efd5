// Announced searches read ahead: the prefetch workers open each announced folder and read its
// first entries with their statuses (the same search the caller would run), and the caller's
// search of that folder takes the search over where the worker left it. A search that no worker
// has started when it is needed is read by the caller's own thread, so the results are those of
// the serial search; only the moment of the reading moves earlier. No folder is read ahead
// while the descriptor limit is low or once descriptors ran short.
#pragma once
#include "platform/files.h"

struct FindSearch;

// Takes the search of the native `folder` and `name` when it was announced or, for a
// FIND_NAMES_ONLY search, when it is the one just closed: true with `*search` set, which is
// nullptr with the last error set when the folder could not be opened. False when the search
// is not known here: the caller opens it itself.
bool take_read_ahead(const char* folder, const char* name, FindDetail detail, FindSearch** search);

// Keeps a closed search that was read ahead whole, for a names-only search of the same folder
// that follows. True when it was kept: the caller must not release it.
bool keep_read_ahead(FindSearch* search);

// For the searching thread when its own open of a folder failed with EMFILE or ENFILE: closes
// every folder that the read-ahead holds (waiting for the workers that are reading one) and
// stops it from opening more until every announced batch has ended, so the walk goes on as the
// serial search. True when a folder was closed or a worker was reading one: the open is worth
// one more try.
bool release_read_ahead_descriptors();

// True when no task waits, runs or holds entries or folders: the state every walk leaves once
// its batches have ended and the workers finished what they were reading.
bool read_ahead_is_empty();

// Forgets the search kept by keep_read_ahead.
void drop_kept_search();

// For the prefetch workers: true when an announced folder is waiting and the read-ahead has
// room for it; run_read_ahead reads the most urgent one (or returns if another took it).
bool read_ahead_claimable();
void run_read_ahead();

// Held around fork by the workers' pool: the child reads nothing ahead.
void read_ahead_before_fork();
void read_ahead_after_fork(bool in_child);
