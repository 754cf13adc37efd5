// Work on the content of files that the directory search has read ahead: the caller registers
// a job, and the search's worker threads run it on the regular files of folders they read
// ahead (announced folders, and the names of a large folder whose statuses run ahead), before
// the caller reaches those entries. The result is left with the entry: the caller takes it
// with the entry it belongs to, or it is freed with the search. A result says nothing about
// the file as it is now; the stamps below tell whether it changed since the job ran.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/examination.h"

struct FindSearch;

// Runs on a worker thread for the regular file at `path` (Windows-shaped, absolute). Returns the
// result for the caller, or nullptr for none (the caller then reads the file itself), and fills
// `bytes` with the memory the result holds.
using ContentJobFn = void* (*)(void* context, const char* path, size_t* bytes);
// Frees a result of the job; it may run on any thread.
using ContentReleaseFn = void (*)(void* context, void* result);

struct ContentJob {
  ContentJobFn run;
  ContentReleaseFn release;
  void* context;
};

// Registers `job` for the folders read from now on, or with nullptr stops running jobs: returns
// once no job runs any more (results already left stay until taken or freed with their
// search). False when the platform has no workers to run a job (nothing is registered then).
bool set_content_job(const ContentJob* job);

// The result the job left for the entry that the last find_first or find_next of `search`
// returned, handed over to the caller (who frees it with the job's release function); nullptr
// when there is none. Waits a little for a job that is running on that entry; an entry that no
// job has started yet, or whose job takes longer, is left to the caller.
void* take_content_result(FindSearch* search);

// What identifies a file's content at a moment: the file, its size and its last write and
// status change, to the nanosecond.
struct ContentStamp {
  uint64_t device;
  uint64_t index;
  uint64_t size;
  int64_t write_seconds;
  int64_t write_nanoseconds;
  int64_t change_seconds;
  int64_t change_nanoseconds;
};

inline bool same_content_stamp(const ContentStamp& a, const ContentStamp& b) {
  return a.device == b.device && a.index == b.index && a.size == b.size &&
         a.write_seconds == b.write_seconds && a.write_nanoseconds == b.write_nanoseconds &&
         a.change_seconds == b.change_seconds && a.change_nanoseconds == b.change_nanoseconds;
}

// Fills `out` for the regular file that `path` names (a final link followed) or for an open
// handle. False with the last error set when the status cannot be read, and with
// ERROR_ACCESS_DENIED for anything but a regular file.
bool content_stamp_of_path(const char* path, ContentStamp* out);
bool content_stamp_of_handle(const ExaminationHandle* handle, ContentStamp* out);
