// The read-ahead of announced searches.
//
// Each announced pattern becomes a task in its batch; the batches form a stack, the latest on
// top, since a walk searches the subfolders of the folder it just entered before the rest of
// the folders announced earlier. A task is pending until a worker (or the searching thread)
// starts it, running while it is read and done when its search waits to be taken. What the
// done tasks hold is bounded: entries in all, tasks, and folders still open (a folder with more
// entries than a task reads stays open for the taker to go on).
//
// A task read whole also gets guessed tasks for its subfolders, which the walk announces once
// it has listed the folder; guessed tasks of their own come when those are read whole. The
// tasks thus form a tree below the batches, and the workers read it in the walk's own order
// (depth first, each folder's subfolders in the order of its entries), so that they stay ahead
// of the walk on trees of many small folders.
#include "platform/posix/find_read_ahead.h"

#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/errors.h"
#include "platform/posix/find_content_ahead.h"
#include "platform/posix/find_prefetch.h"
#include "platform/posix/find_search.h"
#include "platform/posix/helper_clock.h"
#include "platform/posix/name_match.h"
#include "platform/posix/native_path.h"

namespace {

// The entries a task reads ahead at most; the taker reads any further ones itself.
constexpr uint32_t TASK_ENTRIES = 1024;
// Entries held by running and done tasks (a running task counts TASK_ENTRIES).
constexpr uint32_t HELD_LIMIT = 8 * TASK_ENTRIES;
// Running and done tasks, and of these the ones that keep a folder open. A done task of a
// small folder was read whole and holds no descriptor, only its entries: on trees of many
// small folders the workers stay ahead only when many of these may wait to be taken.
constexpr uint32_t READY_LIMIT = 256;
constexpr uint32_t OPEN_LIMIT = 8;
// Guessed tasks: the subfolders of a folder read whole, read before the walk announces them. At
// most this many per folder and in all wait for their announcement (a pending guess holds only
// its name).
constexpr uint32_t FOLDER_GUESS_LIMIT = 64;
constexpr uint32_t GUESS_LIMIT = 4096;
// The tasks a worker reads in a row before it looks at its pool again.
constexpr uint32_t WORKER_RUN = 8;
// Folders are read ahead only while the process may open at least this many descriptors: the
// read-ahead's folders must never take the descriptors that the walk itself needs.
constexpr rlim_t DESCRIPTOR_FLOOR = 64;

enum TaskState { PENDING, RUNNING, DONE };

struct ReadTask {
  char* key;  // "folder\0name"
  const char* name;
  FindDetail detail;  // what the task reads: a names-only task serves only names-only searches
  TaskState state;
  bool abandoned;  // its batch ended while it was running: the worker frees it
  bool retry;      // the read failed for want of resources: the taker reads it itself
  uint32_t error;  // the open's error when `search` is nullptr
  uint32_t held;   // entries counted in the read-ahead's `held`
  bool holds_folder;
  FindSearch* search;
  // Guessed tasks of its subfolders, in the order of its entries (a done task only), and
  // how many of the first of them are settled (see `settled_task`).
  ReadTask** guesses;
  uint32_t guess_count;
  uint32_t guesses_settled;
};

}  // namespace

struct FindAnnouncement {
  FindDetail detail;
  ReadTask** tasks;  // nullptr for a task that was taken
  uint32_t count;
  uint32_t capacity;
  uint32_t settled;    // no task before it is pending or will have a pending task below it
  uint32_t next_take;  // no task before it is waiting to be taken
  FindAnnouncement* below;
};

namespace {

struct ReadAhead {
  std::mutex mutex;
  std::condition_variable task_done;
  FindAnnouncement* top = nullptr;
  uint32_t pending = 0;
  uint32_t held = 0;
  uint32_t ready = 0;  // running and done tasks
  uint32_t open = 0;   // running tasks, and done ones that hold their folder
  uint32_t running = 0;
  bool off = false;  // a forked child
  // Descriptors ran short (EMFILE or ENFILE): no folder is opened ahead until every batch has
  // ended, and the searches are read by the searching thread as the serial search reads them.
  std::atomic<bool> starved{false};
  FindSearch* kept = nullptr;
  std::atomic<bool> claimable{false};
  // The guessed tasks of the task taken last, which wait for the walk to announce them when it
  // has listed that folder; the ones before `adopted_next` were announced or passed over.
  ReadTask** adopted = nullptr;
  uint32_t adopted_count = 0;
  uint32_t adopted_next = 0;
  uint32_t adopted_settled = 0;
  uint32_t guess_total = 0;           // guessed tasks not yet announced, in the tree or adopted
  std::atomic<bool> guessing{false};  // there are workers to read the guessed tasks
};

ReadAhead g_read_ahead;

bool has_room(const ReadAhead& r) {
  return r.held < HELD_LIMIT && r.ready < READY_LIMIT && r.open < OPEN_LIMIT;
}

void update_claimable(ReadAhead& r) {
  bool starved = r.starved.load(std::memory_order_relaxed);
  r.claimable.store(!starved && r.pending > 0 && has_room(r), std::memory_order_release);
}

bool descriptors_short(int open_errno) {
  return open_errno == EMFILE || open_errno == ENFILE;
}

// True when the descriptor limit leaves too little room for folders read ahead.
bool descriptor_limit_low() {
  struct rlimit limit;
  return getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < DESCRIPTOR_FLOOR;
}

char* make_key(const char* folder, const char* name) {
  size_t folder_length = std::strlen(folder);
  size_t name_length = std::strlen(name);
  char* key = static_cast<char*>(std::malloc(folder_length + name_length + 2));
  if (key == nullptr) return nullptr;
  std::memcpy(key, folder, folder_length + 1);
  std::memcpy(key + folder_length + 1, name, name_length + 1);
  return key;
}

bool key_is(const char* key, const char* folder, const char* name) {
  if (std::strcmp(key, folder) != 0) return false;
  return std::strcmp(key + std::strlen(key) + 1, name) == 0;
}

ReadTask* new_read_task(char* key, const char* name, FindDetail detail) {
  auto* task = new (std::nothrow)
      ReadTask{key, name, detail, PENDING, false, false, 0, 0, false, nullptr, nullptr, 0, 0};
  if (task == nullptr) std::free(key);
  return task;
}

void drop_task(ReadAhead& r, ReadTask* task);

// Frees a task that no batch and no worker holds, with the guessed tasks below it.
void free_task(ReadAhead& r, ReadTask* task) {
  for (uint32_t i = 0; i < task->guess_count; ++i) {
    --r.guess_total;
    drop_task(r, task->guesses[i]);
  }
  std::free(task->guesses);
  release_search(task->search);
  std::free(task->key);
  delete task;
}

// Gives back what a running or done task counts in the totals.
void uncount_task(ReadAhead& r, const ReadTask* task) {
  --r.ready;
  r.held -= task->held;
  if (task->holds_folder) --r.open;
}

// The walk of the task tree in the walk's order, looking for the most urgent pending task. A
// worker leaves the walk's very next folder to the searching thread, which opens it next, and
// reads it only when nothing else is pending: racing the search for it keeps no worker ahead.
struct PendingSearch {
  bool for_worker;
  bool met_any;  // a task came before in the walk's order
  ReadTask* skipped;
  ReadTask* found;
};

// A task that is no longer pending and never will have a pending task below it: taken, or done
// with every guess below it settled (guesses come only when a task is done). The walk for
// pending tasks skips the settled tasks at the start of each list once and for all.
bool settled_task(const ReadTask* task) {
  return task == nullptr || (task->state == DONE && task->guesses_settled == task->guess_count);
}

bool search_tasks(PendingSearch* p, ReadTask* const* tasks, uint32_t* settled, uint32_t from,
                  uint32_t count) {
  uint32_t i = *settled > from ? *settled : from;
  while (i < count && settled_task(tasks[i])) ++i;
  // Settled tasks waiting to be taken come before: the walk's next folder is not the first
  // pending one then (taken ones are counted too; this only decides what a worker skips).
  if (i > from) p->met_any = true;
  *settled = i;
  for (; i < count; ++i) {
    ReadTask* task = tasks[i];
    if (task == nullptr) continue;
    bool first = !p->met_any;
    p->met_any = true;
    if (task->state == PENDING) {
      if (first && p->for_worker) {
        p->skipped = task;
        continue;
      }
      p->found = task;
      return true;
    }
    if (task->state == DONE &&
        search_tasks(p, task->guesses, &task->guesses_settled, 0, task->guess_count))
      return true;
  }
  return false;
}

ReadTask* next_pending_task(ReadAhead& r, bool for_worker) {
  PendingSearch p = {for_worker, false, nullptr, nullptr};
  // The subfolders of the folder the walk lists now come before the rest of its batch.
  if (search_tasks(&p, r.adopted, &r.adopted_settled, r.adopted_next, r.adopted_count))
    return p.found;
  for (FindAnnouncement* batch = r.top; batch != nullptr; batch = batch->below)
    if (search_tasks(&p, batch->tasks, &batch->settled, batch->next_take, batch->count))
      return p.found;
  return p.skipped;
}

// Grows the replay of a task's search; false when it may not or cannot grow.
bool grow_replay(FindData** items, uint32_t* capacity) {
  if (*capacity >= TASK_ENTRIES) return false;
  uint32_t grown = *capacity == 0 ? 128 : *capacity * 2;
  if (grown > TASK_ENTRIES) grown = TASK_ENTRIES;
  auto* bigger = static_cast<FindData*>(std::realloc(*items, grown * sizeof(FindData)));
  if (bigger == nullptr) return false;
  *items = bigger;
  *capacity = grown;
  return true;
}

// Opens the task's folder and reads its first entries into the search's replay, as the search
// itself would return them. No status window is started: the worker reads the statuses itself.
void read_task(ReadTask* task) {
  const char* folder = task->key;
  int open_errno;
  FindSearch* search = open_folder_search(folder, task->name, task->detail, &open_errno);
  if (search == nullptr) {
    if (descriptors_short(open_errno)) g_read_ahead.starved.store(true);
    task->retry = descriptors_short(open_errno) || open_errno == ENOMEM ||
                  last_error() == ERROR_NOT_ENOUGH_MEMORY;
    task->error = last_error();
    return;
  }
  search->prefetch_decided = true;
  FindData* items = nullptr;
  uint32_t capacity = 0;
  uint32_t count = 0;
  bool ended = false;
  for (;;) {
    if (count == capacity && !grow_replay(&items, &capacity)) break;
    if (!next_search_entry(search, &items[count])) {
      ended = true;
      break;
    }
    ++count;
  }
  // A folder read whole may wait long to be taken: it keeps only the room its entries use.
  if (ended && count < capacity) {
    if (count == 0) {
      std::free(items);
      items = nullptr;
    } else if (auto* fitted =
                   static_cast<FindData*>(std::realloc(items, count * sizeof(FindData)))) {
      items = fitted;
    }
  }
  search->replay = items;
  search->replay_count = count;
  search->replay_next = 0;
  search->replay_whole = ended && search->read_error == 0;
  note_content_replay(search);
  // What the worker did not read is read by the taker, with a status window if it is large.
  if (!search->folder_read) search->prefetch_decided = false;
  task->search = search;
  task->held = count;
  task->holds_folder = search->folder_fd >= 0;
}

// Frees a task that no batch holds any more, or leaves it to its worker while it is read.
void drop_task(ReadAhead& r, ReadTask* task) {
  if (task->state == RUNNING) {
    task->abandoned = true;
    return;
  }
  if (task->state == PENDING) {
    --r.pending;
  } else {
    uncount_task(r, task);
  }
  free_task(r, task);
}

// Drops the adopted guesses from `from` on; the walk will not announce them any more.
void drop_adopted(ReadAhead& r, uint32_t from, uint32_t to) {
  for (uint32_t i = from; i < to; ++i) {
    --r.guess_total;
    drop_task(r, r.adopted[i]);
    r.adopted[i] = nullptr;
  }
}

void clear_adopted(ReadAhead& r) {
  drop_adopted(r, r.adopted_next, r.adopted_count);
  std::free(r.adopted);
  r.adopted = nullptr;
  r.adopted_count = 0;
  r.adopted_next = 0;
  r.adopted_settled = 0;
}

// The guessed tasks of a task that the walk takes wait for the announcement of its subfolders.
void adopt_guesses(ReadAhead& r, ReadTask* task) {
  clear_adopted(r);
  r.adopted = task->guesses;
  r.adopted_count = task->guess_count;
  r.adopted_settled = 0;
  task->guesses = nullptr;
  task->guess_count = 0;
}

bool is_subfolder_entry(const FindData& entry) {
  const char* name = entry.name;
  bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
  return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !dots;
}

// The guessed task of the subfolder `name` of `task`'s folder, with the same pattern.
ReadTask* new_guess(const ReadTask* task, const char* name) {
  const char* folder = task->key;
  size_t folder_length = std::strlen(folder);
  size_t name_length = std::strlen(name);
  size_t pattern_length = std::strlen(task->name);
  auto* key = static_cast<char*>(std::malloc(folder_length + name_length + pattern_length + 3));
  if (key == nullptr) return nullptr;
  bool root = folder_length == 1 && folder[0] == '/';
  size_t at = root ? 0 : folder_length;
  std::memcpy(key, folder, at);
  key[at++] = '/';
  std::memcpy(key + at, name, name_length + 1);
  at += name_length + 1;
  std::memcpy(key + at, task->name, pattern_length + 1);
  return new_read_task(key, key + at, task->detail);
}

// Guessed tasks made outside the lock, for the subfolders of one task.
struct GuessList {
  ReadTask** tasks = nullptr;
  uint32_t count = 0;
};

// For the thread that read `task` and holds it (no lock needed): guessed tasks for the
// subfolders of a folder read whole (no links, no "." or ".."), which the walk enters once it
// has listed the folder. Empty when nothing is guessed.
GuessList prepare_guesses(const ReadAhead& r, const ReadTask* task) {
  GuessList list;
  const FindSearch* search = task->search;
  if (!r.guessing.load(std::memory_order_relaxed) || search == nullptr || !search->replay_whole ||
      r.starved.load(std::memory_order_relaxed))
    return list;
  uint32_t wanted = 0;
  for (uint32_t i = 0; i < search->replay_count; ++i)
    if (is_subfolder_entry(search->replay[i])) ++wanted;
  if (wanted > FOLDER_GUESS_LIMIT) wanted = FOLDER_GUESS_LIMIT;
  if (wanted == 0) return list;
  list.tasks = static_cast<ReadTask**>(std::malloc(wanted * sizeof(ReadTask*)));
  if (list.tasks == nullptr) return list;
  for (uint32_t i = 0; i < search->replay_count && list.count < wanted; ++i) {
    if (!is_subfolder_entry(search->replay[i])) continue;
    ReadTask* guess = new_guess(task, search->replay[i].name);
    if (guess == nullptr) break;
    list.tasks[list.count++] = guess;
  }
  return list;
}

// Frees guessed tasks that were never attached (they hold nothing but their names).
void discard_guesses(GuessList* list) {
  for (uint32_t i = 0; i < list->count; ++i) {
    std::free(list->tasks[i]->key);
    delete list->tasks[i];
  }
  std::free(list->tasks);
  *list = GuessList();
}

// Under the lock: gives `task` the prepared guesses while guessing is still wanted and within
// the limit of guessed tasks; otherwise they stay in `list` for the caller to discard.
void attach_guesses(ReadAhead& r, ReadTask* task, GuessList* list) {
  if (list->count == 0 || r.starved.load(std::memory_order_relaxed) ||
      list->count > GUESS_LIMIT - r.guess_total)
    return;
  task->guesses = list->tasks;
  task->guess_count = list->count;
  task->guesses_settled = 0;
  r.guess_total += list->count;
  r.pending += list->count;
  *list = GuessList();
}

// The adopted guess of the folder and name in `key`, taken out of the adopted ones; nullptr if
// none. The walk announces subfolders in the order of the folder's entries: the guesses it
// passed over are not entered (hidden folders, excluded paths) and are dropped.
ReadTask* take_guess(ReadAhead& r, const char* key, FindDetail detail) {
  const char* name = key + std::strlen(key) + 1;
  for (uint32_t i = r.adopted_next; i < r.adopted_count; ++i) {
    ReadTask* guess = r.adopted[i];
    if (guess->detail != detail || !key_is(guess->key, key, name)) continue;
    drop_adopted(r, r.adopted_next, i);
    r.adopted[i] = nullptr;
    r.adopted_next = i + 1;
    --r.guess_total;
    return guess;
  }
  return nullptr;
}

// Marks a task that was read ahead done, or frees it when its batch has ended meanwhile.
void finish_task(ReadAhead& r, ReadTask* task, GuessList* guesses) {
  r.held -= TASK_ENTRIES;
  r.held += task->held;
  if (!task->holds_folder) --r.open;
  --r.running;
  task->state = DONE;
  if (task->abandoned) {
    uncount_task(r, task);
    free_task(r, task);
  } else {
    attach_guesses(r, task, guesses);
  }
  r.task_done.notify_all();
  update_claimable(r);
}

// Reads the most urgent pending task, if there is one and room for it, with the lock released
// meanwhile; false when there was none to read.
bool read_one_pending(ReadAhead& r, std::unique_lock<std::mutex>& lock, bool for_worker) {
  bool starved = r.starved.load(std::memory_order_relaxed);
  ReadTask* task = has_room(r) && !starved ? next_pending_task(r, for_worker) : nullptr;
  if (task == nullptr) return false;
  task->state = RUNNING;
  ++r.running;
  --r.pending;
  ++r.ready;
  ++r.open;
  r.held += TASK_ENTRIES;
  update_claimable(r);
  bool more = for_worker && r.claimable.load(std::memory_order_relaxed);
  lock.unlock();
  // A worker that found more work than its own wakes another one: the searching thread then
  // wakes a worker only when all of them are idle.
  if (more) wake_prefetch_workers();
  read_task(task);
  GuessList guesses = prepare_guesses(r, task);
  lock.lock();
  finish_task(r, task, &guesses);
  discard_guesses(&guesses);
  return true;
}

// The task of `folder` and `name` in the batches that reads what a search of `detail` fills,
// with its batch and place; nullptr if none.
ReadTask* find_task(ReadAhead& r, const char* folder, const char* name, FindDetail detail,
                    FindAnnouncement** in, uint32_t* at) {
  for (FindAnnouncement* batch = r.top; batch != nullptr; batch = batch->below) {
    while (batch->next_take < batch->count && batch->tasks[batch->next_take] == nullptr)
      ++batch->next_take;
    for (uint32_t i = batch->next_take; i < batch->count; ++i) {
      ReadTask* task = batch->tasks[i];
      if (task != nullptr && (task->detail == FIND_FULL || detail == FIND_NAMES_ONLY) &&
          key_is(task->key, folder, name)) {
        *in = batch;
        *at = i;
        return task;
      }
    }
  }
  return nullptr;
}

// Hands a taken task's outcome to the search call. False when the task has to be read again
// by the caller.
bool deliver(ReadAhead& r, ReadTask* task, FindSearch** search) {
  if (task->retry) {
    free_task(r, task);
    return false;
  }
  *search = task->search;
  task->search = nullptr;
  if (*search == nullptr) {
    set_last_error(task->error);
  } else {
    (*search)->read_ahead_key = task->key;
    task->key = nullptr;
  }
  free_task(r, task);
  return true;
}

// Drops the guessed tasks below `task` and closes its folder if it holds one, for the taker to
// read it again itself from its first entry. True when a folder was closed.
bool release_held_folders(ReadAhead& r, ReadTask* task) {
  bool released = false;
  for (uint32_t i = 0; i < task->guess_count; ++i) {
    released = release_held_folders(r, task->guesses[i]) || released;
    --r.guess_total;
    drop_task(r, task->guesses[i]);
  }
  std::free(task->guesses);
  task->guesses = nullptr;
  task->guess_count = 0;
  task->guesses_settled = 0;
  if (task->state != DONE || !task->holds_folder) return released;
  release_search(task->search);
  task->search = nullptr;
  task->retry = true;
  task->holds_folder = false;
  r.held -= task->held;
  task->held = 0;
  --r.open;
  return true;
}

void drop_kept_locked(ReadAhead& r) {
  release_search(r.kept);
  r.kept = nullptr;
}

bool kept_matches(const ReadAhead& r, const char* folder, const char* name, FindDetail detail) {
  return r.kept != nullptr && detail == FIND_NAMES_ONLY &&
         key_is(r.kept->read_ahead_key, folder, name);
}

}  // namespace

bool take_read_ahead(const char* folder, const char* name, FindDetail detail, FindSearch** search) {
  ReadAhead& r = g_read_ahead;
  std::unique_lock<std::mutex> lock(r.mutex);
  if (r.off) return false;
  if (kept_matches(r, folder, name, detail)) {
    *search = r.kept;
    r.kept = nullptr;
    (*search)->replay_next = 0;
    // Served once: when it closes it is released, not kept again.
    std::free((*search)->read_ahead_key);
    (*search)->read_ahead_key = nullptr;
    return true;
  }
  drop_kept_locked(r);
  FindAnnouncement* batch;
  uint32_t at;
  ReadTask* task = find_task(r, folder, name, detail, &batch, &at);
  if (task == nullptr) {
    // The walk went where it announced nothing: the guesses waiting for it are of no use.
    clear_adopted(r);
    update_claimable(r);
    return false;
  }
  batch->tasks[at] = nullptr;
  if (task->state == PENDING) {
    --r.pending;
    clear_adopted(r);
    update_claimable(r);
    lock.unlock();
    read_task(task);
    // Its subfolders are guessed as when a worker reads it, so that the workers read them
    // while the walk lists this folder.
    GuessList guesses = prepare_guesses(r, task);
    if (guesses.count == 0) return deliver(r, task, search);
    lock.lock();
    attach_guesses(r, task, &guesses);
    discard_guesses(&guesses);
    adopt_guesses(r, task);
  } else {
    // While a worker reads the wanted folder, the searching thread reads the next announced
    // ones itself rather than wait idle: when it is faster than the workers, it would
    // otherwise wait on every folder.
    while (task->state != DONE) {
      if (read_one_pending(r, lock, false)) continue;
      HelperInterval wait = begin_helper_interval();
      r.task_done.wait(lock, [task] { return task->state == DONE; });
      end_helper_interval(wait, g_helper_wait_ticks);
    }
    uncount_task(r, task);
    adopt_guesses(r, task);
  }
  update_claimable(r);
  // Workers that stopped because the tasks waiting to be taken filled the room are woken when
  // a run of tasks fits again, not for every task taken: a wake per folder would cost the
  // searching thread more than the workers save it.
  bool wake = r.claimable.load(std::memory_order_relaxed) && r.ready + WORKER_RUN <= READY_LIMIT;
  lock.unlock();
  if (wake) wake_prefetch_workers();
  // The task's guesses were adopted under the lock: freeing it touches nothing shared.
  return deliver(r, task, search);
}

bool release_read_ahead_descriptors() {
  ReadAhead& r = g_read_ahead;
  std::unique_lock<std::mutex> lock(r.mutex);
  r.starved.store(true);
  update_claimable(r);
  // A task being read holds its folder open: once it is done that descriptor is closed, or
  // held by the task and closed below.
  bool released = r.running > 0;
  r.task_done.wait(lock, [&r] { return r.running == 0; });
  released = (r.kept != nullptr && r.kept->folder_fd >= 0) || released;
  drop_kept_locked(r);
  for (uint32_t i = r.adopted_next; i < r.adopted_count; ++i)
    released = release_held_folders(r, r.adopted[i]) || released;
  clear_adopted(r);
  for (FindAnnouncement* batch = r.top; batch != nullptr; batch = batch->below)
    for (uint32_t i = 0; i < batch->count; ++i)
      if (batch->tasks[i] != nullptr)
        released = release_held_folders(r, batch->tasks[i]) || released;
  return released;
}

bool keep_read_ahead(FindSearch* search) {
  if (search->read_ahead_key == nullptr || !search->replay_whole) return false;
  ReadAhead& r = g_read_ahead;
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.off) return false;
  drop_kept_locked(r);
  r.kept = search;
  return true;
}

void drop_kept_search() {
  ReadAhead& r = g_read_ahead;
  std::lock_guard<std::mutex> lock(r.mutex);
  drop_kept_locked(r);
}

bool read_ahead_is_empty() {
  ReadAhead& r = g_read_ahead;
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.top == nullptr && r.pending == 0 && r.ready == 0 && r.open == 0 && r.held == 0 &&
         r.running == 0 && r.guess_total == 0 && r.adopted_count == 0;
}

bool read_ahead_claimable() {
  return g_read_ahead.claimable.load(std::memory_order_acquire);
}

void run_read_ahead() {
  ReadAhead& r = g_read_ahead;
  std::unique_lock<std::mutex> lock(r.mutex);
  // A worker claims its next task in the same hold of the lock as it finishes the last one; it
  // goes back to its pool after a few, to see whether a large folder needs its statuses read.
  uint32_t read = 0;
  while (read < WORKER_RUN && read_one_pending(r, lock, true)) ++read;
  if (read < WORKER_RUN) update_claimable(r);
}

void read_ahead_before_fork() {
  g_read_ahead.mutex.lock();
}

void read_ahead_after_fork(bool in_child) {
  if (in_child) {
    g_read_ahead.off = true;
    g_read_ahead.claimable.store(false, std::memory_order_relaxed);
  }
  g_read_ahead.mutex.unlock();
}

FindAnnouncement* find_announce_begin(FindDetail detail) {
  // Without workers (one processor) nothing is read ahead: the searching thread would read
  // each announced folder itself when it comes to it, and only pay for holding its entries.
  if (!prefetch_enabled() || !start_prefetch_workers()) return nullptr;
  auto* batch = new (std::nothrow) FindAnnouncement{detail, nullptr, 0, 0, 0, 0, nullptr};
  if (batch == nullptr) return nullptr;
  ReadAhead& r = g_read_ahead;
  std::lock_guard<std::mutex> lock(r.mutex);
  // A new walk may read ahead again, even when a task of the last one ran short of descriptors
  // after that walk had ended. The descriptor limit is looked at once per walk: a batch begun
  // inside another one passed it already.
  if (r.top == nullptr) r.starved.store(false);
  if (r.starved.load() || (r.top == nullptr && descriptor_limit_low())) {
    delete batch;
    return nullptr;
  }
  r.guessing.store(true, std::memory_order_relaxed);
  batch->below = r.top;
  r.top = batch;
  return batch;
}

namespace {

// The task for a pattern, or nullptr when its search is not one that can be read ahead (no
// wildcards, a path that does not convert, no memory).
ReadTask* new_task(const char* pattern, FindDetail detail) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(pattern, native)) return nullptr;
  char* last_separator = std::strrchr(native, '/');
  const char* name = last_separator + 1;
  NamePattern compiled;
  if (!has_wildcards(name) || !compile_name_pattern(name, &compiled)) return nullptr;
  *last_separator = '\0';
  const char* folder = native[0] == '\0' ? "/" : native;
  char* key = make_key(folder, name);
  if (key == nullptr) return nullptr;
  return new_read_task(key, key + std::strlen(key) + 1, detail);
}

bool append_task(FindAnnouncement* batch, ReadTask* task) {
  if (batch->count == batch->capacity) {
    uint32_t grown = batch->capacity ? batch->capacity * 2 : 16;
    auto* tasks = static_cast<ReadTask**>(std::realloc(batch->tasks, grown * sizeof(ReadTask*)));
    if (tasks == nullptr) return false;
    batch->tasks = tasks;
    batch->capacity = grown;
  }
  batch->tasks[batch->count++] = task;
  return true;
}

}  // namespace

void find_announce(FindAnnouncement* batch, const char* pattern) {
  if (batch == nullptr) return;
  // An announcement is only a hint: it leaves the caller's last error as it was.
  uint32_t error = last_error();
  ReadTask* task = new_task(pattern, batch->detail);
  set_last_error(error);
  if (task == nullptr) return;
  ReadAhead& r = g_read_ahead;
  bool wake;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // A subfolder guessed and read ahead already is taken over by its announcement.
    ReadTask* guess = r.off ? nullptr : take_guess(r, task->key, task->detail);
    if (guess != nullptr) {
      free_task(r, task);
      if (!append_task(batch, guess)) drop_task(r, guess);
      return;
    }
    if (r.off || !append_task(batch, task)) {
      free_task(r, task);
      return;
    }
    ++r.pending;
    update_claimable(r);
    wake = r.claimable.load(std::memory_order_relaxed);
  }
  if (wake) wake_prefetch_workers();
}

void find_announce_end(FindAnnouncement* batch) {
  if (batch == nullptr) return;
  ReadAhead& r = g_read_ahead;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    for (FindAnnouncement** link = &r.top; *link != nullptr; link = &(*link)->below) {
      if (*link == batch) {
        *link = batch->below;
        break;
      }
    }
    for (uint32_t i = 0; i < batch->count; ++i) {
      ReadTask* task = batch->tasks[i];
      if (task != nullptr) drop_task(r, task);
    }
    // The walk that ran short of descriptors has ended: the next one may read ahead again.
    // Nothing it has not announced yet will be searched: no guess is left waiting.
    if (r.top == nullptr) {
      clear_adopted(r);
      r.starved.store(false);
    }
    update_claimable(r);
  }
  std::free(batch->tasks);
  delete batch;
}
