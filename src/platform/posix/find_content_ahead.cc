// Content jobs on the search's workers.
//
// A search's queue holds segments: the regular files of a replay read ahead, or of one batch of
// names handed to a status window. Each slot of a segment is waiting, claimed, done (its result
// left), or none (no job: not a regular file, taken over by the caller, or taken). A worker or
// the caller claims a waiting slot by exchanging its state; a worker that claimed one runs the
// job and marks it done. Segments with waiting slots stand in one run-wide list in the order
// they were made, which is the order the walk reaches them; the workers serve the oldest first.
// What the done slots hold is bounded in bytes; descriptors are bounded by the workers, each of
// which reads one file at a time.
#include "platform/posix/find_content_ahead.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/content_ahead.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/examination_fd.h"
#include "platform/posix/find_prefetch.h"
#include "platform/posix/find_search.h"
#include "platform/posix/path_status.h"

namespace {

// The bytes that results left and not taken may hold; the workers pause above it.
constexpr int64_t HELD_BYTES_LIMIT = 16 << 20;
// Waiting jobs that go before reading further folders ahead.
constexpr int64_t URGENT_WAITING = 32;
// Jobs a worker runs before it looks again for status queries, which go first.
constexpr unsigned JOBS_PER_TURN = 8;
// Jobs run only when the process may open this many descriptors: each worker holds one.
constexpr rlim_t DESCRIPTOR_FLOOR = 64;
constexpr unsigned WAKES = 3;

enum SlotState : uint8_t { SLOT_NONE, SLOT_WAITING, SLOT_CLAIMED, SLOT_DONE };

struct ContentSlot {
  std::atomic<uint8_t> state;
  uint32_t name_at;  // in the segment's names
  void* result;
  size_t bytes;
};

}  // namespace

struct ContentSegment {
  const char* folder;  // the queue's, Windows-shaped with a final separator
  ContentReleaseFn release;
  void* context;
  uint32_t base;  // the content index of the first slot
  uint32_t count;
  uint32_t capacity;
  std::atomic<uint32_t> next_claim;
  std::atomic<bool> closing;
  unsigned users;  // workers running its jobs (under the mutex)
  bool queued;
  ContentSlot* slots;
  char* names;
  uint32_t names_used;
  uint32_t names_room;
  ContentSegment* next;         // in its search's queue
  ContentSegment* next_queued;  // in the run-wide list
};

struct ContentQueue {
  char* folder;
  ContentSegment* first;  // by base
  ContentSegment* last;
  ContentSegment* filling;  // window names not yet published
  uint32_t noted;           // the next content index of a window name
  uint32_t taken;           // the next content index of an entry from the window
};

namespace {

struct ContentAhead {
  std::mutex mutex;
  std::condition_variable left;
  ContentJob job = {nullptr, nullptr, nullptr};
  std::atomic<bool> on{false};
  std::atomic<bool> off{false};  // a forked child: no worker runs a job
  ContentSegment* head = nullptr;
  ContentSegment* tail = nullptr;
  unsigned running = 0;
  std::atomic<int64_t> held_bytes{0};
  std::atomic<int64_t> waiting{0};
  bool fork_handled = false;
};

ContentAhead g_content;

// The mutex is held across a fork, so that a child never inherits it locked by a worker; the
// child has no workers and runs no job.
void lock_before_fork() {
  g_content.mutex.lock();
}
void unlock_after_fork() {
  g_content.mutex.unlock();
}
void unlock_in_child() {
  g_content.on.store(false);
  g_content.off.store(true);
  g_content.mutex.unlock();
}

bool descriptor_limit_low() {
  struct rlimit limit;
  return getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < DESCRIPTOR_FLOOR;
}

void wake_workers() {
  for (unsigned i = 0; i < WAKES; ++i) wake_prefetch_workers();
}

ContentSegment* new_segment(const ContentQueue* queue, uint32_t base, uint32_t capacity) {
  auto* segment = new (std::nothrow) ContentSegment;
  if (segment == nullptr) return nullptr;
  segment->slots = new (std::nothrow) ContentSlot[capacity];
  if (segment->slots == nullptr) {
    delete segment;
    return nullptr;
  }
  segment->folder = queue->folder;
  segment->release = g_content.job.release;
  segment->context = g_content.job.context;
  segment->base = base;
  segment->count = 0;
  segment->capacity = capacity;
  segment->next_claim.store(0, std::memory_order_relaxed);
  segment->closing.store(false, std::memory_order_relaxed);
  segment->users = 0;
  segment->queued = false;
  segment->names = nullptr;
  segment->names_used = 0;
  segment->names_room = 0;
  segment->next = nullptr;
  segment->next_queued = nullptr;
  return segment;
}

// Adds a slot: waiting with its name for a regular file, else none. False without memory.
bool add_slot(ContentSegment* segment, const char* name, size_t length, bool regular) {
  if (segment->count == segment->capacity) return false;
  ContentSlot& slot = segment->slots[segment->count];
  slot.result = nullptr;
  slot.bytes = 0;
  slot.name_at = 0;
  if (regular) {
    uint32_t needed = segment->names_used + static_cast<uint32_t>(length) + 1;
    if (needed > segment->names_room) {
      uint32_t room = segment->names_room ? segment->names_room * 2 : 4096;
      while (room < needed) room *= 2;
      auto* grown = static_cast<char*>(std::realloc(segment->names, room));
      if (grown == nullptr) return false;
      segment->names = grown;
      segment->names_room = room;
    }
    slot.name_at = segment->names_used;
    std::memcpy(segment->names + segment->names_used, name, length + 1);
    segment->names_used = needed;
  }
  slot.state.store(regular ? SLOT_WAITING : SLOT_NONE, std::memory_order_relaxed);
  ++segment->count;
  return true;
}

void unqueue_locked(ContentSegment* segment) {
  if (!segment->queued) return;
  ContentSegment* before = nullptr;
  for (ContentSegment* s = g_content.head; s != nullptr; before = s, s = s->next_queued) {
    if (s != segment) continue;
    (before ? before->next_queued : g_content.head) = s->next_queued;
    if (g_content.tail == s) g_content.tail = before;
    break;
  }
  segment->queued = false;
}

// Frees a segment that no search holds any more, with the results left in it.
void free_segment(ContentSegment* segment) {
  {
    std::unique_lock<std::mutex> lock(g_content.mutex);
    segment->closing.store(true, std::memory_order_relaxed);
    unqueue_locked(segment);
    // In a forked child the workers that used the segment are gone with their counts.
    if (!g_content.off.load(std::memory_order_relaxed))
      g_content.left.wait(lock, [segment] { return segment->users == 0; });
  }
  int64_t waiting = 0;
  for (uint32_t i = 0; i < segment->count; ++i) {
    ContentSlot& slot = segment->slots[i];
    uint8_t state = slot.state.load(std::memory_order_acquire);
    if (state == SLOT_WAITING) ++waiting;
    if (state != SLOT_DONE) continue;
    g_content.held_bytes.fetch_sub(static_cast<int64_t>(slot.bytes), std::memory_order_relaxed);
    if (slot.result != nullptr) segment->release(segment->context, slot.result);
  }
  g_content.waiting.fetch_sub(waiting, std::memory_order_relaxed);
  std::free(segment->names);
  delete[] segment->slots;
  delete segment;
}

// Puts a segment with waiting slots in the run-wide list (or frees one without) and wakes the
// workers.
void publish_segment(ContentQueue* queue, ContentSegment* segment) {
  int64_t waiting = 0;
  for (uint32_t i = 0; i < segment->count; ++i)
    waiting += segment->slots[i].state.load(std::memory_order_relaxed) == SLOT_WAITING;
  if (waiting == 0) {
    free_segment(segment);
    return;
  }
  (queue->last ? queue->last->next : queue->first) = segment;
  queue->last = segment;
  {
    std::lock_guard<std::mutex> lock(g_content.mutex);
    segment->queued = true;
    (g_content.tail ? g_content.tail->next_queued : g_content.head) = segment;
    g_content.tail = segment;
    g_content.waiting.fetch_add(waiting, std::memory_order_relaxed);
  }
  wake_workers();
}

bool is_regular(uint32_t attributes) {
  constexpr uint32_t NOT_REGULAR = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                   FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
  return (attributes & NOT_REGULAR) == 0;
}

// Runs the job of a claimed slot and leaves its result.
void run_slot(ContentSegment* segment, ContentSlot* slot, const ContentJob& job) {
  char path[MAX_PATH_CHARS + 1];
  size_t folder_length = std::strlen(segment->folder);
  const char* name = segment->names + slot->name_at;
  size_t name_length = std::strlen(name);
  size_t bytes = 0;
  void* result = nullptr;
  if (folder_length + name_length < sizeof path) {
    std::memcpy(path, segment->folder, folder_length);
    std::memcpy(path + folder_length, name, name_length + 1);
    // A job is a hint to the caller: the caller's last error stays as it was.
    uint32_t error = last_error();
    result = job.run(job.context, path, &bytes);
    set_last_error(error);
  }
  slot->result = result;
  slot->bytes = result ? bytes : 0;
  g_content.held_bytes.fetch_add(static_cast<int64_t>(slot->bytes), std::memory_order_relaxed);
  slot->state.store(SLOT_DONE, std::memory_order_release);
}

// The oldest queued segment with slots left to claim; exhausted ones leave the list.
ContentSegment* next_queued_locked() {
  while (ContentSegment* segment = g_content.head) {
    if (segment->next_claim.load(std::memory_order_relaxed) < segment->count &&
        !segment->closing.load(std::memory_order_relaxed))
      return segment;
    unqueue_locked(segment);
  }
  return nullptr;
}

// The segment of the search that holds content index `at`; the segments before it are freed.
ContentSegment* segment_at(ContentQueue* queue, uint32_t at) {
  while (queue->first != nullptr && queue->first->base + queue->first->count <= at) {
    ContentSegment* done = queue->first;
    queue->first = done->next;
    if (queue->last == done) queue->last = nullptr;
    free_segment(done);
  }
  ContentSegment* segment = queue->first;
  return segment != nullptr && segment->base <= at ? segment : nullptr;
}

// How long the caller waits for a worker that runs the job of the entry it needs before it
// reads the file itself: a worker that lost its processor must not hold the listing up. The
// worker's result is then freed with its segment.
constexpr auto WAIT_LIMIT = std::chrono::microseconds(200);

// False when the job was not done within the limit.
bool wait_until_done(const ContentSlot& slot) {
  auto start = std::chrono::steady_clock::now();
  for (unsigned spins = 1; slot.state.load(std::memory_order_acquire) != SLOT_DONE; ++spins) {
    if (spins % 64 != 0) continue;
    if (std::chrono::steady_clock::now() - start > WAIT_LIMIT) return false;
    sched_yield();
  }
  return true;
}

}  // namespace

bool set_content_job(const ContentJob* job) {
  std::unique_lock<std::mutex> lock(g_content.mutex);
  if (job == nullptr) {
    g_content.on.store(false);
    g_content.left.wait(lock, [] { return g_content.running == 0; });
    return true;
  }
  if (g_content.off.load() || !prefetch_enabled() || descriptor_limit_low() ||
      !start_prefetch_workers())
    return false;
  if (!g_content.fork_handled) {
    g_content.fork_handled = true;
    pthread_atfork(lock_before_fork, unlock_after_fork, unlock_in_child);
  }
  g_content.job = *job;
  g_content.on.store(true);
  return true;
}

void* take_content_result(FindSearch* search) {
  ContentQueue* queue = search->content;
  if (queue == nullptr || search->content_at == NO_CONTENT) return nullptr;
  ContentSegment* segment = segment_at(queue, search->content_at);
  if (segment == nullptr) return nullptr;
  ContentSlot& slot = segment->slots[search->content_at - segment->base];
  uint8_t state = SLOT_WAITING;
  if (slot.state.compare_exchange_strong(state, SLOT_NONE, std::memory_order_acquire)) {
    // The caller reads this one itself; the workers go on after it.
    g_content.waiting.fetch_sub(1, std::memory_order_relaxed);
    uint32_t next = search->content_at - segment->base + 1;
    uint32_t claim = segment->next_claim.load(std::memory_order_relaxed);
    while (claim < next && !segment->next_claim.compare_exchange_weak(claim, next)) {
    }
    return nullptr;
  }
  if (state == SLOT_NONE) return nullptr;
  // A job that no worker will finish (a forked child has none) is the caller's to do.
  if (state == SLOT_CLAIMED && g_content.off.load(std::memory_order_relaxed)) return nullptr;
  if (!wait_until_done(slot)) return nullptr;
  void* result = slot.result;
  int64_t bytes = static_cast<int64_t>(slot.bytes);
  slot.result = nullptr;
  slot.state.store(SLOT_NONE, std::memory_order_relaxed);
  int64_t held = g_content.held_bytes.fetch_sub(bytes, std::memory_order_relaxed);
  // The workers paused for want of room: there is room again.
  if (held >= HELD_BYTES_LIMIT && held - bytes < HELD_BYTES_LIMIT) wake_workers();
  return result;
}

void begin_content_queue(FindSearch* search, const char* folder) {
  search->content = nullptr;
  search->content_at = NO_CONTENT;
  if (!g_content.on.load(std::memory_order_relaxed)) return;
  auto* queue = new (std::nothrow) ContentQueue{nullptr, nullptr, nullptr, nullptr, 0, 0};
  if (queue == nullptr) return;
  size_t room = std::strlen(folder) + 4;
  queue->folder = static_cast<char*>(std::malloc(room));
  if (queue->folder == nullptr) {
    delete queue;
    return;
  }
  // The root "/" is "C:\" already; any other folder gets its separator.
  size_t length = windows_path(folder, queue->folder, room);
  if (length > 0 && queue->folder[length - 1] != '\\') {
    queue->folder[length] = '\\';
    queue->folder[length + 1] = '\0';
  }
  search->content = queue;
}

void note_content_replay(FindSearch* search) {
  ContentQueue* queue = search->content;
  if (queue == nullptr) return;
  queue->noted = queue->taken = search->replay_count;
  if (search->replay_count == 0 || !g_content.on.load(std::memory_order_relaxed)) return;
  ContentSegment* segment = new_segment(queue, 0, search->replay_count);
  if (segment == nullptr) return;
  for (uint32_t i = 0; i < search->replay_count; ++i) {
    const FindData& entry = search->replay[i];
    if (!add_slot(segment, entry.name, std::strlen(entry.name), is_regular(entry.attributes)))
      break;
  }
  publish_segment(queue, segment);
}

void note_content_name(FindSearch* search, const char* name, size_t length, unsigned char type) {
  ContentQueue* queue = search->content;
  if (queue == nullptr) return;
  uint32_t index = queue->noted++;
  if (!g_content.on.load(std::memory_order_relaxed)) return;
  ContentSegment* segment = queue->filling;
  if (segment == nullptr) {
    segment = queue->filling = new_segment(queue, index, PREFETCH_SLOTS);
    if (segment == nullptr) return;
  }
  // A name that does not fit (or an index gap) ends the batch early: the rest gets no job.
  if (segment->base + segment->count == index) add_slot(segment, name, length, type == DT_REG);
}

void publish_content_names(FindSearch* search) {
  ContentQueue* queue = search->content;
  if (queue == nullptr || queue->filling == nullptr) return;
  ContentSegment* segment = queue->filling;
  queue->filling = nullptr;
  publish_segment(queue, segment);
}

void content_taken_from_window(FindSearch* search) {
  search->content_at = search->content ? search->content->taken++ : NO_CONTENT;
}

void release_content_queue(FindSearch* search) {
  ContentQueue* queue = search->content;
  if (queue == nullptr) return;
  if (queue->filling) free_segment(queue->filling);
  while (ContentSegment* segment = queue->first) {
    queue->first = segment->next;
    free_segment(segment);
  }
  std::free(queue->folder);
  delete queue;
  search->content = nullptr;
}

bool content_ahead_claimable(bool urgent) {
  if (!g_content.on.load(std::memory_order_relaxed)) return false;
  int64_t waiting = g_content.waiting.load(std::memory_order_relaxed);
  return waiting >= (urgent ? URGENT_WAITING : 1) &&
         g_content.held_bytes.load(std::memory_order_relaxed) < HELD_BYTES_LIMIT;
}

bool run_content_ahead() {
  ContentSegment* segment;
  ContentJob job;
  {
    std::lock_guard<std::mutex> lock(g_content.mutex);
    if (!g_content.on.load(std::memory_order_relaxed)) return false;
    segment = next_queued_locked();
    if (segment == nullptr) return false;
    ++segment->users;
    ++g_content.running;
    job = g_content.job;
  }
  unsigned ran = 0;
  while (ran < JOBS_PER_TURN && !segment->closing.load(std::memory_order_relaxed) &&
         g_content.held_bytes.load(std::memory_order_relaxed) < HELD_BYTES_LIMIT) {
    uint32_t at = segment->next_claim.fetch_add(1, std::memory_order_relaxed);
    if (at >= segment->count) break;
    ContentSlot& slot = segment->slots[at];
    uint8_t expected = SLOT_WAITING;
    if (!slot.state.compare_exchange_strong(expected, SLOT_CLAIMED, std::memory_order_acquire))
      continue;
    g_content.waiting.fetch_sub(1, std::memory_order_relaxed);
    run_slot(segment, &slot, job);
    ++ran;
  }
  std::lock_guard<std::mutex> lock(g_content.mutex);
  --segment->users;
  --g_content.running;
  g_content.left.notify_all();
  return true;
}

namespace {

ContentStamp stamp_of(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_dev),
          static_cast<uint64_t>(status.st_ino),
          static_cast<uint64_t>(status.st_size),
          status.st_mtim.tv_sec,
          status.st_mtim.tv_nsec,
          status.st_ctim.tv_sec,
          status.st_ctim.tv_nsec};
}

// Only a regular file has content to read ahead: a FIFO or device that took a file's place
// gets no stamp, so nothing read from it stands for the file.
bool regular_stamp(const struct stat& status, ContentStamp* out) {
  if (!S_ISREG(status.st_mode)) {
    set_last_error(ERROR_ACCESS_DENIED);
    return false;
  }
  *out = stamp_of(status);
  return true;
}

}  // namespace

bool content_stamp_of_path(const char* path, ContentStamp* out) {
  struct stat status;
  return stat_windows_path(path, &status) && regular_stamp(status, out);
}

bool content_stamp_of_handle(const ExaminationHandle* handle, ContentStamp* out) {
  int fd = examination_fd(handle);
  struct stat status;
  if (fd < 0) {
    set_last_error(ERROR_INVALID_HANDLE);
    return false;
  }
  if (fstat(fd, &status) != 0) {
    set_last_error_from_errno(errno);
    return false;
  }
  return regular_stamp(status, out);
}
