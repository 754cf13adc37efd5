// Version information of a PE file: stat to refuse what is no regular file before it is opened
// (opening a device may act on it), one open, positioned reads of a window around what the
// headers point to (never past the size the status gave: a file that shrank meanwhile reads as
// a truncated image), close. The resource data that the size query read is kept for the read of
// the block that follows it for the same path, so that the pair opens the file once.
#include "platform/version_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/pe_resources.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/native_path.h"

namespace {

// The headers of a program (with its section table, which every address lookup reads) sit in its
// first kilobytes, kept in one window; the resource directory and data sit in one section, read
// through a second window that moves. Most programs thus cost one or two reads.
constexpr uint32_t WINDOW_SIZE = 8192;

struct Window {
  uint64_t start;
  uint32_t length;
  uint8_t bytes[WINDOW_SIZE];
};

struct WindowedFile {
  int fd;
  uint64_t file_size;  // as the status query found it: no read goes past it
  uint32_t error;      // the error of a failed read
  Window windows[2];   // the file's start, and wherever else the reader is
};

bool read_fully(int fd, uint64_t offset, uint32_t size, uint8_t* out, uint32_t* got,
                uint32_t* error) {
  uint32_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = error_from_errno(errno);
      return false;
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  *got = done;
  return true;
}

bool holds(const Window& w, uint64_t offset, uint32_t size) {
  return offset >= w.start && offset + size <= w.start + w.length;
}

// Fills the window from `start`, as far as the file goes; false when the read fails.
bool fill(WindowedFile* file, Window* w, uint64_t start) {
  w->start = start;
  w->length = 0;
  if (start >= file->file_size) return true;
  uint64_t left = file->file_size - start;
  uint32_t wanted = left < WINDOW_SIZE ? static_cast<uint32_t>(left) : WINDOW_SIZE;
  return read_fully(file->fd, start, wanted, w->bytes, &w->length, &file->error);
}

bool window_read(void* context, uint64_t offset, uint32_t size, void* out) {
  auto* file = static_cast<WindowedFile*>(context);
  if (size > WINDOW_SIZE) {
    uint32_t got = 0;
    return read_fully(file->fd, offset, size, static_cast<uint8_t*>(out), &got, &file->error) &&
           got == size;
  }
  Window* w = &file->windows[0];
  if (!holds(*w, offset, size)) {
    w = &file->windows[1];
    if (!holds(*w, offset, size)) {
      uint64_t start = offset - offset % 512;
      if (offset + size > start + WINDOW_SIZE) start = offset;
      if (!fill(file, w, start) || !holds(*w, offset, size)) return false;
    }
  }
  std::memcpy(out, w->bytes + (offset - w->start), size);
  return true;
}

// The resource data of the last size query, for the block read that follows it.
struct KeptResource {
  std::string path;
  std::vector<uint8_t> data;
};
thread_local KeptResource kept;

// Reads the version resource of `path` into `data`; false with the last error set.
bool read_version_resource(const char* path, std::vector<uint8_t>* data) {
  char native[NATIVE_PATH_SIZE];
  if (!native_path(path, native)) return false;
  struct stat status;
  if (stat(native, &status) != 0) {
    set_path_error(native, errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    set_last_error(S_ISDIR(status.st_mode) ? ERROR_ACCESS_DENIED : ERROR_BAD_EXE_FORMAT);
    return false;
  }
  int fd = open(native, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    set_path_error(native, errno);
    return false;
  }
  WindowedFile file;
  file.fd = fd;
  file.file_size = static_cast<uint64_t>(status.st_size);
  file.error = 0;
  file.windows[1].start = 0;
  file.windows[1].length = 0;
  ByteSource source = {window_read, &file, static_cast<uint64_t>(status.st_size)};
  uint64_t offset = 0;
  uint32_t size = 0;
  uint32_t code = fill(&file, &file.windows[0], 0)
                      ? locate_version_resource(&source, &offset, &size)
                      : file.error;
  if (code == ERROR_BAD_EXE_FORMAT && file.error) code = file.error;
  if (code == ERROR_SUCCESS) {
    data->resize(size);
    if (size > 0 && !window_read(&file, offset, size, data->data()))
      code = file.error ? file.error : ERROR_BAD_EXE_FORMAT;
  }
  close(fd);
  if (code != ERROR_SUCCESS) {
    set_last_error(code);
    return false;
  }
  return true;
}

}  // namespace

uint32_t file_version_info_size(const char* path) {
  kept.path.clear();
  if (!read_version_resource(path, &kept.data)) return 0;
  kept.path = path;
  return version_block_size(static_cast<uint32_t>(kept.data.size()));
}

bool file_version_info(const char* path, uint32_t size, void* data) {
  std::vector<uint8_t> fresh;
  const std::vector<uint8_t>* resource = &kept.data;
  if (kept.path != path) {
    if (!read_version_resource(path, &fresh)) return false;
    resource = &fresh;
  }
  kept.path.clear();
  uint32_t raw_size = static_cast<uint32_t>(resource->size());
  if (size < version_block_size(raw_size)) {
    set_last_error(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  fill_version_block(data, resource->data(), raw_size);
  return true;
}
