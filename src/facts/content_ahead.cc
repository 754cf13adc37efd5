#include "facts/content_ahead.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "facts/version_column.h"
#include "platform/file_content.h"

namespace {

// A file is read ahead whole into one buffer of a worker. Its pages are touched only as far as
// the files read into it reach.
constexpr size_t JOB_BUFFER_BYTES = CONTENT_AHEAD_MAX_BYTES;
constexpr unsigned JOB_BUFFERS = 4;

// The workers' read buffers, lent to one job at a time.
struct JobBuffers {
  std::mutex mutex;
  uint8_t* free[JOB_BUFFERS] = {};
  uint8_t* all[JOB_BUFFERS] = {};
  unsigned made = 0;
  unsigned free_count = 0;
};
JobBuffers g_job_buffers;
bool g_started = false;

uint8_t* borrow_buffer() {
  std::lock_guard<std::mutex> lock(g_job_buffers.mutex);
  JobBuffers& b = g_job_buffers;
  if (b.free_count > 0) return b.free[--b.free_count];
  if (b.made == JOB_BUFFERS) return nullptr;
  auto* buffer = static_cast<uint8_t*>(std::malloc(JOB_BUFFER_BYTES));
  if (buffer != nullptr) b.all[b.made++] = buffer;
  return buffer;
}

void give_back_buffer(uint8_t* buffer) {
  std::lock_guard<std::mutex> lock(g_job_buffers.mutex);
  g_job_buffers.free[g_job_buffers.free_count++] = buffer;
}

// Under /T:= the job puts back the access time its read moved (the only time a read moves: the
// row puts back the others as it always did); the status change time that this moves is then
// the one the row sees. False when the file changed meanwhile or the time could not be put
// back: the row reads the file itself.
bool restore_times(const ExaminationHandle* handle, const FileFacts& before, ContentStamp* stamp) {
  if (!set_file_time(handle, nullptr, &before.access_time, nullptr)) return false;
  ContentStamp after;
  if (!content_stamp_of_handle(handle, &after)) return false;
  if (after.device != stamp->device || after.index != stamp->index || after.size != stamp->size ||
      after.write_seconds != stamp->write_seconds ||
      after.write_nanoseconds != stamp->write_nanoseconds)
    return false;
  *stamp = after;
  return true;
}

// Reads the digests of the file into `ahead` and takes its stamp from the open file; false when
// the row has to read it itself.
bool read_digests(const char* path, ContentAhead* ahead) {
  bool keep_times = g_settings.keep_access_time;
  // The examination's own open, which refuses folders and special files without opening them;
  // the stamp then tells that a regular file was opened.
  ExaminationHandle handle;
  if (!open_examination_handle(path, keep_times ? EXAMINE_READ_WRITE : EXAMINE_READ, 0, &handle))
    return false;
  if (!content_stamp_of_handle(&handle, &ahead->stamp)) {
    close_examination_handle(&handle);
    return false;
  }
  FileFacts before;
  bool small = ahead->stamp.size < JOB_BUFFER_BYTES;
  if (small && keep_times) small = file_information_by_handle(&handle, &before);
  uint8_t* buffer = small ? borrow_buffer() : nullptr;
  bool read = false;
  if (buffer != nullptr) {
    ChecksumResults results = {&ahead->crc32, {}};
    for (int kind = 1; kind < CHECKSUM_KINDS; ++kind)
      results.digests[kind - 1] = ahead->digests[kind - 1];
    read = compute_small_checksums(&handle, ahead->stamp.size, buffer, JOB_BUFFER_BYTES, &results,
                                   &ahead->computed);
    give_back_buffer(buffer);
    if (read && keep_times) read = restore_times(&handle, before, &ahead->stamp);
  }
  close_examination_handle(&handle);
  return read;
}

void* run_job(void*, const char* path, size_t* bytes) {
  return read_content_ahead(path, bytes);
}

void release_job_result(void*, void* result) {
  release_content_ahead(static_cast<ContentAhead*>(result));
}

const ContentJob JOB = {run_job, release_job_result, nullptr};

}  // namespace

ContentAhead* read_content_ahead(const char* path, size_t* bytes) {
  auto* ahead = static_cast<ContentAhead*>(std::calloc(1, sizeof(ContentAhead)));
  if (ahead == nullptr) return nullptr;
  *bytes = sizeof(ContentAhead);
  if (any_checksum_wanted()) ahead->has_digests = read_digests(path, ahead);
  bool versions = g_settings.version_types != nullptr;
  if (!ahead->has_digests && !versions) {
    std::free(ahead);
    return nullptr;
  }
  // Without digests the stamp comes from the path, taken before the version is read.
  if (!ahead->has_digests && !content_stamp_of_path(path, &ahead->stamp)) {
    std::free(ahead);
    return nullptr;
  }
  if (versions) {
    ahead->has_version = read_version_information(path, &ahead->version, std::malloc);
    if (ahead->has_version) *bytes += ahead->version.size;
  }
  if (!ahead->has_digests && !ahead->has_version) {
    std::free(ahead);
    return nullptr;
  }
  return ahead;
}

void start_content_ahead() {
  if (g_started || (!any_checksum_wanted() && !g_settings.version_types)) return;
  g_started = set_content_job(&JOB);
}

void stop_content_ahead() {
  if (!g_started) return;
  set_content_job(nullptr);
  g_started = false;
  std::lock_guard<std::mutex> lock(g_job_buffers.mutex);
  for (unsigned i = 0; i < g_job_buffers.made; ++i) std::free(g_job_buffers.all[i]);
  g_job_buffers.made = 0;
  g_job_buffers.free_count = 0;
}

ContentAhead* take_content_ahead(FindSearch* search) {
  if (!g_started || search == nullptr) return nullptr;
  return static_cast<ContentAhead*>(take_content_result(search));
}

void release_content_ahead(ContentAhead* ahead) {
  if (ahead == nullptr) return;
  std::free(ahead->version.block);
  std::free(ahead);
}

bool content_ahead_current(const ContentAhead* ahead, const char* path,
                           const ExaminationHandle* handle) {
  ContentStamp now;
  bool known = examination_handle_valid(handle) ? content_stamp_of_handle(handle, &now)
                                                : content_stamp_of_path(path, &now);
  return known && same_content_stamp(now, ahead->stamp);
}
