// File content read ahead: the digests of small files and the version information of program
// files, computed by the directory search's workers for files the walk has not reached yet
// (platform/content_ahead.h). The row takes the result with its entry, checks that the file is
// still the one that was read, and uses it in place of reading the file itself; every message
// about the file is still printed at its row, since a job prints nothing and a job that failed
// leaves the row to read the file as it always did.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cmdline/settings.h"
#include "facts/checksum_reader.h"
#include "facts/hash_provider.h"
#include "platform/content_ahead.h"
#include "platform/examination.h"

struct FindSearch;

// Files smaller than this (one read buffer of the checksum reader) are read ahead whole; larger
// ones are read at their rows, where the digest workers share the pieces.
constexpr size_t CONTENT_AHEAD_MAX_BYTES = 4u << 20;

// What the version column reads of a file: the size query's outcome, then the block's.
struct VersionRead {
  uint32_t size;        // 0 when the size query failed
  uint32_t size_error;  // its error then
  bool read;            // `block` holds `size` bytes of version information
  uint32_t read_error;  // the error of the block's read otherwise
  void* block;
};

struct ContentAhead {
  ContentStamp stamp;  // the file as it was read
  bool has_digests;
  ChecksumSet computed;
  uint32_t crc32;
  uint8_t digests[CHECKSUM_KINDS - 1][MAX_DIGEST_BYTES];
  bool has_version;
  VersionRead version;
};

// Registers the job when the run shows digests or versions. Called before the walk.
void start_content_ahead();
// Stops the job and frees its buffers. Called by the end-of-run clean-up.
void stop_content_ahead();

// The result left for the entry that `search` returned last, or nullptr.
ContentAhead* take_content_ahead(FindSearch* search);
// Frees a result; accepts nullptr.
void release_content_ahead(ContentAhead* ahead);

// True when the file is still the one the job read: the stamp of `handle` (when it is valid)
// or of `path` equals the job's.
bool content_ahead_current(const ContentAhead* ahead, const char* path,
                           const ExaminationHandle* handle);

// The job itself, for one file: the result (nullptr when nothing could be read ahead) and the
// bytes it holds. Runs on any thread; prints nothing.
ContentAhead* read_content_ahead(const char* path, size_t* bytes);
