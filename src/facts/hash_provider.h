// The hash digests MD5, SHA-1, SHA-224, SHA-256, SHA-384 and SHA-512 behind one small
// incremental interface of our own: start a context, feed it pieces of any length, finish it
// into the digest bytes in the order the standards define for output. Which code does the
// arithmetic stands behind this seam (one file), so another backend can put its own provider
// here.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cmdline/settings.h"

// The bytes of each kind's digest, in ChecksumKind order (CRC-32 is one 32-bit word).
constexpr size_t CHECKSUM_LENGTHS[CHECKSUM_KINDS] = {4, 16, 20, 28, 32, 48, 64};
constexpr size_t MAX_DIGEST_BYTES = 64;

// One hash in progress. A zero-filled context holds nothing.
struct HashContext {
  void* native;
};

// Whether the code that does the arithmetic is there (it is loaded on the first call); without
// it no hash starts, and the last error tells why (ERROR_MOD_NOT_FOUND, ERROR_PROC_NOT_FOUND).
bool hash_library_ready();
// Starts a hash of `kind` (any kind but CHECKSUM_CRC32) in `context`. False when the context
// cannot be made (memory, or the library missing); `context` then holds nothing.
bool hash_start(HashContext* context, ChecksumKind kind);
// Adds `length` bytes. May be called from any thread, one thread per context at a time.
void hash_update(HashContext* context, const void* data, size_t length);
// Writes the digest (CHECKSUM_LENGTHS[kind] bytes) into `out` and releases the context.
void hash_final(HashContext* context, uint8_t* out);
// Releases a context without finishing it; nothing for an empty context.
void hash_release(HashContext* context);
