// Named shared memory as POSIX shared-memory objects ("/" + the name), copied out with pread.
#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/posix/errno_map.h"

namespace {

// A block larger than this is read only up to it: an alias block is a few kilobytes, and an
// object of unbounded size must not exhaust the reader's memory.
constexpr size_t MAX_SHARED_BYTES = 64u << 20;
// POSIX names are at most NAME_MAX (255) characters after the leading "/".
constexpr size_t MAX_NAME_LENGTH = 255;

// Reads the object from its start until its end or the bound. A writer that shrinks the
// object meanwhile only shortens the copy; one that grows it is read up to the bound.
bool copy_object(int fd, SharedView* view) {
  struct stat status;
  if (fstat(fd, &status) != 0) {
    set_last_error(error_from_errno(errno));
    return false;
  }
  size_t capacity = status.st_size > 0 ? static_cast<size_t>(status.st_size) : 0;
  if (capacity > MAX_SHARED_BYTES) capacity = MAX_SHARED_BYTES;
  if (capacity == 0) capacity = 4096;
  uint8_t* data = static_cast<uint8_t*>(std::malloc(capacity));
  size_t used = 0;
  while (data != nullptr) {
    if (used == capacity) {
      if (capacity == MAX_SHARED_BYTES) break;
      size_t grown = capacity * 2 < MAX_SHARED_BYTES ? capacity * 2 : MAX_SHARED_BYTES;
      uint8_t* block = static_cast<uint8_t*>(std::realloc(data, grown));
      if (block == nullptr) break;  // what was read so far is kept
      data = block;
      capacity = grown;
    }
    ssize_t got = pread(fd, data + used, capacity - used, static_cast<off_t>(used));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::free(data);
      set_last_error(error_from_errno(errno));
      return false;
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  if (data == nullptr) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  if (used == 0) {
    std::free(data);
    data = nullptr;
  }
  view->data = data;
  view->size = used;
  return true;
}

}  // namespace

bool open_shared_view(const char* name, SharedView* view) {
  *view = SharedView{nullptr, 0};
  size_t length = name ? std::strlen(name) : 0;
  if (length == 0 || length > MAX_NAME_LENGTH || std::strchr(name, '/') != nullptr) {
    set_last_error(ERROR_INVALID_NAME);
    return false;
  }
  char object[MAX_NAME_LENGTH + 2];
  object[0] = '/';
  std::memcpy(object + 1, name, length + 1);
  int fd = shm_open(object, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    set_last_error(errno == ENOENT ? ERROR_FILE_NOT_FOUND : error_from_errno(errno));
    return false;
  }
  bool done = copy_object(fd, view);
  close(fd);
  return done;
}

void close_shared_view(SharedView* view) {
  std::free(const_cast<uint8_t*>(view->data));
  *view = SharedView{nullptr, 0};
}
