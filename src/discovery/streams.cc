// The stream rows of /:, one per named stream of a file, read through the stream query.
#include <cstring>

#include "cmdline/settings.h"
#include "control/memory.h"
#include "discovery/examination.h"
#include "output/listing_rows.h"
#include "output/stream_rows.h"

namespace {

constexpr uint32_t STREAM_BUFFER_STEP = 16384;

// Queries the streams into a counted buffer that grows until they fit; returns the status and
// leaves the buffer in `*buffer`.
int32_t query_streams(const ExaminationHandle* handle, char** buffer) {
  uint32_t size = STREAM_BUFFER_STEP;
  *buffer = static_cast<char*>(counted_alloc_zeroed(size));
  int32_t status = query_stream_information(handle, *buffer, size);
  while (status == STATUS_INFO_LENGTH_MISMATCH) {
    counted_free(*buffer);
    size += STREAM_BUFFER_STEP;
    *buffer = static_cast<char*>(counted_alloc_zeroed(size));
    status = query_stream_information(handle, *buffer, size);
  }
  return status;
}

// Emits a row for every record but the unnamed data stream; returns how many.
uint32_t emit_named_streams(const char* records, ListingRow* snapshot, const FindData* entry,
                            const char* full_path, const char* display_path, const char* name) {
  uint32_t emitted = 0;
  for (const char* at = records;;) {
    const StreamInformation* record = reinterpret_cast<const StreamInformation*>(at);
    if (record->name_length > 0 && std::strncmp(record->name, "::", 2) != 0) {
      emit_stream_row(snapshot, entry, full_path, display_path, name, record->name,
                      record->name_length, record->stream_size);
      ++emitted;
    }
    if (record->next_entry_offset == 0) return emitted;
    at += record->next_entry_offset;
  }
}

}  // namespace

void read_streams(const ExaminationHandle* handle, const FileTimes* times, const FindData* entry,
                  const char* full_path, const char* display_path, const char* name) {
  ListingRow* snapshot = take_row_snapshot();
  char* buffer = nullptr;
  uint32_t emitted = 0;
  if (query_streams(handle, &buffer) >= 0) {
    emitted = emit_named_streams(buffer, snapshot, entry, full_path, display_path, name);
    // Only a handle opened for writing (/T:=) can put the times back; failures say nothing.
    set_file_time(handle, &times->creation_time, nullptr, nullptr);
    set_file_time(handle, nullptr, &times->access_time, nullptr);
    set_file_time(handle, nullptr, nullptr, &times->write_time);
  }
  // A failed query has no second way here: this platform has no backup interface to read the
  // streams from, so the file shows no stream rows.
  counted_free(buffer);
  if (snapshot && g_settings.group_streams && !output_suppressed() && emitted > 0) {
    keep_row_snapshot(snapshot);
  } else {
    release_row_snapshot(snapshot);
  }
}
