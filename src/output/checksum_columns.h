// The checksum columns (/3, /5, /SHA:n): the digests of a listed file in upper-case
// hexadecimal, blank at full width where a digest could not be computed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/examination.h"
#include "platform/files.h"

struct ContentAhead;

// Emits the MD5, CRC32 and SHA fields that are enabled, from the digests of the file open
// behind `handle` (read by the checksum reader). `path` names the file in messages. A null
// handle (a stream row) or one that cannot read the content gives blank columns. With `ahead`,
// the digests read ahead are shown instead.
void emit_checksum_columns(const ExaminationHandle* handle, const char* path, const FindData* entry,
                           const ContentAhead* ahead = nullptr);

// Tells once, before any output, when the settings ask for a hash and the hash library cannot be
// loaded: the hash columns then stay blank (CRC-32 has code of its own).
void check_hash_library();

// Writes `length` bytes as upper-case hexadecimal into `out` (room for 2 x length + 1), or
// 2 x length blanks when `valid` is false.
void digest_text(const uint8_t* bytes, size_t length, bool valid, char* out);
