/*
 * Shows the digests of one file as fields of its row. emit_checksum_columns fills a Digests block
 * and a flag per kind, either by copying what was read ahead or by having compute_checksums read
 * the file, then emits the enabled kinds in a fixed order. A flag that stays false, as when there
 * is neither source, gives blanks of the digest's width. check_hash_library stands apart from the
 * rows and only prints a message.
 */
#include "output/checksum_columns.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "facts/checksum_reader.h"
#include "facts/content_ahead.h"
#include "facts/hash_provider.h"
#include "output/listing_rows.h"
#include "platform/errors.h"

namespace {

// The slot of each hash kind, and the order the hashes appear in a row after the CRC-32.
struct HashSlot {
  ChecksumKind kind;
  int slot;
};
constexpr HashSlot SHA_SLOTS[] = {{CHECKSUM_SHA1, SHA1},
                                  {CHECKSUM_SHA224, SHA224},
                                  {CHECKSUM_SHA256, SHA256},
                                  {CHECKSUM_SHA384, SHA384},
                                  {CHECKSUM_SHA512, SHA512}};

// The digest of kind k lies in bytes[k - 1], because kind 0 has no byte array; the code that fills
// the block and emit_hash must keep the same shift.
struct Digests {
  uint32_t crc32;
  uint8_t bytes[CHECKSUM_KINDS - 1][MAX_DIGEST_BYTES];
};

void emit_hash(int slot, ChecksumKind kind, const Digests& digests, const ChecksumSet& computed) {
  char text[2 * MAX_DIGEST_BYTES + 1];
  digest_text(digests.bytes[kind - 1], CHECKSUM_LENGTHS[kind], computed.on[kind], text);
  emit_field(slot, "%s ", text);
}

}  // namespace

void digest_text(const uint8_t* bytes, size_t length, bool valid, char* out) {
  static const char HEX[] = "0123456789ABCDEF";
  for (size_t i = 0; i < length; ++i) {
    // The high half comes first, so 0xA7 gives "A7". When valid is false the bytes are not read.
    out[2 * i] = valid ? HEX[bytes[i] >> 4] : ' ';
    out[2 * i + 1] = valid ? HEX[bytes[i] & 0xF] : ' ';
  }
  out[2 * length] = '\0';
}

void emit_checksum_columns(const ExaminationHandle* handle, const char* path, const FindData* entry,
                           const ContentAhead* ahead) {
  (void)entry;  // the digests come from the content alone
  if (!any_checksum_wanted()) return;
  Digests digests = {};
  // results only points into digests, so both sources end up in the same block for the emitting
  // code below.
  ChecksumResults results = {&digests.crc32, {}};
  for (int kind = 1; kind < CHECKSUM_KINDS; ++kind)
    results.digests[kind - 1] = digests.bytes[kind - 1];
  ChecksumSet computed = {};
  if (ahead) {
    digests.crc32 = ahead->crc32;
    // Copies the whole block at once, so ahead->digests must have the same layout, indexed by kind
    // - 1.
    std::memcpy(digests.bytes, ahead->digests, sizeof digests.bytes);
    computed = ahead->computed;
  } else if (handle) {
    // Reading and digesting are timed on lines of their own, not as formatting.
    FormatPause facts;
    compute_checksums(handle, path, &results, &computed);
  }
  if (g_settings.checksums[CHECKSUM_MD5]) emit_hash(MD5, CHECKSUM_MD5, digests, computed);
  if (g_settings.checksums[CHECKSUM_CRC32]) {
    if (computed.on[CHECKSUM_CRC32]) {
      emit_field(CRC32, "%08lX ", static_cast<unsigned long>(digests.crc32));
    } else {
      emit_field(CRC32, "%8s ", "");
    }
  }
  for (const HashSlot& sha : SHA_SLOTS)
    if (g_settings.checksums[sha.kind]) emit_hash(sha.slot, sha.kind, digests, computed);
}

void check_hash_library() {
  bool hash_wanted = false;
  for (int kind = 0; kind < CHECKSUM_KINDS; ++kind)
    if (kind != CHECKSUM_CRC32 && g_settings.checksums[kind]) hash_wanted = true;
  // The library is tried only when a hash is wanted, and last_error() is read right after the
  // failure, before another call can replace it.
  if (hash_wanted && !hash_library_ready())
    print_message("Can not load the hash library libcrypto: %s\n",
                  format_system_error(last_error()));
}
