// The status queries of large folders on worker threads, ahead of the search that needs them.
//
// Each name of a window has a slot whose tag holds the name's index in the window and its
// state (waiting, claimed, done). A worker or the search claims a waiting slot by exchanging
// the tag; whoever claims it reads the status and marks it done. The index in the tag keeps a
// late worker from claiming a slot that already holds a later name.
#include "platform/posix/find_prefetch.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/posix/file_status.h"
#include "platform/posix/find_content_ahead.h"
#include "platform/posix/find_read_ahead.h"
#include "platform/posix/helper_clock.h"
#include "platform/process.h"
#include "platform/threads.h"

namespace {

// Six workers keep a tree of small files ahead of one searching thread that builds a row per
// entry (with three, the searching thread waited for status queries); more gain nothing.
constexpr unsigned MAX_WORKERS = 6;
constexpr uint64_t PREFETCH_LEAD = 4;
constexpr uint64_t EMPTY = 0;
constexpr uint64_t WAITING = 1;
constexpr uint64_t CLAIMED = 2;
constexpr uint64_t DONE = 3;

constexpr uint64_t tag_of(uint64_t index, uint64_t state) {
  return index << 2 | state;
}

struct Slot {
  std::atomic<uint64_t> tag;
  bool found;
  int error;
  unsigned char type;
  FindData data;
};

}  // namespace

// The search's own counters, what it tells the workers and what the workers change among
// themselves lie on separate cache lines: the workers' claims would otherwise take the line of
// `added` and `taken` away from the search at each name.
struct PrefetchWindow {
  int folder_fd;
  uint64_t added;                               // names added (the search's thread only)
  uint64_t taken;                               // names taken (the search's thread only)
  alignas(64) std::atomic<uint64_t> published;  // names the workers may claim
  std::atomic<bool> closing;
  alignas(64) std::atomic<uint64_t> next_claim;  // the next index a worker tries
  unsigned users;         // workers inside the window (under the pool's mutex)
  PrefetchWindow* below;  // the window of an enclosing search (under the pool's mutex)
  alignas(64) Slot slots[PREFETCH_SLOTS];
};

namespace {

// The workers and the windows they serve: the most recently started window first, so that a
// search inside another one (a subfolder) is served before its parent. Created once and never
// destroyed: the workers wait on it until the process ends.
struct WorkerPool {
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable window_left;
  PrefetchWindow* top = nullptr;
  PrefetchWindow* spare = nullptr;  // one released window kept for the next search
  unsigned idle = 0;
  // `idle` as the wakers read it without the mutex: a waker with no idle worker to wake does
  // not take it.
  std::atomic<unsigned> idle_seen{0};
};

std::atomic<bool> g_enabled{true};
// Set once the workers are started; read by the workers too.
std::atomic<WorkerPool*> g_pool{nullptr};

// Claims the slot of name `index` while it still waits and reads its status; false when a
// worker or the search claimed it first.
bool claim_slot_and_read(int folder_fd, Slot* slot, uint64_t index) {
  uint64_t expected = tag_of(index, WAITING);
  if (!slot->tag.compare_exchange_strong(expected, tag_of(index, CLAIMED),
                                         std::memory_order_acquire, std::memory_order_acquire))
    return false;
  slot->found = read_entry_status(folder_fd, slot->data.name, 0, slot->data.name, &slot->data);
  slot->error = slot->found ? 0 : errno;
  slot->tag.store(tag_of(index, DONE), std::memory_order_release);
  return true;
}

bool has_work(const PrefetchWindow* window) {
  return !window->closing.load(std::memory_order_relaxed) &&
         window->next_claim.load(std::memory_order_relaxed) <
             window->published.load(std::memory_order_acquire);
}

// Claims the next published name of the window and reads its status, unless the search took
// it first. False when nothing is left to claim.
bool claim_and_read(PrefetchWindow* window) {
  uint64_t index = window->next_claim.load(std::memory_order_relaxed);
  for (;;) {
    if (window->closing.load(std::memory_order_relaxed)) return false;
    if (index >= window->published.load(std::memory_order_acquire)) return false;
    if (window->next_claim.compare_exchange_weak(index, index + 1, std::memory_order_relaxed))
      break;
  }
  claim_slot_and_read(window->folder_fd, &window->slots[index % PREFETCH_SLOTS], index);
  return true;
}

void worker_main(void* argument) {
  WorkerPool* pool = static_cast<WorkerPool*>(argument);
  join_main_thread_hold();
  std::unique_lock<std::mutex> lock(pool->mutex);
  for (;;) {
    PrefetchWindow* window = pool->top;
    if (window == nullptr || !has_work(window)) {
      // No folder being searched needs a status: the content jobs of entries read ahead when
      // many wait, else an announced folder read ahead, else the jobs that wait.
      bool urgent = content_ahead_claimable(true);
      if (!urgent && read_ahead_claimable()) {
        lock.unlock();
        HelperInterval work = begin_helper_interval();
        run_read_ahead();
        end_helper_interval(work, g_helper_work_ticks);
        lock.lock();
        continue;
      }
      if (urgent || content_ahead_claimable(false)) {
        lock.unlock();
        HelperInterval work = begin_helper_interval();
        bool ran = run_content_ahead();
        end_helper_interval(work, g_helper_work_ticks);
        lock.lock();
        if (ran) continue;
      }
      // Idle is told before the last look for work: a waker that finds no idle worker made its
      // work visible before this look (both sides fence), so no wake is lost.
      ++pool->idle;
      pool->idle_seen.fetch_add(1);
      std::atomic_thread_fence(std::memory_order_seq_cst);
      window = pool->top;
      if (!read_ahead_claimable() && !content_ahead_claimable(false) &&
          (window == nullptr || !has_work(window)))
        pool->work_ready.wait(lock);
      --pool->idle;
      pool->idle_seen.fetch_sub(1);
      continue;
    }
    ++window->users;
    lock.unlock();
    HelperInterval work = begin_helper_interval();
    while (claim_and_read(window)) {
    }
    end_helper_interval(work, g_helper_work_ticks);
    lock.lock();
    if (--window->users == 0) pool->window_left.notify_all();
  }
}

// Starts one worker fewer than there are processors (the search's thread is busy too), at most
// MAX_WORKERS. The workers block every signal: interrupts go to the threads that wait for them.
unsigned start_workers(WorkerPool* pool) {
  unsigned processors = available_processors();
  unsigned wanted = processors > MAX_WORKERS ? MAX_WORKERS : processors - 1;
  unsigned started = 0;
  while (started < wanted && start_thread(worker_main, pool)) ++started;
  return started;
}

// A child process has none of the workers: it keeps its searches serial. The pool's mutex is
// held across the fork so that the child never inherits it locked by a worker.
void lock_before_fork() {
  read_ahead_before_fork();
  g_pool.load()->mutex.lock();
}
void unlock_after_fork() {
  g_pool.load()->mutex.unlock();
  read_ahead_after_fork(false);
}
void unlock_in_child() {
  g_enabled.store(false, std::memory_order_relaxed);
  g_pool.load()->mutex.unlock();
  read_ahead_after_fork(true);
}

// The pool, started the first time a window is wanted; nullptr when no worker could start.
WorkerPool* worker_pool() {
  static WorkerPool* const pool = [] {
    WorkerPool* made = new (std::nothrow) WorkerPool;
    if (made != nullptr && start_workers(made) == 0) {
      delete made;
      made = nullptr;
    }
    g_pool.store(made);
    if (made != nullptr) pthread_atfork(lock_before_fork, unlock_after_fork, unlock_in_child);
    return made;
  }();
  return pool;
}

void unlink_window(WorkerPool* pool, PrefetchWindow* window) {
  for (PrefetchWindow** link = &pool->top; *link != nullptr; link = &(*link)->below) {
    if (*link == window) {
      *link = window->below;
      return;
    }
  }
}

// How long the search waits for a worker that is reading a status it needs before it reads
// that status itself: a worker that lost its processor must not hold the listing up.
constexpr auto WAIT_LIMIT = std::chrono::microseconds(50);

// Waits for the worker that claimed the slot; false when it took longer than the limit, or
// without a limit when `limited` is false.
bool wait_until_done(const Slot& slot, uint64_t index, bool limited) {
  uint64_t done = tag_of(index, DONE);
  auto start = std::chrono::steady_clock::now();
  for (unsigned spins = 1;; ++spins) {
    if (slot.tag.load(std::memory_order_acquire) == done) return true;
    if (spins % 64 != 0) continue;
    if (limited && std::chrono::steady_clock::now() - start > WAIT_LIMIT) return false;
    sched_yield();
  }
}

// True when a worker may be idle: the caller made its work visible just before.
bool worker_may_be_idle(const WorkerPool* pool) {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return pool->idle_seen.load(std::memory_order_relaxed) > 0;
}

}  // namespace

PrefetchWindow* start_prefetch(int folder_fd) {
  if (!g_enabled.load(std::memory_order_relaxed)) return nullptr;
  WorkerPool* pool = worker_pool();
  if (pool == nullptr) return nullptr;
  PrefetchWindow* window;
  {
    std::lock_guard<std::mutex> lock(pool->mutex);
    window = pool->spare;
    pool->spare = nullptr;
  }
  if (window == nullptr) window = new (std::nothrow) PrefetchWindow;
  if (window == nullptr) return nullptr;
  window->folder_fd = folder_fd;
  window->added = 0;
  window->taken = 0;
  window->published.store(0, std::memory_order_relaxed);
  // The search reads the first names itself while the workers wake up and start further on.
  window->next_claim.store(PREFETCH_LEAD, std::memory_order_relaxed);
  window->closing.store(false, std::memory_order_relaxed);
  window->users = 0;
  for (Slot& slot : window->slots) slot.tag.store(EMPTY, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(pool->mutex);
  window->below = pool->top;
  pool->top = window;
  return window;
}

size_t prefetch_room(const PrefetchWindow* window) {
  return PREFETCH_SLOTS - static_cast<size_t>(window->added - window->taken);
}

bool prefetch_drained(const PrefetchWindow* window) {
  return window->taken == window->added;
}

void prefetch_add(PrefetchWindow* window, const char* name, size_t length, unsigned char type) {
  uint64_t index = window->added++;
  Slot& slot = window->slots[index % PREFETCH_SLOTS];
  // The name that had the slot before was taken, but a worker may still be reading it.
  if (index >= PREFETCH_SLOTS &&
      slot.tag.load(std::memory_order_acquire) != tag_of(index - PREFETCH_SLOTS, DONE)) {
    HelperInterval wait = begin_helper_interval();
    wait_until_done(slot, index - PREFETCH_SLOTS, false);
    end_helper_interval(wait, g_helper_wait_ticks);
  }
  std::memcpy(slot.data.name, name, length + 1);
  slot.data.short_name[0] = '\0';
  slot.type = type;
  slot.tag.store(tag_of(index, WAITING), std::memory_order_release);
}

void prefetch_publish(PrefetchWindow* window) {
  window->published.store(window->added, std::memory_order_release);
  WorkerPool* pool = g_pool.load(std::memory_order_acquire);
  if (!worker_may_be_idle(pool)) return;
  std::lock_guard<std::mutex> lock(pool->mutex);
  if (pool->idle > 0) pool->work_ready.notify_all();
}

PrefetchResult prefetch_take(PrefetchWindow* window, FindData* data) {
  uint64_t index = window->taken++;
  Slot& slot = window->slots[index % PREFETCH_SLOTS];
  bool claimed = claim_slot_and_read(window->folder_fd, &slot, index);
  // Only a real wait for a worker is measured.
  bool done = !claimed && slot.tag.load(std::memory_order_acquire) == tag_of(index, DONE);
  // While a worker reads the status needed here, the search reads later ones itself instead of
  // waiting: on few processors the workers' queries are what the listing waits for.
  while (!claimed && !done && claim_and_read(window))
    done = slot.tag.load(std::memory_order_acquire) == tag_of(index, DONE);
  if (!claimed && !done) {
    HelperInterval wait = begin_helper_interval();
    done = wait_until_done(slot, index, true);
    end_helper_interval(wait, g_helper_wait_ticks);
  }
  if (!claimed && !done) {
    // The worker keeps the slot until it is done; the status is read here instead.
    std::memcpy(data->name, slot.data.name, sizeof data->name);
    data->short_name[0] = '\0';
    bool found = read_entry_status(window->folder_fd, data->name, 0, data->name, data);
    return {found, found ? 0 : errno, slot.type};
  }
  copy_find_data(data, slot.data);
  return {slot.found, slot.error, slot.type};
}

void stop_prefetch(PrefetchWindow* window) {
  if (window == nullptr) return;
  WorkerPool* pool = g_pool.load(std::memory_order_acquire);
  std::unique_lock<std::mutex> lock(pool->mutex);
  window->closing.store(true, std::memory_order_relaxed);
  unlink_window(pool, window);
  pool->window_left.wait(lock, [window] { return window->users == 0; });
  if (pool->spare == nullptr) {
    pool->spare = window;
  } else {
    delete window;
  }
}

void set_prefetch_enabled(bool enabled) {
  g_enabled.store(enabled, std::memory_order_relaxed);
}

bool prefetch_enabled() {
  return g_enabled.load(std::memory_order_relaxed);
}

bool start_prefetch_workers() {
  return worker_pool() != nullptr;
}

void wake_prefetch_workers() {
  WorkerPool* pool = g_pool.load(std::memory_order_acquire);
  if (pool == nullptr || !worker_may_be_idle(pool)) return;
  std::lock_guard<std::mutex> lock(pool->mutex);
  if (pool->idle > 0) pool->work_ready.notify_one();
}
