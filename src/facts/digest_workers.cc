#include "facts/digest_workers.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/process.h"

namespace {

// A digest's cost per byte relative to the others (libcrypto and libdeflate on processors with
// SHA and carry-less multiplication instructions), for sharing the digests out evenly.
constexpr unsigned COST[CHECKSUM_KINDS] = {1, 15, 6, 7, 7, 13, 13};

struct Piece {
  const uint8_t* data;
  size_t length;
};

struct Workers {
  std::mutex mutex;
  std::condition_variable published_more;  // workers wait for the next piece
  std::condition_variable digested_more;   // the reader waits for a piece to be free
  std::thread threads[CHECKSUM_KINDS];
  unsigned started = 0;
  unsigned assigned[CHECKSUM_KINDS] = {};  // per worker: a bit per kind it feeds
  uint64_t done[CHECKSUM_KINDS] = {};      // per worker: pieces digested since the file began
  DigestRun* run = nullptr;
  Piece pieces[DIGEST_PIECES_IN_FLIGHT] = {};
  uint64_t published = 0;  // pieces published since the file began
  bool quit = false;
};

Workers g_workers;

void feed_assigned(DigestRun* run, unsigned kinds, const Piece& piece) {
  for (int kind = 0; kind < CHECKSUM_KINDS; ++kind)
    if (kinds & (1u << kind))
      update_digest(run, static_cast<ChecksumKind>(kind), piece.data, piece.length);
}

void work(unsigned index) {
  Workers& w = g_workers;
  std::unique_lock<std::mutex> lock(w.mutex);
  for (;;) {
    w.published_more.wait(lock, [&] { return w.quit || w.published > w.done[index]; });
    if (w.quit) return;
    Piece piece = w.pieces[w.done[index] % DIGEST_PIECES_IN_FLIGHT];
    unsigned kinds = w.assigned[index];
    DigestRun* run = w.run;
    lock.unlock();
    feed_assigned(run, kinds, piece);
    lock.lock();
    ++w.done[index];
    w.digested_more.notify_all();
  }
}

unsigned wanted_count(const DigestRun* run) {
  unsigned count = 0;
  for (bool on : run->on) count += on;
  return count;
}

// Shares the wanted digests out to `count` workers, the costliest first, each to the worker
// with the least work so far. Fills `assigned` (a bit per kind for each worker) and returns
// the largest load.
unsigned share_out(const DigestRun* run, unsigned count, unsigned* assigned) {
  unsigned load[CHECKSUM_KINDS] = {};
  bool placed[CHECKSUM_KINDS] = {};
  for (unsigned i = 0; i < count; ++i) assigned[i] = 0;
  unsigned largest = 0;
  for (;;) {
    int costliest = -1;
    for (int kind = 0; kind < CHECKSUM_KINDS; ++kind)
      if (run->on[kind] && !placed[kind] && (costliest < 0 || COST[kind] > COST[costliest]))
        costliest = kind;
    if (costliest < 0) return largest;
    unsigned lightest = 0;
    for (unsigned i = 1; i < count; ++i)
      if (load[i] < load[lightest]) lightest = i;
    assigned[lightest] |= 1u << costliest;
    load[lightest] += COST[costliest];
    if (load[lightest] > largest) largest = load[lightest];
    placed[costliest] = true;
  }
}

// How many workers share the digests: the fewest whose largest share is bounded by the
// costliest digest alone (more threads would only wait for it) or by an even part of the whole
// work per processor. On fewer processors than digests this may be more workers than
// processors: shares that do not divide evenly over the processors then still keep every
// processor busy, as the system shares each processor's time among the workers on it, while
// the pieces in flight let a worker run ahead of the others.
unsigned workers_for(const DigestRun* run) {
  unsigned processors = available_processors();
  unsigned wanted = wanted_count(run);
  unsigned costliest = 0, total = 0;
  for (int kind = 0; kind < CHECKSUM_KINDS; ++kind) {
    if (!run->on[kind]) continue;
    total += COST[kind];
    if (COST[kind] > costliest) costliest = COST[kind];
  }
  unsigned even_part = (total + processors - 1) / processors;
  unsigned bound = costliest > even_part ? costliest : even_part;
  unsigned assigned[CHECKSUM_KINDS];
  for (unsigned count = 1; count < wanted; ++count)
    if (share_out(run, count, assigned) <= bound) return count;
  return wanted;
}

bool start_workers(unsigned count) {
  Workers& w = g_workers;
  while (w.started < count) {
    unsigned index = w.started;
    {
      std::lock_guard<std::mutex> lock(w.mutex);
      w.done[index] = w.published;  // nothing published so far is work for it
      w.assigned[index] = 0;
    }
    try {
      w.threads[index] = std::thread(work, index);
    } catch (...) {
      return w.started > 0;
    }
    ++w.started;
  }
  return true;
}

void assign(const DigestRun* run) {
  Workers& w = g_workers;
  unsigned count = workers_for(run);
  if (count > w.started) count = w.started;
  for (unsigned i = 0; i < w.started; ++i) w.assigned[i] = 0;
  share_out(run, count, w.assigned);
}

}  // namespace

bool digest_workers_ready(const DigestRun* run) {
  if (available_processors() < 2 || wanted_count(run) == 0) return false;
  return start_workers(workers_for(run));
}

void digest_workers_begin(DigestRun* run) {
  Workers& w = g_workers;
  std::lock_guard<std::mutex> lock(w.mutex);
  assign(run);
  w.run = run;
  w.published = 0;
  for (unsigned i = 0; i < w.started; ++i) w.done[i] = 0;
}

void digest_workers_feed(const uint8_t* data, size_t length) {
  Workers& w = g_workers;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.pieces[w.published % DIGEST_PIECES_IN_FLIGHT] = {data, length};
    ++w.published;
  }
  w.published_more.notify_all();
}

void digest_workers_wait(uint64_t pieces) {
  Workers& w = g_workers;
  std::unique_lock<std::mutex> lock(w.mutex);
  w.digested_more.wait(lock, [&] {
    for (unsigned i = 0; i < w.started; ++i)
      if (w.done[i] < pieces) return false;
    return true;
  });
}

void stop_digest_workers() {
  Workers& w = g_workers;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.quit = true;
  }
  w.published_more.notify_all();
  for (unsigned i = 0; i < w.started; ++i) w.threads[i].join();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.started = 0;
  w.quit = false;
  w.published = 0;
}
