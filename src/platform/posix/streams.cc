// The named streams of a file are its extended attributes: the stream query lists the unnamed
// data stream and one ":<attribute>:$DATA" record per attribute with the size of its value.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/errors.h"
#include "platform/examination.h"
#include "platform/posix/examination_fd.h"

namespace {

constexpr char UNNAMED_STREAM[] = "::$DATA";
constexpr char STREAM_SUFFIX[] = ":$DATA";

// The attribute calls through the handle: the descriptor itself, or for an O_PATH handle its
// name in /proc, which leads to the file.
struct AttributeSource {
  int fd;
  bool by_name;
  char proc[64];
};

AttributeSource source_of(const ExaminationHandle* handle) {
  AttributeSource source = {examination_fd(handle), examination_fd_is_path_only(handle), {0}};
  if (source.by_name) examination_fd_path(source.fd, source.proc, sizeof source.proc);
  return source;
}

ssize_t list_names(const AttributeSource& source, char* list, size_t size) {
  return source.by_name ? listxattr(source.proc, list, size) : flistxattr(source.fd, list, size);
}

ssize_t value_size(const AttributeSource& source, const char* name) {
  return source.by_name ? getxattr(source.proc, name, nullptr, 0)
                        : fgetxattr(source.fd, name, nullptr, 0);
}

int32_t status_of(int err) {
  if (err == EBADF) return STATUS_INVALID_HANDLE;
  if (err == EACCES || err == EPERM) return STATUS_ACCESS_DENIED;
  return STATUS_UNSUCCESSFUL;
}

// The attribute names, NUL-separated, in a block of `*length` bytes (nullptr and 0 when the file
// system keeps none). False with `*status` set on failure.
bool read_names(const AttributeSource& source, std::unique_ptr<char[]>* names, size_t* length,
                int32_t* status) {
  for (;;) {
    ssize_t needed = list_names(source, nullptr, 0);
    if (needed < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) needed = 0;
    if (needed < 0) {
      *status = status_of(errno);
      return false;
    }
    *length = 0;
    if (needed == 0) return true;
    names->reset(new (std::nothrow) char[static_cast<size_t>(needed)]);
    if (!*names) {
      *status = STATUS_UNSUCCESSFUL;
      return false;
    }
    ssize_t got = list_names(source, names->get(), static_cast<size_t>(needed));
    if (got >= 0) {
      *length = static_cast<size_t>(got);
      return true;
    }
    if (errno != ERANGE) {  // ERANGE: an attribute was added meanwhile
      *status = status_of(errno);
      return false;
    }
  }
}

uint32_t record_size(size_t name_length) {
  size_t size = STREAM_INFORMATION_HEADER + name_length + 1;
  return static_cast<uint32_t>((size + 7) & ~static_cast<size_t>(7));
}

// Lays the records out in the caller's buffer, counting the room they need in `*needed`.
class RecordWriter {
 public:
  RecordWriter(void* buffer, uint32_t size) : base_(static_cast<char*>(buffer)), size_(size) {}

  void add(const char* prefix, const char* name, const char* suffix, uint64_t stream_size) {
    size_t length = std::strlen(prefix) + std::strlen(name) + std::strlen(suffix);
    uint32_t room = record_size(length);
    if (needed_ + room <= size_) {
      if (last_ != nullptr) last_->next_entry_offset = needed_ - last_offset_;
      last_ = reinterpret_cast<StreamInformation*>(base_ + needed_);
      last_offset_ = needed_;
      last_->next_entry_offset = 0;
      last_->name_length = static_cast<uint32_t>(length);
      last_->stream_size = stream_size;
      last_->allocation_size = stream_size;
      stpcpy(stpcpy(stpcpy(last_->name, prefix), name), suffix);
    }
    needed_ += room;
  }
  bool fits() const { return needed_ <= size_; }

 private:
  char* base_;
  uint32_t size_;
  uint32_t needed_ = 0;
  uint32_t last_offset_ = 0;
  StreamInformation* last_ = nullptr;
};

}  // namespace

int32_t query_stream_information(const ExaminationHandle* handle, void* buffer, uint32_t size) {
  if (!examination_handle_valid(handle)) return STATUS_INVALID_HANDLE;
  AttributeSource source = source_of(handle);
  struct stat st;
  if (fstat(source.fd, &st) != 0) return status_of(errno);
  std::unique_ptr<char[]> names;
  size_t length = 0;
  int32_t status = STATUS_SUCCESS;
  if (!read_names(source, &names, &length, &status)) return status;
  RecordWriter records(buffer, size);
  records.add("", UNNAMED_STREAM, "", S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0);
  for (size_t at = 0; at < length; at += std::strlen(names.get() + at) + 1) {
    const char* name = names.get() + at;
    ssize_t value = value_size(source, name);
    if (value < 0) continue;  // removed since the list was read, or not readable
    records.add(":", name, STREAM_SUFFIX, static_cast<uint64_t>(value));
  }
  return records.fits() ? STATUS_SUCCESS : STATUS_INFO_LENGTH_MISMATCH;
}
