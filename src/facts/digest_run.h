// The digests of one file in progress, shared by the checksum reader and its workers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cmdline/settings.h"
#include "facts/hash_provider.h"

struct DigestRun {
  bool on[CHECKSUM_KINDS];  // the kinds being computed
  uint32_t crc;             // the CRC-32 register
  HashContext hash[CHECKSUM_KINDS];
};

// Feeds `length` bytes to the digest of `kind`. One small function per step, so that a timer
// can be wrapped around each digest's share.
void update_digest(DigestRun* run, ChecksumKind kind, const uint8_t* data, size_t length);
