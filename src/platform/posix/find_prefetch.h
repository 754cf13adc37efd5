// The status queries of a directory search run ahead of its consumer: the search hands the
// names it reads to a window, a few worker threads run the statx of each one, and the search
// takes the results back in the order of the names. A result that no worker has started when
// the search needs it is read by the search's own thread, so the order and the results are
// those of the serial search; only the moment of each query moves earlier.
#pragma once
#include <cstddef>

#include "platform/files.h"

struct PrefetchWindow;

// How many names a window holds at most.
constexpr size_t PREFETCH_SLOTS = 512;

// Starts a window for the entries of the open folder `folder_fd`; the folder must stay open
// until stop_prefetch. Returns nullptr when the search should stay serial: prefetching
// disabled, one processor only, no worker threads, no memory.
PrefetchWindow* start_prefetch(int folder_fd);

// The number of names that can still be added before the window is full.
size_t prefetch_room(const PrefetchWindow* window);
// True when every added name has been taken.
bool prefetch_drained(const PrefetchWindow* window);

// Adds a name (`length` characters, at most MAX_NAME_CHARS) and its directory-entry type. The
// caller checks the room first. Added names reach the workers at prefetch_publish.
void prefetch_add(PrefetchWindow* window, const char* name, size_t length, unsigned char type);
void prefetch_publish(PrefetchWindow* window);

// The outcome of one status query, as read_entry_status gave it.
struct PrefetchResult {
  bool found;          // `data` holds the status
  int error;           // errno of the failed query otherwise
  unsigned char type;  // the directory-entry type given to prefetch_add
};

// Takes the next name in the order of prefetch_add, waiting for a worker that is reading its
// status or reading it here; fills the name fields of `data` always and its status fields when
// the query succeeded. The window must not be drained.
PrefetchResult prefetch_take(PrefetchWindow* window, FindData* data);

// Ends the window: waits for the workers to leave it and releases it. Accepts nullptr.
void stop_prefetch(PrefetchWindow* window);

// Turns prefetching on or off for windows started afterwards (on by default wherever more than
// one processor is available). Tests compare both paths with it.
void set_prefetch_enabled(bool enabled);
bool prefetch_enabled();

// Starts the worker threads if they are not running yet (they also read announced folders
// ahead, find_read_ahead.h); false when there are none.
bool start_prefetch_workers();
// Wakes an idle worker: read-ahead work is waiting.
void wake_prefetch_workers();
