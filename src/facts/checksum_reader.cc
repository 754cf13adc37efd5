#include "facts/checksum_reader.h"

#include <cstring>

#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "diag/stat_timers.h"
#include "facts/crc32_provider.h"
#include "facts/digest_run.h"
#include "facts/digest_workers.h"
#include "platform/errors.h"
#include "platform/file_content.h"

namespace {

constexpr size_t READ_BUFFER_START = 4u << 20;
constexpr size_t READ_BUFFER_MINIMUM = 512;

// Reads into a buffer that starts on a page boundary run about three times as fast as reads
// into one that does not: the system copies whole aligned words.
constexpr uintptr_t BUFFER_ALIGNMENT = 4096;

// The run-wide read buffers: the first for every file, the others (of the same size, made when
// a file spans more than one buffer and workers feed the digests) to read into while the
// workers digest the pieces before. `raw` holds the allocated blocks, `block` their aligned
// starts.
struct ReadBuffers {
  void* raw[DIGEST_PIECES_IN_FLIGHT];
  uint8_t* block[DIGEST_PIECES_IN_FLIGHT];
  unsigned count;  // blocks allocated
  size_t size;
};
ReadBuffers g_buffers = {{}, {}, 0, 0};

void* alloc_with_alignment_room(size_t size) {
  return counted_alloc(size + BUFFER_ALIGNMENT);
}

void add_block(void* raw) {
  uintptr_t start =
      (reinterpret_cast<uintptr_t>(raw) + BUFFER_ALIGNMENT - 1) & ~(BUFFER_ALIGNMENT - 1);
  g_buffers.raw[g_buffers.count] = raw;
  g_buffers.block[g_buffers.count++] = reinterpret_cast<uint8_t*>(start);
}

bool ensure_read_buffer() {
  if (g_buffers.count > 0) return true;
  void* raw = allocate_halving(READ_BUFFER_START, READ_BUFFER_MINIMUM, alloc_with_alignment_room,
                               &g_buffers.size);
  if (raw) {
    add_block(raw);
    return true;
  }
  if (g_settings.show_hidden_errors) print_message("Can not allocate memory for checksum\n");
  return false;
}

// Makes the further buffers, as many as memory allows; true when there are at least two.
bool ensure_ring_buffers() {
  while (g_buffers.count < DIGEST_PIECES_IN_FLIGHT) {
    void* raw = alloc_with_alignment_room(g_buffers.size);
    if (!raw) break;
    add_block(raw);
  }
  return g_buffers.count >= 2;
}

// Starts a context for every wanted kind; a kind whose context cannot be made is dropped.
void start_digests(DigestRun* run) {
  run->crc = CRC32_START;
  for (int kind = 0; kind < CHECKSUM_KINDS; ++kind) {
    run->hash[kind] = {};
    run->on[kind] = g_settings.checksums[kind];
    if (run->on[kind] && kind != CHECKSUM_CRC32)
      run->on[kind] = hash_start(&run->hash[kind], static_cast<ChecksumKind>(kind));
  }
}

// The order in which a piece reaches the digests.
constexpr ChecksumKind FEED_ORDER[CHECKSUM_KINDS] = {
    CHECKSUM_MD5,    CHECKSUM_CRC32,  CHECKSUM_SHA1,  CHECKSUM_SHA224,
    CHECKSUM_SHA256, CHECKSUM_SHA384, CHECKSUM_SHA512};

void feed_all(DigestRun* run, const uint8_t* data, size_t length) {
  for (ChecksumKind kind : FEED_ORDER)
    if (run->on[kind]) update_digest(run, kind, data, length);
}

// One read of `size` bytes at most into `block`, added to the read timer. Files are read on the
// reading thread and on the search's workers at once: each read measures itself and adds its
// interval atomically, leaving out the time its thread was held by a duty cycle. False when the
// read failed.
bool timed_read(const ExaminationHandle* handle, uint8_t* block, size_t size, size_t* done) {
  int64_t start = 0, held = 0;
  bool timed = statistics_on() && (held = thread_held_ticks(), read_clock(&start));
  bool read = read_examination_handle(handle, block, size, done);
  int64_t end = 0;
  if (timed && read_clock(&end))
    add_timer_interval(TIMER_READ, end - start - (thread_held_ticks() - held));
  return read;
}

// One read of the reading loop: up to a buffer-full into `block`. False when the read failed.
bool read_piece(const ExaminationHandle* handle, uint8_t* block, size_t* done) {
  return timed_read(handle, block, g_buffers.size, done);
}

// Reads the rest of the file while the workers digest the pieces before: the buffers take
// turns, and a buffer is read into again once every worker is done with it. `length` bytes
// are waiting in the first buffer. False when a read failed.
bool read_alongside_workers(const ExaminationHandle* handle, DigestRun* run, size_t length) {
  unsigned ring = g_buffers.count;
  uint64_t published = 0;
  bool read_ok = true;
  digest_workers_begin(run);
  while (length > 0) {
    digest_workers_feed(g_buffers.block[published % ring], length);
    ++published;
    if (published >= ring) digest_workers_wait(published - ring + 1);
    read_ok = read_piece(handle, g_buffers.block[published % ring], &length);
    if (!read_ok) break;
  }
  digest_workers_wait(published);
  return read_ok;
}

// Reads the file to its end and feeds every piece to the digests. A file larger than one
// buffer is handed to the workers where they can help. False when a read failed.
bool read_and_feed(const ExaminationHandle* handle, DigestRun* run) {
  size_t length = 0;
  bool advised = false;
  for (;;) {
    if (!read_piece(handle, g_buffers.block[0], &length)) return false;
    if (length == 0) return true;
    if (length == g_buffers.size && !advised) {
      advised = true;
      // A file of more than one buffer: worth the hint, and worth the workers.
      advise_sequential_read(handle);
      if (digest_workers_ready(run) && ensure_ring_buffers())
        return read_alongside_workers(handle, run, length);
    }
    feed_all(run, g_buffers.block[0], length);
  }
}

void finish_digests(DigestRun* run, const ChecksumResults* results) {
  for (int kind = 0; kind < CHECKSUM_KINDS; ++kind) {
    if (!run->on[kind]) continue;
    if (kind == CHECKSUM_CRC32) {
      *results->crc32 = crc32_final(run->crc);
    } else {
      hash_final(&run->hash[kind], results->digests[kind - 1]);
    }
  }
}

void abandon_digests(DigestRun* run) {
  for (HashContext& context : run->hash) hash_release(&context);
}

void clear_results(const ChecksumResults* results) {
  if (g_settings.checksums[CHECKSUM_CRC32] && results->crc32) *results->crc32 = 0;
  for (int kind = 1; kind < CHECKSUM_KINDS; ++kind)
    if (g_settings.checksums[kind] && results->digests[kind - 1])
      std::memset(results->digests[kind - 1], 0, CHECKSUM_LENGTHS[kind]);
}

// Only a handle that may read the content has content to digest: one held for the file's facts
// alone would read nothing and pass for an empty file.
bool can_read_content(const ExaminationHandle* handle) {
  return examination_handle_valid(handle) && handle->access != EXAMINE_ATTRIBUTES;
}

// The timer of each digest kind on the /Y report.
constexpr StatTimerId DIGEST_TIMERS[CHECKSUM_KINDS] = {
    TIMER_CRC, TIMER_MD5, TIMER_SHA1, TIMER_SHA224, TIMER_SHA256, TIMER_SHA384, TIMER_SHA512};

void feed_digest(DigestRun* run, ChecksumKind kind, const uint8_t* data, size_t length) {
  if (kind == CHECKSUM_CRC32) {
    run->crc = crc32_update(run->crc, data, length);
  } else {
    hash_update(&run->hash[kind], data, length);
  }
}

}  // namespace

void* allocate_halving(size_t start, size_t minimum, void* (*alloc)(size_t), size_t* size) {
  for (size_t attempt = start; attempt >= minimum && attempt > 0; attempt /= 2) {
    if (void* block = alloc(attempt)) {
      *size = attempt;
      return block;
    }
  }
  *size = 0;
  return nullptr;
}

void update_digest(DigestRun* run, ChecksumKind kind, const uint8_t* data, size_t length) {
  int64_t start = 0, held = 0;
  // Digests run on the reading thread or on workers at once: each measures its own piece and
  // adds it atomically, leaving out the time its thread was held by a duty cycle.
  bool timed = statistics_on() && (held = thread_held_ticks(), read_clock(&start));
  feed_digest(run, kind, data, length);
  int64_t end = 0;
  if (timed && read_clock(&end))
    add_timer_interval(DIGEST_TIMERS[kind], end - start - (thread_held_ticks() - held));
}

void compute_checksums(const ExaminationHandle* handle, const char* name,
                       const ChecksumResults* results, ChecksumSet* computed) {
  for (int kind = 0; kind < CHECKSUM_KINDS; ++kind) computed->on[kind] = false;
  clear_results(results);
  if (!can_read_content(handle) || !ensure_read_buffer()) return;
  DigestRun run;
  start_digests(&run);
  if (!rewind_examination_handle(handle) && g_settings.show_hidden_errors)
    print_message("Can not rewind %s for MD5/CRC32: %s\n", name, format_system_error(last_error()));
  if (!read_and_feed(handle, &run)) {
    if (g_settings.show_hidden_errors)
      print_message("Can not read %s for checksum: %s\n", name, format_system_error(last_error()));
    abandon_digests(&run);
    return;
  }
  finish_digests(&run, results);
  for (int kind = 0; kind < CHECKSUM_KINDS; ++kind) computed->on[kind] = run.on[kind];
}

bool compute_small_checksums(const ExaminationHandle* handle, uint64_t expected, uint8_t* buffer,
                             size_t room, const ChecksumResults* results, ChecksumSet* computed) {
  for (int kind = 0; kind < CHECKSUM_KINDS; ++kind) computed->on[kind] = false;
  if (!can_read_content(handle)) return false;
  size_t length = 0;
  for (;;) {
    size_t done = 0;
    size_t wanted = room - length;
    if (!timed_read(handle, buffer + length, wanted, &done)) return false;
    if (done == 0) break;
    length += done;
    if (length == room) return false;
    // A short read that reaches the expected size is the end of a regular file: the read that
    // would return nothing is saved.
    if (done < wanted && length == expected) break;
  }
  DigestRun run;
  start_digests(&run);
  feed_all(&run, buffer, length);
  finish_digests(&run, results);
  for (int kind = 0; kind < CHECKSUM_KINDS; ++kind) computed->on[kind] = run.on[kind];
  return true;
}

void release_checksum_buffer() {
  stop_digest_workers();
  for (unsigned i = 0; i < g_buffers.count; ++i) {
    counted_free(g_buffers.raw[i]);
    g_buffers.raw[i] = nullptr;
    g_buffers.block[i] = nullptr;
  }
  g_buffers.count = 0;
  g_buffers.size = 0;
}
