// The per-user store of the key Software\Molquen of HKEY_CURRENT_USER: the folder "registry" in
// $XDG_CONFIG_HOME/molquen (default ~/.config/molquen). A key is a folder, its subkeys are the
// folders in it, named by an encoding that keeps every key name one safe file name, and its
// values live in one file ".values" that is replaced whole (written aside, then renamed). Every
// change takes an exclusive lock on "registry.lock" beside the store, so that runs that change
// the store at the same time take turns; readers need no lock, since every change they can see
// is one rename or one mkdir.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/registry_provider.h"
#include "platform/posix/registry_values.h"

namespace {

constexpr size_t KEY_NAME_LIMIT = 255;
constexpr size_t FILE_NAME_LIMIT = 255;
const char VALUES_FILE[] = ".values";

struct StoreKey {
  int fd;
  bool write;
};

uint32_t errno_code() {
  return error_from_errno(errno);
}

// ---- Names ----------------------------------------------------------------------------------

bool kept_as_is(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::strchr("-_+=,@#:!;~", c) != nullptr;
}

// Every byte outside a small safe set becomes "%XX", so "/", "\", ".", "*" and "?" never reach
// the file system as they are, no name is "." or "..", and no name begins with the "." of the
// store's own files.
std::string encode_name(const char* name) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    if (kept_as_is(*p)) {
      encoded += static_cast<char>(*p);
    } else {
      encoded += '%';
      encoded += HEX[*p >> 4];
      encoded += HEX[*p & 15];
    }
  }
  return encoded;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The key name of a file name, or false for a name that is not the encoding of one (the
// store's own files, and entries someone else put there).
bool decode_name(const char* file_name, std::string* name) {
  name->clear();
  for (const char* p = file_name; *p; ++p) {
    if (*p != '%') {
      if (!kept_as_is(static_cast<unsigned char>(*p))) return false;
      *name += *p;
      continue;
    }
    int high = hex_digit(p[1]);
    int low = high < 0 ? -1 : hex_digit(p[2]);
    if (low < 0) return false;
    unsigned char c = static_cast<unsigned char>(high * 16 + low);
    if (c == 0 || kept_as_is(c)) return false;
    *name += static_cast<char>(c);
    p += 2;
  }
  return !name->empty();
}

bool same_name(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool is_real_folder(int parent, const char* file_name) {
  struct stat st;
  return fstatat(parent, file_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// A directory stream over the folder `fd` that leaves `fd` open; ERROR_SUCCESS or the error.
uint32_t open_folder_stream(int fd, DIR** out) {
  int copy = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return errno_code();
  *out = fdopendir(copy);
  if (*out != nullptr) return ERROR_SUCCESS;
  uint32_t code = errno_code();
  close(copy);
  return code;
}

// The subkeys of the folder `fd`: the file names of its real folders (links are not followed)
// that encode a key name, with those names.
struct Subkey {
  std::string file_name;
  std::string name;
};

uint32_t list_subkeys(int fd, std::vector<Subkey>* out) {
  out->clear();
  DIR* dir = nullptr;
  if (uint32_t code = open_folder_stream(fd, &dir)) return code;
  std::string name;
  while (struct dirent* entry = readdir(dir)) {
    if (!decode_name(entry->d_name, &name) || encode_name(name.c_str()) != entry->d_name) continue;
    if (entry->d_type != DT_DIR &&
        !(entry->d_type == DT_UNKNOWN && is_real_folder(fd, entry->d_name)))
      continue;
    out->push_back({entry->d_name, name});
  }
  closedir(dir);
  std::sort(out->begin(), out->end(),
            [](const Subkey& a, const Subkey& b) { return a.file_name < b.file_name; });
  return ERROR_SUCCESS;
}

// Finds the file name of the subkey `name` of the folder `fd`, compared without regard to case.
uint32_t find_subkey(int fd, const char* name, std::string* file_name) {
  if (*name == '\0' || std::strlen(name) > KEY_NAME_LIMIT) return ERROR_INVALID_PARAMETER;
  std::string encoded = encode_name(name);
  if (encoded.size() > FILE_NAME_LIMIT) return ERROR_FILENAME_EXCED_RANGE;
  if (is_real_folder(fd, encoded.c_str())) {
    *file_name = encoded;
    return ERROR_SUCCESS;
  }
  std::vector<Subkey> subkeys;
  uint32_t status = list_subkeys(fd, &subkeys);
  if (status != ERROR_SUCCESS) return status;
  for (const Subkey& subkey : subkeys) {
    if (same_name(subkey.name, name)) {
      *file_name = subkey.file_name;
      return ERROR_SUCCESS;
    }
  }
  *file_name = encoded;
  return ERROR_FILE_NOT_FOUND;
}

// ---- Places and the lock -------------------------------------------------------------------

// The folder that holds the store and its lock: $XDG_CONFIG_HOME/molquen when that is an
// absolute path, else $HOME/.config/molquen.
bool config_folder(std::string* path) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    *path = std::string(xdg) + "/molquen";
    return true;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return false;
  *path = std::string(home) + "/.config/molquen";
  return true;
}

// Creates the folders of `path` that are missing (mode 0700).
uint32_t make_folders(const std::string& path) {
  for (size_t slash = 1; slash <= path.size(); ++slash) {
    if (slash != path.size() && path[slash] != '/') continue;
    std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno_code();
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno_code();
  return S_ISDIR(st.st_mode) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

// Holds the exclusive lock of the store for as long as it lives.
class StoreLock {
 public:
  StoreLock() = default;
  ~StoreLock() {
    if (fd_ >= 0) close(fd_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  uint32_t take(const std::string& folder) {
    fd_ =
        open((folder + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return errno_code();
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) return errno_code();
    }
    return ERROR_SUCCESS;
  }

 private:
  int fd_ = -1;
};

// Opens the folder of the key Software\Molquen; fills `*folder` with the folder that holds it.
// To create the key, the folders are made where missing and `lock` is taken first.
uint32_t open_store_root(bool create, std::string* folder, StoreLock* lock, int* fd) {
  if (!config_folder(folder)) return ERROR_PATH_NOT_FOUND;
  if (create) {
    uint32_t status = make_folders(*folder);
    if (status == ERROR_SUCCESS) status = lock->take(*folder);
    if (status != ERROR_SUCCESS) return status;
  }
  std::string root = *folder + "/registry";
  if (create && mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return errno_code();
  *fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return *fd < 0 ? errno_code() : ERROR_SUCCESS;
}

// A key whose folder was removed by another run since it was opened.
bool key_deleted(int fd) {
  struct stat st;
  return fstat(fd, &st) != 0 || st.st_nlink == 0;
}

// Opens (creating when asked, under the lock the caller holds) the subkey `name` of `parent`.
uint32_t open_subkey_folder(int parent, const char* name, bool create, int* fd) {
  std::string file_name;
  uint32_t status = find_subkey(parent, name, &file_name);
  if (status == ERROR_FILE_NOT_FOUND && create) {
    if (key_deleted(parent)) return ERROR_KEY_DELETED;
    if (mkdirat(parent, file_name.c_str(), 0700) != 0) return errno_code();
    status = ERROR_SUCCESS;
  }
  if (status != ERROR_SUCCESS) return status;
  *fd = openat(parent, file_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return *fd < 0 ? errno_code() : ERROR_SUCCESS;
}

uint32_t new_state(int fd, bool write, void** state) {
  StoreKey* key = new (std::nothrow) StoreKey{fd, write};
  if (key == nullptr) {
    close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  *state = key;
  return ERROR_SUCCESS;
}

// The "\"- or "/"-separated names of a path below the store's key.
std::vector<std::string> path_names(const char* rest) {
  std::vector<std::string> names;
  std::string name;
  for (const char* p = rest;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (!name.empty()) names.push_back(name);
      name.clear();
      if (*p == '\0') break;
    } else {
      name += *p;
    }
  }
  return names;
}

uint32_t open_path(const char* rest, bool create, bool write, void** state) {
  std::string folder;
  StoreLock lock;
  int fd = -1;
  uint32_t status = open_store_root(create, &folder, &lock, &fd);
  if (status != ERROR_SUCCESS) return status;
  for (const std::string& name : path_names(rest)) {
    int child = -1;
    status = open_subkey_folder(fd, name.c_str(), create, &child);
    close(fd);
    if (status != ERROR_SUCCESS) return status;
    fd = child;
  }
  return new_state(fd, write, state);
}

uint32_t open_child(void* state, const char* name, bool create, bool write, void** child) {
  StoreKey* key = static_cast<StoreKey*>(state);
  if (create && !key->write) return ERROR_ACCESS_DENIED;
  std::string folder;
  StoreLock lock;
  if (create) {
    if (!config_folder(&folder)) return ERROR_PATH_NOT_FOUND;
    uint32_t status = lock.take(folder);
    if (status != ERROR_SUCCESS) return status;
  }
  int fd = -1;
  uint32_t status = open_subkey_folder(key->fd, name, create, &fd);
  if (status != ERROR_SUCCESS) return status;
  return new_state(fd, write, child);
}

// ---- Values ---------------------------------------------------------------------------------

using Value = RegistryValue;

uint32_t read_all(int fd, std::string* text) {
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno_code();
    if (got == 0) return ERROR_SUCCESS;
    text->append(buffer, static_cast<size_t>(got));
  }
}

// Reads the values of the key folder `fd`. No file, or an empty one, holds no values; a file
// that does not follow the format is a corrupt store.
uint32_t read_values(int fd, std::vector<Value>* values) {
  values->clear();
  int file = openat(fd, VALUES_FILE, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return errno == ENOENT ? ERROR_SUCCESS : errno_code();
  std::string text;
  uint32_t status = read_all(file, &text);
  close(file);
  if (status != ERROR_SUCCESS) return status;
  return parse_registry_values(text, values) ? ERROR_SUCCESS : ERROR_BADDB;
}

bool write_whole(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// A file name in the store that no other writer uses at the same time.
std::string scratch_name(const char* kind) {
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, ".%s-%ld-%u", kind, static_cast<long>(getpid()),
                counter.fetch_add(1));
  return name;
}

// Replaces the values file of `fd` by one that holds `values`: a reader sees the old file or
// the new one, never a part.
uint32_t write_values(int fd, const std::vector<Value>& values) {
  std::string text = format_registry_values(values);
  std::string scratch = scratch_name("tmp");
  int file =
      openat(fd, scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return errno_code();
  // The new file reaches the disk before it replaces the old one: after a crash the store holds
  // the old values or the new ones, never an empty file in place of either.
  bool written = write_whole(file, text) && fdatasync(file) == 0;
  uint32_t status = written ? ERROR_SUCCESS : errno_code();
  if (close(file) != 0 && status == ERROR_SUCCESS) status = errno_code();
  if (status == ERROR_SUCCESS && renameat(fd, scratch.c_str(), fd, VALUES_FILE) != 0)
    status = errno_code();
  if (status != ERROR_SUCCESS) unlinkat(fd, scratch.c_str(), 0);
  // The rename itself is made durable with the folder; a failure here leaves the new values in
  // place, so it is not reported.
  if (status == ERROR_SUCCESS) fsync(fd);
  return status;
}

uint32_t query_value(void* state, const char* name, uint32_t* type, void* data, uint32_t* size) {
  StoreKey* key = static_cast<StoreKey*>(state);
  std::vector<Value> values;
  uint32_t status = read_values(key->fd, &values);
  if (status != ERROR_SUCCESS) return status;
  for (const Value& value : values) {
    if (!same_name(value.name, name)) continue;
    if (type != nullptr) *type = value.type;
    if (size == nullptr) return data == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    uint32_t needed = static_cast<uint32_t>(value.data.size());
    bool fits = data != nullptr && *size >= needed;
    *size = needed;
    if (!fits) return data == nullptr ? ERROR_SUCCESS : ERROR_MORE_DATA;
    std::memcpy(data, value.data.data(), needed);
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

uint32_t set_value(void* state, const char* name, uint32_t type, const void* data, uint32_t size) {
  StoreKey* key = static_cast<StoreKey*>(state);
  if (!key->write) return ERROR_ACCESS_DENIED;
  if (std::strlen(name) > 16383 || (size != 0 && data == nullptr)) return ERROR_INVALID_PARAMETER;
  std::string folder;
  if (!config_folder(&folder)) return ERROR_PATH_NOT_FOUND;
  StoreLock lock;
  uint32_t status = lock.take(folder);
  if (status != ERROR_SUCCESS) return status;
  if (key_deleted(key->fd)) return ERROR_KEY_DELETED;
  std::vector<Value> values;
  status = read_values(key->fd, &values);
  if (status != ERROR_SUCCESS) return status;
  std::string bytes(static_cast<const char*>(data), size);
  // A string value keeps its terminator, as the caller counted it.
  auto same = std::find_if(values.begin(), values.end(),
                           [name](const Value& value) { return same_name(value.name, name); });
  if (same != values.end())
    *same = {same->name, type, bytes};
  else
    values.push_back({name, type, bytes});
  return write_values(key->fd, values);
}

// ---- Subkeys and deletion -------------------------------------------------------------------

uint32_t query_info(void* state, uint32_t* subkeys, uint32_t* longest_name) {
  StoreKey* key = static_cast<StoreKey*>(state);
  std::vector<Subkey> list;
  uint32_t status = list_subkeys(key->fd, &list);
  if (status != ERROR_SUCCESS) return status;
  size_t longest = 0;
  for (const Subkey& subkey : list) longest = std::max(longest, subkey.name.size());
  if (subkeys != nullptr) *subkeys = static_cast<uint32_t>(list.size());
  if (longest_name != nullptr) *longest_name = static_cast<uint32_t>(longest);
  return ERROR_SUCCESS;
}

uint32_t enum_key(void* state, uint32_t index, char* name, uint32_t* size) {
  StoreKey* key = static_cast<StoreKey*>(state);
  if (name == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  std::vector<Subkey> list;
  uint32_t status = list_subkeys(key->fd, &list);
  if (status != ERROR_SUCCESS) return status;
  if (index >= list.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& found = list[index].name;
  if (*size <= found.size()) return ERROR_MORE_DATA;
  std::memcpy(name, found.c_str(), found.size() + 1);
  *size = static_cast<uint32_t>(found.size());
  return ERROR_SUCCESS;
}

// Removes everything inside the folder `fd`, links as links.
uint32_t empty_folder(int fd) {
  DIR* dir = nullptr;
  if (uint32_t code = open_folder_stream(fd, &dir)) return code;
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    if (!is_real_folder(fd, name.c_str())) {
      if (unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) return errno_code();
      continue;
    }
    int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) return errno_code();
    uint32_t status = empty_folder(child);
    close(child);
    if (status != ERROR_SUCCESS) return status;
    if (unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) return errno_code();
  }
  return ERROR_SUCCESS;
}

// Deletes the folder `file_name` of `parent` with everything in it, under the lock the caller
// holds. The folder is first renamed aside, so readers see the key whole or not at all; when
// its contents cannot be removed it gets its name back.
uint32_t remove_tree(int parent, const std::string& file_name) {
  std::string aside = scratch_name("deleted");
  if (renameat(parent, file_name.c_str(), parent, aside.c_str()) != 0) return errno_code();
  int fd = openat(parent, aside.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  uint32_t status = fd < 0 ? errno_code() : empty_folder(fd);
  if (fd >= 0) close(fd);
  if (status == ERROR_SUCCESS && unlinkat(parent, aside.c_str(), AT_REMOVEDIR) != 0)
    status = errno_code();
  if (status != ERROR_SUCCESS) renameat(parent, aside.c_str(), parent, file_name.c_str());
  return status;
}

uint32_t delete_path(const char* rest) {
  std::string folder;
  if (!config_folder(&folder)) return ERROR_FILE_NOT_FOUND;
  if (!is_real_folder(AT_FDCWD, folder.c_str())) return ERROR_FILE_NOT_FOUND;
  StoreLock lock;
  uint32_t status = lock.take(folder);
  if (status != ERROR_SUCCESS) return status;
  int parent = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return errno_code();
  std::string file_name = "registry";
  if (!is_real_folder(parent, "registry")) {
    close(parent);
    return ERROR_FILE_NOT_FOUND;
  }
  for (const std::string& name : path_names(rest)) {
    int child = openat(parent, file_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(parent);
    if (child < 0) return errno_code();
    parent = child;
    status = find_subkey(parent, name.c_str(), &file_name);
    if (status != ERROR_SUCCESS) {
      close(parent);
      return status;
    }
  }
  status = remove_tree(parent, file_name);
  close(parent);
  return status;
}

uint32_t delete_child(void* state, const char* name) {
  StoreKey* key = static_cast<StoreKey*>(state);
  if (!key->write) return ERROR_ACCESS_DENIED;
  std::string folder;
  if (!config_folder(&folder)) return ERROR_PATH_NOT_FOUND;
  StoreLock lock;
  uint32_t status = lock.take(folder);
  if (status != ERROR_SUCCESS) return status;
  if (key_deleted(key->fd)) return ERROR_KEY_DELETED;
  std::string file_name;
  status = find_subkey(key->fd, name, &file_name);
  if (status != ERROR_SUCCESS) return status;
  return remove_tree(key->fd, file_name);
}

void close_key(void* state) {
  StoreKey* key = static_cast<StoreKey*>(state);
  close(key->fd);
  delete key;
}

}  // namespace

const RegistryProvider USER_STORE_PROVIDER = {HKEY_CURRENT_USER_ROOT,
                                              "Software\\Molquen",
                                              open_path,
                                              query_info,
                                              enum_key,
                                              query_value,
                                              set_value,
                                              delete_path,
                                              close_key};

const RegistrySubkeyOperations USER_STORE_SUBKEYS = {&USER_STORE_PROVIDER, open_child,
                                                     delete_child};
