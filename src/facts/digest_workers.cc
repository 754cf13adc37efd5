#include "facts/digest_workers.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/process.h"

namespace {

// A digest's cost per byte relative to the others (libcrypto and libdeflate on processors with
// SHA and carry-less multiplication instructions), for sharing the digests out evenly.
constexpr unsigned COST[CHECKSUM_KINDS] = {1, 15, 6, 7, 7, 13, 13};

struct Workers {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable done;
  std::thread threads[CHECKSUM_KINDS];
  unsigned started = 0;
  unsigned assigned[CHECKSUM_KINDS] = {};  // per worker: a bit per kind it feeds
  DigestRun* run = nullptr;
  const uint8_t* data = nullptr;
  size_t length = 0;
  unsigned long long generation = 0;
  unsigned pending = 0;
  bool quit = false;
};

Workers g_workers;

void feed_assigned(DigestRun* run, unsigned kinds, const uint8_t* data, size_t length) {
  for (int kind = 0; kind < CHECKSUM_KINDS; ++kind)
    if (kinds & (1u << kind)) update_digest(run, static_cast<ChecksumKind>(kind), data, length);
}

// `seen` is the generation when the worker was made: only later ones are work for it.
void work(unsigned index, unsigned long long seen) {
  Workers& w = g_workers;
  std::unique_lock<std::mutex> lock(w.mutex);
  for (;;) {
    w.wake.wait(lock, [&] { return w.quit || w.generation != seen; });
    if (w.quit) return;
    seen = w.generation;
    unsigned kinds = w.assigned[index];
    DigestRun* run = w.run;
    const uint8_t* data = w.data;
    size_t length = w.length;
    lock.unlock();
    feed_assigned(run, kinds, data, length);
    lock.lock();
    if (--w.pending == 0) w.done.notify_all();
  }
}

unsigned wanted_count(const DigestRun* run) {
  unsigned count = 0;
  for (bool on : run->on) count += on;
  return count;
}

// How many workers share the digests: one per digest, at most one per processor.
unsigned workers_for(const DigestRun* run) {
  unsigned processors = available_processors();
  unsigned wanted = wanted_count(run);
  return wanted < processors ? wanted : processors;
}

bool start_workers(unsigned count) {
  Workers& w = g_workers;
  while (w.started < count) {
    unsigned index = w.started;
    try {
      w.threads[index] = std::thread(work, index, w.generation);
    } catch (...) {
      return w.started > 0;
    }
    ++w.started;
  }
  return true;
}

// Shares the digests out, the costliest first, each to the worker with the least work so far.
void assign(const DigestRun* run, unsigned count) {
  Workers& w = g_workers;
  unsigned load[CHECKSUM_KINDS] = {};
  for (unsigned i = 0; i < w.started; ++i) w.assigned[i] = 0;
  bool placed[CHECKSUM_KINDS] = {};
  for (;;) {
    int costliest = -1;
    for (int kind = 0; kind < CHECKSUM_KINDS; ++kind)
      if (run->on[kind] && !placed[kind] && (costliest < 0 || COST[kind] > COST[costliest]))
        costliest = kind;
    if (costliest < 0) return;
    unsigned lightest = 0;
    for (unsigned i = 1; i < count; ++i)
      if (load[i] < load[lightest]) lightest = i;
    w.assigned[lightest] |= 1u << costliest;
    load[lightest] += COST[costliest];
    placed[costliest] = true;
  }
}

}  // namespace

bool digest_workers_ready(const DigestRun* run) {
  if (available_processors() < 2 || wanted_count(run) == 0) return false;
  return start_workers(workers_for(run));
}

void digest_workers_feed(DigestRun* run, const uint8_t* data, size_t length) {
  Workers& w = g_workers;
  unsigned count = workers_for(run);
  if (count > w.started) count = w.started;
  std::lock_guard<std::mutex> lock(w.mutex);
  assign(run, count);
  w.run = run;
  w.data = data;
  w.length = length;
  w.pending = w.started;
  ++w.generation;
  w.wake.notify_all();
}

void digest_workers_wait() {
  Workers& w = g_workers;
  std::unique_lock<std::mutex> lock(w.mutex);
  w.done.wait(lock, [&] { return w.pending == 0; });
}

void stop_digest_workers() {
  Workers& w = g_workers;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.quit = true;
  }
  w.wake.notify_all();
  for (unsigned i = 0; i < w.started; ++i) w.threads[i].join();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.started = 0;
  w.quit = false;
  w.pending = 0;
}
