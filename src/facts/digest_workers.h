// Worker threads that feed the digests of one file side by side from the read buffers: each
// digest stays on one worker, so it sees the file's pieces in order, and the run is bounded by
// the slowest digest instead of the sum of them all. The workers need not finish a piece
// together: each takes the next published piece when it is done with its last one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "facts/digest_run.h"

// The pieces that may be published and not yet digested by every worker.
constexpr unsigned DIGEST_PIECES_IN_FLIGHT = 4;

// True when workers can take the digests of `run` off the calling thread (more than one
// processor). Starts the workers that are still missing; false when none could start.
bool digest_workers_ready(const DigestRun* run);

// Shares the digests of `run` out to the workers for a new file. `run` is not used by the
// caller until digest_workers_wait has seen every published piece digested.
void digest_workers_begin(DigestRun* run);

// Publishes the next piece of the file: `length` bytes at `data`, untouched until every worker
// has digested it. Returns at once.
void digest_workers_feed(const uint8_t* data, size_t length);

// Waits until every worker has digested the first `pieces` pieces published since
// digest_workers_begin.
void digest_workers_wait(uint64_t pieces);

// Ends the worker threads (the next digest_workers_ready starts them again).
void stop_digest_workers();
