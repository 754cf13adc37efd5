// The App Paths key of HKEY_LOCAL_MACHINE, made from the desktop entries of the applications
// folders: one subkey per program, named by the program's file name, whose default value is
// the program's full path. The key is read-only. The entries are read once, when the key is
// first opened, and read again only when the variables that locate them have changed.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/posix/desktop_entry.h"
#include "platform/posix/native_path.h"
#include "platform/posix/registry_provider.h"

namespace {

// A desktop entry is a few kilobytes; a larger file is no desktop entry.
constexpr off_t MAX_ENTRY_BYTES = 1 << 20;
// Subfolders of an applications folder are searched this deep (their entries' names carry the
// folder names); a deeper tree, or a loop of links, is left alone.
constexpr int MAX_FOLDER_DEPTH = 4;

struct AppPath {
  std::string name;   // the program's file name
  std::string value;  // its full path, Windows-shaped
};

struct AppPathTable {
  std::string signature;  // the variables the table was made from
  std::vector<AppPath> entries;
  uint32_t longest = 0;
};

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

struct Builder {
  std::vector<std::string> path_folders;
  std::set<std::string> seen_ids;         // desktop entries already met, by their id
  std::set<std::string, CaseLess> names;  // programs already taken
  std::vector<AppPath> entries;
};

// Absolute folders only: a relative folder of a variable is invalid for the desktop entries,
// and a registered path must not depend on where the program happens to run.
void split_folders(const char* value, std::vector<std::string>* out) {
  if (value == nullptr) return;
  const char* start = value;
  for (;;) {
    const char* end = std::strchr(start, ':');
    std::string folder = end ? std::string(start, end) : std::string(start);
    if (!folder.empty() && folder[0] == '/' &&
        std::find(out->begin(), out->end(), folder) == out->end())
      out->push_back(folder);
    if (end == nullptr) break;
    start = end + 1;
  }
}

// The applications folders in the order of their precedence.
std::vector<std::string> data_folders() {
  std::vector<std::string> folders;
  const char* home_data = getenv("XDG_DATA_HOME");
  if (home_data != nullptr && home_data[0] == '/') {
    folders.push_back(home_data);
  } else if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/') {
    folders.push_back(std::string(home) + "/.local/share");
  }
  const char* dirs = getenv("XDG_DATA_DIRS");
  std::vector<std::string> system;
  split_folders(dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share", &system);
  for (const std::string& folder : system)
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  return folders;
}

std::string signature() {
  std::string text;
  for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "HOME", "PATH"}) {
    const char* value = getenv(name);
    text += value ? "=" : "-";
    if (value) text += value;
    text.push_back('\0');
  }
  return text;
}

bool read_small_file(const std::string& path, std::string* text) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[8192];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text->append(buffer, got);
    if (text->size() > static_cast<size_t>(MAX_ENTRY_BYTES)) break;
  }
  std::fclose(file);
  return text->size() <= static_cast<size_t>(MAX_ENTRY_BYTES);
}

bool is_executable_file(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// The full path of `program`: as written when it has a folder (an absolute one), else the
// first executable file of that name along PATH. Empty when it cannot be found, or is no
// executable file: a registered path names a program that can run.
std::string resolve_program(const Builder& builder, const std::string& program) {
  if (program.find('/') != std::string::npos)
    return program[0] == '/' && is_executable_file(program) ? program : std::string();
  for (const std::string& folder : builder.path_folders) {
    std::string candidate = folder + (folder.back() == '/' ? "" : "/") + program;
    if (is_executable_file(candidate)) return candidate;
  }
  return std::string();
}

void add_entry(Builder* builder, const std::string& file) {
  std::string text;
  std::string program;
  if (!read_small_file(file, &text) || !desktop_entry_program(text.data(), text.size(), &program))
    return;
  std::string full = resolve_program(*builder, program);
  if (full.empty()) return;
  std::string name = full.substr(full.rfind('/') + 1);
  // A backslash would split the key name; the registry has no such names.
  if (name.empty() || name.find('\\') != std::string::npos) return;
  if (!builder->names.insert(name).second) return;
  char shaped[NATIVE_PATH_SIZE + 2];
  size_t length = windows_path(full.c_str(), shaped, sizeof shaped);
  if (length >= sizeof shaped) return;
  builder->entries.push_back({name, std::string(shaped, length)});
}

bool ends_with(const std::string& text, const char* suffix) {
  size_t length = std::strlen(suffix);
  return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

// Reads the entries of one applications folder, in name order. An entry's id is its path below
// the applications folder with "/" made "-": an id met in a folder of higher precedence hides
// every later entry of that id, a hidden one included.
void scan_folder(Builder* builder, const std::string& folder, const std::string& id_prefix,
                 int depth) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = folder + "/" + name;
    struct stat status;
    if (stat(path.c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      if (depth < MAX_FOLDER_DEPTH) scan_folder(builder, path, id_prefix + name + "-", depth + 1);
      continue;
    }
    if (!S_ISREG(status.st_mode) || !ends_with(name, ".desktop")) continue;
    if (status.st_size > MAX_ENTRY_BYTES) continue;
    if (!builder->seen_ids.insert(id_prefix + name).second) continue;
    add_entry(builder, path);
  }
}

std::shared_ptr<const AppPathTable> build_table(const std::string& sign) {
  Builder builder;
  split_folders(getenv("PATH"), &builder.path_folders);
  for (const std::string& data : data_folders())
    scan_folder(&builder, data + "/applications", "", 0);
  auto table = std::make_shared<AppPathTable>();
  table->signature = sign;
  table->entries = std::move(builder.entries);
  // Subkeys are enumerated in name order, as the registry enumerates them.
  std::sort(table->entries.begin(), table->entries.end(), [](const AppPath& a, const AppPath& b) {
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  for (const AppPath& entry : table->entries)
    table->longest = std::max(table->longest, static_cast<uint32_t>(entry.name.size()));
  return table;
}

std::shared_ptr<const AppPathTable> current_table() {
  static std::shared_ptr<const AppPathTable> table;
  std::string sign = signature();
  if (!table || table->signature != sign) table = build_table(sign);
  return table;
}

// An open key: the App Paths key itself (no entry) or one program's subkey.
struct AppPathKey {
  std::shared_ptr<const AppPathTable> table;
  const AppPath* entry;
};

uint32_t open_app_paths(const char* rest, bool create, bool write, void** state) {
  if (create || write) return ERROR_ACCESS_DENIED;
  std::string name = rest;
  while (!name.empty() && is_path_separator(name.back())) name.pop_back();
  std::shared_ptr<const AppPathTable> table = current_table();
  const AppPath* found = nullptr;
  if (!name.empty()) {
    // The entries are sorted by name without regard to case, and no two names differ in case only.
    auto at = std::lower_bound(table->entries.begin(), table->entries.end(), name,
                               [](const AppPath& entry, const std::string& wanted) {
                                 return strcasecmp(entry.name.c_str(), wanted.c_str()) < 0;
                               });
    if (at == table->entries.end() || strcasecmp(at->name.c_str(), name.c_str()) != 0)
      return ERROR_FILE_NOT_FOUND;
    found = &*at;
  }
  *state = new AppPathKey{table, found};
  return ERROR_SUCCESS;
}

uint32_t query_info(void* state, uint32_t* subkeys, uint32_t* longest_name) {
  AppPathKey* key = static_cast<AppPathKey*>(state);
  bool root = key->entry == nullptr;
  if (subkeys) *subkeys = root ? static_cast<uint32_t>(key->table->entries.size()) : 0;
  if (longest_name) *longest_name = root ? key->table->longest : 0;
  return ERROR_SUCCESS;
}

uint32_t enum_key(void* state, uint32_t index, char* name, uint32_t* size) {
  AppPathKey* key = static_cast<AppPathKey*>(state);
  if (key->entry != nullptr || index >= key->table->entries.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& text = key->table->entries[index].name;
  if (name == nullptr || size == nullptr || *size < text.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(name, text.c_str(), text.size() + 1);
  *size = static_cast<uint32_t>(text.size());
  return ERROR_SUCCESS;
}

uint32_t query_value(void* state, const char* name, uint32_t* type, void* data, uint32_t* size) {
  AppPathKey* key = static_cast<AppPathKey*>(state);
  if (key->entry == nullptr || name[0] != '\0') return ERROR_FILE_NOT_FOUND;
  if (size == nullptr) return ERROR_INVALID_PARAMETER;
  const std::string& value = key->entry->value;
  uint32_t need = static_cast<uint32_t>(value.size() + 1);
  if (type) *type = REG_SZ;
  bool fits = data != nullptr && *size >= need;
  *size = need;
  if (!fits) return ERROR_MORE_DATA;
  std::memcpy(data, value.c_str(), need);
  return ERROR_SUCCESS;
}

void close_app_paths(void* state) {
  delete static_cast<AppPathKey*>(state);
}

}  // namespace

const RegistryProvider APP_PATHS_PROVIDER = {
    HKEY_LOCAL_MACHINE_ROOT,
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths",
    open_app_paths,
    query_info,
    enum_key,
    query_value,
    nullptr,
    nullptr,
    close_app_paths};
