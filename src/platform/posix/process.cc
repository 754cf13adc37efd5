// The process: the command line rebuilt from argv, the environment in Windows shape, file
// streams on Windows-shaped paths, and the ways the process ends.
#include "platform/process.h"

#include <sched.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/native_path.h"
#include "platform/posix/signal_ending.h"
#include "platform/threads.h"

extern char** environ;

namespace {

std::string rebuilt_command_line;

// An element with a blank or tab and no double quote of its own is quoted; an element with
// double quotes stands as its writer quoted it; an empty element is kept as "".
void append_argument(std::string* line, const char* argument) {
  bool has_blank = strpbrk(argument, " \t") != nullptr;
  bool has_quote = strchr(argument, '"') != nullptr;
  // A format "/(...)" and a range or list "/[...]" group their own blanks when the line is cut
  // into tokens, and report an unclosed group; quoting them would hide both.
  bool groups_itself = argument[0] == '/' && (argument[1] == '(' || argument[1] == '[');
  bool quote = argument[0] == '\0' || (has_blank && !has_quote && !groups_itself);
  if (!line->empty()) line->push_back(' ');
  if (quote) line->push_back('"');
  line->append(argument);
  if (quote) line->push_back('"');
}

// The value of `name` in the environment, the name compared without regard to case as
// Windows does when no variable has exactly that name.
const char* raw_environment_value(const char* name) {
  const char* value = getenv(name);
  if (value != nullptr) return value;
  size_t length = strlen(name);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (strncasecmp(*entry, name, length) == 0 && (*entry)[length] == '=') {
      return *entry + length + 1;
    }
  }
  return nullptr;
}

void append_windows_folder(std::string* out, const char* folder, size_t length) {
  char native[NATIVE_PATH_SIZE];
  if (length == 0) {
    native[0] = '.';  // an empty entry of a POSIX PATH is the working directory
    length = 1;
  } else {
    if (length >= sizeof native) length = sizeof native - 1;
    memcpy(native, folder, length);
  }
  native[length] = '\0';
  char shaped[NATIVE_PATH_SIZE + 2];
  size_t shaped_length = windows_path(native, shaped, sizeof shaped);
  out->append(shaped, shaped_length < sizeof shaped ? shaped_length : sizeof shaped - 1);
}

// PATH as ";"-separated Windows-shaped folders.
const char* windows_search_path(const char* value, std::string* store) {
  store->clear();
  const char* start = value;
  for (;;) {
    const char* end = strchr(start, ':');
    size_t length = end != nullptr ? static_cast<size_t>(end - start) : strlen(start);
    if (start != value) store->push_back(';');
    append_windows_folder(store, start, length);
    if (end == nullptr) break;
    start = end + 1;
  }
  return store->c_str();
}

const char* windows_folder(const char* value, std::string* store) {
  store->clear();
  append_windows_folder(store, value, strlen(value));
  return store->c_str();
}

// A variable that Windows always has, made from its Linux counterpart when it is not set.
struct DerivedVariable {
  const char* name;
  const char* sources[2];  // tried in order
  const char* fallback;    // used when no source is set, or nullptr
  bool is_folder;          // the value is a native folder to be shown Windows-shaped
};

const DerivedVariable DERIVED_VARIABLES[] = {
    {"USERPROFILE", {"HOME", nullptr}, nullptr, true},
    {"TEMP", {"TMPDIR", nullptr}, "/tmp", true},
    {"TMP", {"TMPDIR", nullptr}, "/tmp", true},
    {"USERNAME", {"USER", "LOGNAME"}, nullptr, false},
};
constexpr size_t DERIVED_COUNT = sizeof DERIVED_VARIABLES / sizeof DERIVED_VARIABLES[0];

const char* derived_value(const char* name) {
  static std::string stores[DERIVED_COUNT];
  for (size_t i = 0; i < DERIVED_COUNT; ++i) {
    const DerivedVariable& variable = DERIVED_VARIABLES[i];
    if (strcasecmp(name, variable.name) != 0) continue;
    const char* value = nullptr;
    for (const char* source : variable.sources) {
      if (source != nullptr && value == nullptr) value = getenv(source);
    }
    if (value == nullptr) value = variable.fallback;
    if (value == nullptr || !variable.is_folder) return value;
    return windows_folder(value, &stores[i]);
  }
  return nullptr;
}

bool open_check(const char* native, const char* mode) {
  FILE* probe = fopen(native, mode);
  if (probe == nullptr) {
    set_path_error(native, errno);
    return false;
  }
  fclose(probe);
  return true;
}

}  // namespace

void set_process_arguments(int argc, char** argv) {
  rebuilt_command_line.clear();
  for (int i = 0; i < argc; ++i) {
    if (i == 0) {
      // The program's own name is shown Windows-shaped, so that its slashes are not read as
      // options when the command line is cut into tokens.
      std::string name = argv[0];
      for (char& c : name)
        if (c == '/') c = '\\';
      append_argument(&rebuilt_command_line, name.c_str());
    } else {
      append_argument(&rebuilt_command_line, argv[i]);
    }
  }
}

const char* command_line() {
  return rebuilt_command_line.c_str();
}

const char* environment_value(const char* name) {
  if (name == nullptr) return nullptr;
  const char* value = raw_environment_value(name);
  if (value != nullptr && strcasecmp(name, "PATH") == 0) {
    static std::string path_store;
    return windows_search_path(value, &path_store);
  }
  if (value != nullptr) return value;
  return derived_value(name);
}

FILE* open_file_stream(const char* path, const char* mode) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(path, native)) return nullptr;
  FILE* stream = fopen(native, mode);
  if (stream == nullptr) {
    set_path_error(native, errno);
    return nullptr;
  }
  // A folder opens for reading here but is no file to read: refuse it as Windows does.
  struct stat status;
  if (fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
    fclose(stream);
    set_last_error(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return stream;
}

bool flush_standard_output() {
  errno = 0;
  bool failed = fflush(stdout) != 0;
  int err = errno;
  if (!failed && !ferror(stdout)) return true;
  set_last_error(error_from_errno(err != 0 ? err : EIO));
  return false;
}

bool reopen_stdout(const char* path, const char* mode) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(path, native)) return false;
  // A failed freopen would leave no standard output at all: try the file first.
  if (!open_check(native, mode)) return false;
  fflush(stdout);
  if (freopen(native, mode, stdout) == nullptr) {
    set_path_error(native, errno);
    return false;
  }
  return true;
}

static void (*exit_interceptor)(int status) = nullptr;

void set_exit_interceptor(void (*interceptor)(int status)) {
  exit_interceptor = interceptor;
}

void abnormal_termination() {
  if (exit_interceptor) exit_interceptor(3);
  static const char MESSAGE[] = "abnormal program termination\n";
  ssize_t ignored = write(STDERR_FILENO, MESSAGE, sizeof MESSAGE - 1);
  (void)ignored;
  if (int signal_number = ending_signal()) end_by_signal(signal_number);
  _exit(3);
}

void exit_process(int status) {
  if (exit_interceptor) exit_interceptor(status);
  // Flushing and the exit handlers must not wait for a duty cycle's next resume.
  end_main_thread_holds();
  fflush(nullptr);
  if (int signal_number = ending_signal()) end_by_signal(signal_number);
  // exit() keeps only the low 8 bits: 256 files would read as success. Saturate instead.
  exit(status >= 0 && status <= 255 ? status : 255);
}

uint32_t process_id() {
  return static_cast<uint32_t>(getpid());
}

// The affinity mask, not the machine's count: a process pinned to two processors has two.
unsigned available_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}
