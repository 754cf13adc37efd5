// The checksum reader: every wanted digest of one file's content (CRC-32, MD5, SHA-1, SHA-224,
// SHA-256, SHA-384, SHA-512, in any combination) in a single pass over the file, all fed from
// one run-wide read buffer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cmdline/settings.h"
#include "platform/examination.h"

// One flag per kind, in ChecksumKind order: wanted, or computed.
struct ChecksumSet {
  bool on[CHECKSUM_KINDS];
};

// Caller-owned buffers for the results: the CRC-32 as a number, the other digests as bytes in
// the order the standards define for output (digests[kind - 1] for MD5 ... SHA-512, each of
// CHECKSUM_LENGTHS[kind] bytes). A null pointer is allowed for a kind that is not wanted.
struct ChecksumResults {
  uint32_t* crc32;
  uint8_t* digests[CHECKSUM_KINDS - 1];
};

// Computes the digests of the wanted set (g_settings.checksums) of the file open behind
// `handle` (or none: nothing is computed), read from its start to its end. `name` is used only
// in the messages of /!. Fills `results` and sets in `computed` the kinds that hold a digest;
// a kind whose context could not be made, and every kind when the file could not be read to
// its end, stays clear.
void compute_checksums(const ExaminationHandle* handle, const char* name,
                       const ChecksumResults* results, ChecksumSet* computed);

// Computes the wanted digests of a small file open behind `handle` at its start, read whole into
// `buffer` of `room` bytes; a short read that reaches `expected` bytes (the size its status gave)
// ends it. Prints nothing. Fills `results` and `computed` and returns true; false when the handle
// cannot read the content, a read failed, or the file fills the buffer (it is then no small
// file).
bool compute_small_checksums(const ExaminationHandle* handle, uint64_t expected, uint8_t* buffer,
                             size_t room, const ChecksumResults* results, ChecksumSet* computed);

// Frees the read buffers and stops the digest workers. Called once by the end-of-run clean-up.
void release_checksum_buffer();

// Allocates a block of `start` bytes with `alloc`, halving the size after each failure while it
// stays at least `minimum`. Fills `size` with the size obtained (0 on failure) and returns the
// block or nullptr.
void* allocate_halving(size_t start, size_t minimum, void* (*alloc)(size_t), size_t* size);
