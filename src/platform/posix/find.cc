// The directory search: one folder read once through getdents64, its names matched with the
// Windows rules, each entry given its status with one statx.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/file_status.h"
#include "platform/posix/name_match.h"
#include "platform/posix/native_path.h"

struct FindSearch {
  int folder_fd;  // -1 once the folder is read to its end (or for a one-entry search)
  FindDetail detail;
  int dots_left;   // 2 while "." and ".." are still to come, 0 in the root
  int read_error;  // errno of a failed read, 0 if none
  size_t buffer_used;
  size_t buffer_position;
  NamePattern pattern;
  alignas(8) char buffer[32768];
};

namespace {

bool is_dot_name(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void close_folder(FindSearch* search) {
  if (search->folder_fd >= 0) close(search->folder_fd);
  search->folder_fd = -1;
}

// The next raw entry of the folder, or nullptr at the end or on a read error.
const struct dirent64* next_raw_entry(FindSearch* search) {
  while (search->buffer_position >= search->buffer_used) {
    if (search->folder_fd < 0) return nullptr;
    ssize_t got = getdents64(search->folder_fd, search->buffer, sizeof search->buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) search->read_error = errno;
      close_folder(search);
      return nullptr;
    }
    search->buffer_used = static_cast<size_t>(got);
    search->buffer_position = 0;
  }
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
  return 0;
}

// Fills `out` for a folder entry. False when the entry went away since the folder was read.
bool fill_entry(FindSearch* search, const char* name, unsigned char type, FindData* out) {
  size_t length = strlen(name);
  if (length > static_cast<size_t>(MAX_NAME_CHARS)) return false;
  set_names(out, name, length);
  if (search->detail == FIND_NAMES_ONLY && (type == DT_DIR || type == DT_REG)) {
    clear_details(out);
    out->attributes = type_bits(type) | hidden_attribute(name);
    return true;
  }
  if (read_entry_status(search->folder_fd, name, 0, name, out)) return true;
  if (errno == ENOENT) return false;
  // The folder can be read but its entries not examined (no search permission): the name and
  // the type from the folder still make an entry.
  clear_details(out);
  out->attributes = type_bits(type) | hidden_attribute(name);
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

// Fills `out` with the next entry that matches. False at the end.
bool next_match(FindSearch* search, FindData* out) {
  while (search->dots_left > 0) {
    const char* name = search->dots_left == 2 ? "." : "..";
    --search->dots_left;
    if (name_matches(search->pattern, name) && fill_dot_entry(search, name, out)) return true;
  }
  while (const struct dirent64* entry = next_raw_entry(search)) {
    const char* name = entry->d_name;
    if (entry->d_ino == 0 || is_dot_name(name)) continue;
    if (!name_matches(search->pattern, name)) continue;
    if (fill_entry(search, name, entry->d_type, out)) return true;
  }
  return false;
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
  FindSearch* search = new (std::nothrow) FindSearch;
  if (search == nullptr) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  search->folder_fd = -1;
  search->dots_left = 0;
  search->read_error = 0;
  search->buffer_used = 0;
  search->buffer_position = 0;
  return search;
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

FindSearch* open_search(const char* folder, const char* name, FindDetail detail) {
  FindSearch* search = new (std::nothrow) FindSearch;
  if (search == nullptr) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!compile_name_pattern(name, &search->pattern)) {
    delete search;
    set_last_error(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  search->folder_fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (search->folder_fd < 0) {
    int err = errno;
    delete search;
    set_last_error(err == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(err));
    return nullptr;
  }
  search->detail = detail;
  search->dots_left = strcmp(folder, "/") == 0 ? 0 : 2;
  search->read_error = 0;
  search->buffer_used = 0;
  search->buffer_position = 0;
  return search;
}

}  // namespace

FindSearch* find_first(const char* pattern, FindData* out, FindDetail detail) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(pattern, native)) return nullptr;
  char* last_separator = strrchr(native, '/');
  char name[NATIVE_PATH_SIZE];
  strcpy(name, last_separator + 1);
  if (!has_wildcards(name)) {
    if (name[0] == '\0') {
      set_empty_name_error(native);
      return nullptr;
    }
    return find_single(native, name, out);
  }
  // The folder part: "/" for a name in the root, else everything before the last separator.
  *last_separator = '\0';
  const char* folder = native[0] == '\0' ? "/" : native;
  FindSearch* search = open_search(folder, name, detail);
  if (search == nullptr) return nullptr;
  if (next_match(search, out)) return search;
  set_last_error(search->read_error != 0 ? error_from_errno(search->read_error)
                                         : ERROR_FILE_NOT_FOUND);
  find_close(search);
  return nullptr;
}

bool find_next(FindSearch* search, FindData* out) {
  if (search == nullptr) {
    set_last_error(ERROR_INVALID_HANDLE);
    return false;
  }
  if (next_match(search, out)) return true;
  set_last_error(search->read_error != 0 ? error_from_errno(search->read_error)
                                         : ERROR_NO_MORE_FILES);
  search->read_error = 0;
  return false;
}

void find_close(FindSearch* search) {
  if (search == nullptr) return;
  close_folder(search);
  delete search;
}
