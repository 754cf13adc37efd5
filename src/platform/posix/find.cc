// The directory search: one folder read once through getdents64, its names matched with the
// Windows rules, each entry given its status with one statx. In a folder of more than a few
// dozen entries the statx calls run on worker threads ahead of the search (find_prefetch.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/file_status.h"
#include "platform/posix/find_content_ahead.h"
#include "platform/posix/find_prefetch.h"
#include "platform/posix/find_read_ahead.h"
#include "platform/posix/find_search.h"
#include "platform/posix/name_match.h"
#include "platform/posix/native_path.h"

// A first read of the folder that returns at least this many bytes of entries (some 25 short
// names) makes the search run its status queries ahead; smaller folders stay serial.
constexpr size_t PREFETCH_MIN_BYTES = 1024;

// A serial search of every status makes the queries of up to this many entries one after the
// other before it hands the entries out: each query cools the caches that the caller's work on
// an entry uses, so that the caller works on a run of entries with warm caches instead of on
// one entry after each query. The results are those of queries made a little earlier than each
// entry is handed out, as the status window makes them: what the caller does to an entry (reading
// its content) shows in a later entry of the run only where both are one file (hard links), as
// an access time read before the content of the first was.
constexpr uint32_t STATUS_RUN = 32;

// One entry of a run: its record in the folder buffer (which is not read again while the run
// holds entries), its name's length and its status, or the errno of a failed query.
struct StatusRecord {
  const struct dirent64* entry;
  uint32_t length;
  int error;
  StatusFacts facts;
};

struct StatusRun {
  uint32_t count;
  uint32_t next;
  StatusRecord records[STATUS_RUN];
};

namespace {

bool is_dot_name(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void close_folder(FindSearch* search) {
  if (search->folder_fd >= 0) close(search->folder_fd);
  search->folder_fd = -1;
}

// Reads the next piece of the folder when the buffer is used up. False at the end of the
// folder or on a read error; the folder stays open while prefetched queries may need it.
bool fill_buffer(FindSearch* search) {
  while (search->buffer_position >= search->buffer_used) {
    if (search->folder_read) return false;
    ssize_t got = getdents64(search->folder_fd, search->buffer, FOLDER_BUFFER_BYTES);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) search->read_error = errno;
      search->folder_read = true;
      std::free(search->buffer);
      search->buffer = nullptr;
      if (search->window == nullptr) close_folder(search);
      return false;
    }
    search->buffer_used = static_cast<size_t>(got);
    search->buffer_position = 0;
  }
  return true;
}

// The next raw entry of the folder, or nullptr at the end or on a read error.
const struct dirent64* next_raw_entry(FindSearch* search) {
  if (search->buffer_position >= search->buffer_used && !fill_buffer(search)) return nullptr;
  const auto* entry =
      reinterpret_cast<const struct dirent64*>(search->buffer + search->buffer_position);
  search->buffer_position += entry->d_reclen;
  return entry;
}

void clear_details(FindData* out) {
  out->attributes = 0;
  out->creation_time = 0;
  out->access_time = 0;
  out->write_time = 0;
  out->size = 0;
}

void set_names(FindData* out, const char* name, size_t length) {
  memcpy(out->name, name, length + 1);
  out->short_name[0] = '\0';
}

uint32_t type_bits(unsigned char type) {
  if (type == DT_DIR) return FILE_ATTRIBUTE_DIRECTORY;
  if (type == DT_LNK) return FILE_ATTRIBUTE_REPARSE_POINT;
  if (type == DT_FIFO || type == DT_SOCK) return FILE_ATTRIBUTE_SYSTEM;
  if (type == DT_CHR || type == DT_BLK) return FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
  return 0;
}

// An entry known by its name and the type the folder read gave it alone (no status).
void fill_by_type(FindData* out, unsigned char type, const char* name) {
  clear_details(out);
  out->attributes = type_bits(type) | hidden_attribute(name);
}

// The names-only attributes of an entry whose type the folder read tells: its type bits, the
// hidden bit of its name, and for a link whether its target is a folder (one stat of the
// target, no status query of the link). False for an entry of unknown type.
bool fill_names_only(const FindSearch* search, const char* name, unsigned char type,
                     FindData* out) {
  if (type == DT_UNKNOWN) return false;
  fill_by_type(out, type, name);
  struct stat target;
  if (type == DT_LNK && fstatat(search->folder_fd, name, &target, 0) == 0 &&
      S_ISDIR(target.st_mode))
    out->attributes |= FILE_ATTRIBUTE_DIRECTORY;
  return true;
}

// Fills `out` for a folder entry. False when the entry went away since the folder was read.
bool fill_entry(FindSearch* search, const char* name, unsigned char type, FindData* out) {
  size_t length = strlen(name);
  if (length > static_cast<size_t>(MAX_NAME_CHARS)) return false;
  set_names(out, name, length);
  if (search->detail == FIND_NAMES_ONLY && fill_names_only(search, name, type, out)) return true;
  if (read_entry_status(search->folder_fd, name, 0, name, out)) return true;
  if (errno == ENOENT) return false;
  // The folder can be read but its entries not examined (no search permission): the name and
  // the type from the folder still make an entry.
  fill_by_type(out, type, name);
  return true;
}

// Fills `out` for "." (the folder itself) or "..".
bool fill_dot_entry(FindSearch* search, const char* name, FindData* out) {
  set_names(out, name, strlen(name));
  clear_details(out);
  out->attributes = FILE_ATTRIBUTE_DIRECTORY;
  if (search->detail == FIND_NAMES_ONLY) return true;
  bool self = name[1] == '\0';
  read_entry_status(search->folder_fd, self ? "" : name, self ? AT_EMPTY_PATH : 0, name, out);
  return true;
}

// True for a raw entry that the search returns: a matching name that is neither "." nor "..",
// nor longer than a name may be.
[[gnu::always_inline]] inline bool wanted_entry(const FindSearch* search,
                                                const struct dirent64* entry, size_t* length) {
  const char* name = entry->d_name;
  if (entry->d_ino == 0 || is_dot_name(name)) return false;
  if (!name_matches(search->pattern, name)) return false;
  *length = strlen(name);
  return *length <= static_cast<size_t>(MAX_NAME_CHARS);
}

// Hands the folder's next wanted names to the window until it is full or the folder is read.
void refill_window(FindSearch* search) {
  PrefetchWindow* window = search->window;
  size_t room = prefetch_room(window);
  size_t added = 0;
  while (added < room) {
    const struct dirent64* entry = next_raw_entry(search);
    if (entry == nullptr) break;
    size_t length;
    if (!wanted_entry(search, entry, &length)) continue;
    prefetch_add(window, entry->d_name, length, entry->d_type);
    note_content_name(search, entry->d_name, length, entry->d_type);
    ++added;
  }
  if (added > 0) prefetch_publish(window);
  publish_content_names(search);
}

// The next entry from the window, with the same outcome as fill_entry gives for it. At the end
// of the folder the window is released and the folder closed.
bool next_prefetched(FindSearch* search, FindData* out) {
  for (;;) {
    if (!search->folder_read && prefetch_room(search->window) >= PREFETCH_SLOTS / 2)
      refill_window(search);
    if (prefetch_drained(search->window)) {
      stop_prefetch(search->window);
      search->window = nullptr;
      close_folder(search);
      return false;
    }
    PrefetchResult result = prefetch_take(search->window, out);
    content_taken_from_window(search);
    if (result.found) return true;
    if (result.error == ENOENT) continue;
    fill_by_type(out, result.type, out->name);
    return true;
  }
}

// Copies a name that lies in the folder buffer into `out`: a short name in one move of fixed
// length where the buffer holds that many bytes from it (the bytes past its terminator are
// left in `out` unread), else by its length.
void copy_buffered_name(const FindSearch* search, FindData* out, const char* name, size_t length) {
  constexpr size_t SHORT = 32;
  static_assert(SHORT <= sizeof out->name, "a short name's move fits the name field");
  if (length < SHORT && name + SHORT <= search->buffer + FOLDER_BUFFER_BYTES) {
    std::memcpy(out->name, name, SHORT);
    out->short_name[0] = '\0';
    return;
  }
  set_names(out, name, length);
}

// The run of a search for every status, made on its first use; nullptr without memory for it:
// the search then queries each entry as it hands it out.
StatusRun* status_run(FindSearch* search) {
  if (search->run == nullptr) {
    auto* run = static_cast<StatusRun*>(std::malloc(sizeof(StatusRun)));
    if (run == nullptr) return nullptr;
    run->count = 0;
    run->next = 0;
    search->run = run;
  }
  return search->run;
}

// Reads the statuses of the next wanted entries of the buffered piece of the folder into the
// search's run (the next piece is read only when no entry of the run is left). False at the end
// of the folder.
bool fill_run(FindSearch* search) {
  StatusRun* run = search->run;
  run->count = 0;
  run->next = 0;
  while (run->count < STATUS_RUN) {
    if (run->count > 0 && search->buffer_position >= search->buffer_used) break;
    const struct dirent64* entry = next_raw_entry(search);
    if (entry == nullptr) break;
    size_t length;
    if (!wanted_entry(search, entry, &length)) continue;
    StatusRecord& record = run->records[run->count++];
    record.entry = entry;
    record.length = static_cast<uint32_t>(length);
    const char* name = entry->d_name;
    record.error = read_status_facts(search->folder_fd, name, 0, name, &record.facts) ? 0 : errno;
  }
  return run->count > 0;
}

// True while the run holds entries not handed out yet.
bool run_pending(const FindSearch* search) {
  return search->run != nullptr && search->run->next < search->run->count;
}

// Fills `out` from a record of the run: its status, or its name and type where the query
// failed.
void hand_out_record(const FindSearch* search, const StatusRecord& record, FindData* out) {
  const char* name = record.entry->d_name;
  copy_buffered_name(search, out, name, record.length);
  if (record.error == 0)
    put_status_facts(record.facts, out);
  else
    fill_by_type(out, record.entry->d_type, name);
}

// The next entry of the run (which the search has), with the outcome that fill_entry gives for
// it: an entry gone since the folder was read is left out, one that could not be examined keeps
// its name and type.
bool next_from_run(FindSearch* search, FindData* out) {
  for (;;) {
    StatusRun* run = search->run;
    if (run->next == run->count && !fill_run(search)) return false;
    const StatusRecord& record = run->records[run->next++];
    if (record.error == ENOENT) continue;
    hand_out_record(search, record, out);
    return true;
  }
}

// The next entry of the run when it is ready to be handed out as it stands, the way most
// entries of a serial search go: false where next_match decides (no entry of a run waiting,
// the replay not used up, a failed query).
inline bool take_ready_entry(FindSearch* search, FindData* out) {
  StatusRun* run = search->run;
  if (run == nullptr || run->next == run->count || search->replay_next < search->replay_count)
    return false;
  const StatusRecord& record = run->records[run->next];
  if (record.error != 0) return false;
  ++run->next;
  search->content_at = NO_CONTENT;
  hand_out_record(search, record, out);
  return true;
}

// A search for every status runs its queries ahead when the folder's first piece is large.
bool start_prefetch_if_large(FindSearch* search) {
  search->prefetch_decided = true;
  if (search->detail != FIND_FULL || !fill_buffer(search)) return false;
  if (search->buffer_used - search->buffer_position < PREFETCH_MIN_BYTES) return false;
  search->window = start_prefetch(search->folder_fd);
  return search->window != nullptr;
}

// Fills `out` with the next entry that matches. False at the end.
bool next_match(FindSearch* search, FindData* out) {
  if (search->replay_next < search->replay_count) {
    search->content_at = search->replay_next;
    copy_find_data(out, search->replay[search->replay_next++]);
    return true;
  }
  search->content_at = NO_CONTENT;
  while (search->dots_left > 0) {
    const char* name = search->dots_left == 2 ? "." : "..";
    --search->dots_left;
    if (name_matches(search->pattern, name) && fill_dot_entry(search, name, out)) return true;
  }
  // Entries of a run come before any read of the folder that follows them: a search read
  // ahead may stop inside a run, and its taker may then start a status window.
  if (run_pending(search)) return next_from_run(search, out);
  if (search->window != nullptr) return next_prefetched(search, out);
  if (!search->prefetch_decided && start_prefetch_if_large(search))
    return next_prefetched(search, out);
  if (search->detail == FIND_FULL && status_run(search)) return next_from_run(search, out);
  while (const struct dirent64* entry = next_raw_entry(search)) {
    const char* name = entry->d_name;
    if (entry->d_ino == 0 || is_dot_name(name)) continue;
    if (!name_matches(search->pattern, name)) continue;
    if (fill_entry(search, name, entry->d_type, out)) return true;
  }
  return false;
}

// A search with nothing read yet: no folder, no replay.
FindSearch* new_search(FindDetail detail) {
  FindSearch* search = new (std::nothrow) FindSearch;
  if (search == nullptr) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  search->folder_fd = -1;
  search->folder_read = true;
  search->prefetch_decided = true;
  search->window = nullptr;
  search->detail = detail;
  search->dots_left = 0;
  search->read_error = 0;
  search->buffer_used = 0;
  search->buffer_position = 0;
  search->replay = nullptr;
  search->replay_count = 0;
  search->replay_next = 0;
  search->replay_whole = false;
  search->read_ahead_key = nullptr;
  search->content = nullptr;
  search->content_at = NO_CONTENT;
  search->buffer = nullptr;
  search->run = nullptr;
  return search;
}

// The search for a pattern without wildcards: the one entry it names.
FindSearch* find_single(const char* native, const char* name, FindData* out) {
  size_t length = strlen(name);
  if (length > static_cast<size_t>(MAX_NAME_CHARS)) {
    set_last_error(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  if (!read_entry_status(AT_FDCWD, native, 0, name, out)) {
    set_path_error(native, errno);
    return nullptr;
  }
  set_names(out, name, length);
  return new_search(FIND_FULL);
}

// The error for a pattern that ends in a separator: it names no entry.
void set_empty_name_error(const char* folder) {
  struct stat status;
  if (stat(folder, &status) == 0) {
    set_last_error(ERROR_FILE_NOT_FOUND);
  } else {
    set_last_error(errno == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
  }
}

// The first entry of a search that was opened (here or by the read-ahead): the search, or
// nullptr with the last error set when nothing matched or the read failed.
FindSearch* first_entry(FindSearch* search, FindData* out) {
  if (next_match(search, out)) return search;
  set_last_error(search->read_error != 0 ? error_from_errno(search->read_error)
                                         : ERROR_FILE_NOT_FOUND);
  release_search(search);
  return nullptr;
}

}  // namespace

FindSearch* open_folder_search(const char* folder, const char* name, FindDetail detail,
                               int* open_errno) {
  *open_errno = 0;
  NamePattern pattern;
  if (!compile_name_pattern(name, &pattern)) {
    set_last_error(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int err = errno;
    *open_errno = err;
    set_last_error(err == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(err));
    return nullptr;
  }
  FindSearch* search = new_search(detail);
  char* buffer = search != nullptr ? static_cast<char*>(std::malloc(FOLDER_BUFFER_BYTES)) : nullptr;
  if (buffer == nullptr) {
    delete search;
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    close(fd);
    return nullptr;
  }
  search->buffer = buffer;
  search->pattern = pattern;
  search->folder_fd = fd;
  search->folder_read = false;
  search->prefetch_decided = false;
  search->dots_left = strcmp(folder, "/") == 0 ? 0 : 2;
  begin_content_queue(search, folder);
  return search;
}

bool next_search_entry(FindSearch* search, FindData* out) {
  return take_ready_entry(search, out) || next_match(search, out);
}

void release_search(FindSearch* search) {
  if (search == nullptr) return;
  stop_prefetch(search->window);
  release_content_queue(search);
  close_folder(search);
  std::free(search->replay);
  std::free(search->read_ahead_key);
  std::free(search->buffer);
  std::free(search->run);
  delete search;
}

FindSearch* find_first(const char* pattern, FindData* out, FindDetail detail) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(pattern, native)) return nullptr;
  char* last_separator = strrchr(native, '/');
  char name[NATIVE_PATH_SIZE];
  strcpy(name, last_separator + 1);
  if (!has_wildcards(name)) {
    drop_kept_search();
    if (name[0] == '\0') {
      set_empty_name_error(native);
      return nullptr;
    }
    return find_single(native, name, out);
  }
  // The folder part: "/" for a name in the root, else everything before the last separator.
  *last_separator = '\0';
  const char* folder = native[0] == '\0' ? "/" : native;
  FindSearch* search = nullptr;
  if (!take_read_ahead(folder, name, detail, &search)) {
    int open_errno;
    search = open_folder_search(folder, name, detail, &open_errno);
    // Out of descriptors: the folders read ahead give theirs back, and the open is tried again.
    if (search == nullptr && (open_errno == EMFILE || open_errno == ENFILE) &&
        release_read_ahead_descriptors())
      search = open_folder_search(folder, name, detail, &open_errno);
  }
  if (search == nullptr) return nullptr;
  return first_entry(search, out);
}

bool find_next(FindSearch* search, FindData* out) {
  if (search == nullptr) {
    set_last_error(ERROR_INVALID_HANDLE);
    return false;
  }
  if (take_ready_entry(search, out) || next_match(search, out)) return true;
  set_last_error(search->read_error != 0 ? error_from_errno(search->read_error)
                                         : ERROR_NO_MORE_FILES);
  search->read_error = 0;
  return false;
}

void find_close(FindSearch* search) {
  if (search == nullptr) return;
  if (!keep_read_ahead(search)) release_search(search);
}
