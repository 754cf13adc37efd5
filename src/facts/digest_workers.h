// Worker threads that feed the digests of one file side by side from the same read buffer:
// each digest stays on one worker, so it sees the file's pieces in order, and the run is
// bounded by the slowest digest instead of the sum of them all.
#pragma once
#include <cstddef>
#include <cstdint>

#include "facts/digest_run.h"

// True when workers can take the digests of `run` off the calling thread (more than one
// processor). Starts the workers that are still missing; false when none could start.
bool digest_workers_ready(const DigestRun* run);

// Hands `length` bytes at `data` to every digest of `run` and returns at once. The bytes stay
// untouched, and `run` is not used, until digest_workers_wait returns.
void digest_workers_feed(DigestRun* run, const uint8_t* data, size_t length);

// Waits until the workers have fed everything handed to them.
void digest_workers_wait();

// Ends the worker threads (the next digest_workers_ready starts them again).
void stop_digest_workers();
