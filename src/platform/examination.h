// Files opened for examination: the by-handle facts, file times, allocation, owner, allocation
// map, named streams and reparse data that the columns read beyond the directory search, shaped
// like the Windows calls the listing expects.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/limits.h"

// An open file. The listing only passes it around; what stands behind it belongs to the
// platform. A zero-filled handle is no handle.
struct ExaminationHandle {
  uintptr_t native;
  uint32_t access;
};

inline bool examination_handle_valid(const ExaminationHandle* handle) {
  return handle && handle->native != 0;
}

// What the handle may do: read the content and set the times, read the content, or only read
// the file's facts.
enum ExaminationAccess : uint32_t {
  EXAMINE_ATTRIBUTES = 0,
  EXAMINE_READ = 1,
  EXAMINE_READ_WRITE = 2,
};

// Open flags. EXAMINE_REPARSE_POINT opens a folder too, and a final link itself instead of what
// it points to (backup semantics and the open-reparse-point flag together).
constexpr uint32_t EXAMINE_FOLLOW = 0;
constexpr uint32_t EXAMINE_REPARSE_POINT = 1;

// Opens `path` (an existing entry; others may read, write and delete it meanwhile) with
// `access`. Without EXAMINE_REPARSE_POINT a folder cannot be opened (ERROR_ACCESS_DENIED).
// Fills `out` and returns true, or returns false with `out` zeroed and the last error set.
bool open_examination_handle(const char* path, ExaminationAccess access, uint32_t flags,
                             ExaminationHandle* out);
// Closes the handle and zeroes it. False with the last error set when the close failed (the
// handle is gone all the same) or there was no handle (ERROR_INVALID_HANDLE).
bool close_examination_handle(ExaminationHandle* handle);
// The handle's value for traces: a small number, or 0xFFFFFFFF for no handle.
uint32_t examination_handle_value(const ExaminationHandle* handle);

// The by-handle information of a file.
struct FileFacts {
  uint32_t attributes;
  uint64_t creation_time;  // FILETIMEs
  uint64_t access_time;
  uint64_t write_time;
  uint32_t volume_serial;
  uint64_t size;
  uint32_t links;
  uint32_t index_high;  // the file index: unique on its volume while the file exists
  uint32_t index_low;
};
// Fills `out` for the open file; false with the last error set.
bool file_information_by_handle(const ExaminationHandle* handle, FileFacts* out);

// Sets the times that are not null (FILETIMEs). Needs a handle opened with EXAMINE_READ_WRITE
// (ERROR_ACCESS_DENIED otherwise). A creation time is accepted and has no effect: this platform
// cannot change it.
bool set_file_time(const ExaminationHandle* handle, const uint64_t* creation,
                   const uint64_t* access, const uint64_t* write);

// The bytes the file system allocated for the open file; false with the last error set.
bool allocated_file_size(const ExaminationHandle* handle, uint64_t* out);
// The bytes the file of `path` occupies on its volume (compressed or not); false with the last
// error set.
bool compressed_file_size(const char* path, uint64_t* out);

// The account that owns the file of `path`; false with the last error set.
bool file_owner(const char* path, uint32_t* owner);
// The name and domain of the account `owner`. `account_size` and `domain_size` hold the room of
// the buffers (which may be null with a room of 0); when either is too small both receive the
// room needed (terminator included) and the call fails with ERROR_INSUFFICIENT_BUFFER. On success
// they receive the lengths written (without the terminator). An owner without an account fails
// with ERROR_NONE_MAPPED.
bool lookup_account(uint32_t owner, char* account, uint32_t* account_size, char* domain,
                    uint32_t* domain_size);

// One run of clusters of a file's allocation map: virtual clusters [starting_vcn, next_vcn) lie
// at the logical cluster `lcn` of the volume (-1 for a hole that has no clusters).
struct RetrievalExtent {
  uint64_t starting_vcn;
  uint64_t next_vcn;
  int64_t lcn;
};
// Fills `out` with the run that holds the virtual cluster `starting_vcn` (or the first one after
// it). Returns true when it is the last run; false with ERROR_MORE_DATA when `out` is filled and
// more runs follow, ERROR_HANDLE_EOF when no cluster lies at or after `starting_vcn` (data kept
// inside the file record has no clusters), or another error.
bool retrieval_pointers(const ExaminationHandle* handle, uint64_t starting_vcn,
                        RetrievalExtent* out);

// The stream query's records, one after another in the caller's buffer, each aligned to 8 bytes.
// The name is `name_length` bytes (":name:$DATA", the unnamed data stream "::$DATA"), followed by
// a terminator that the length leaves out.
struct StreamInformation {
  uint32_t next_entry_offset;  // from this record to the next; 0 for the last one
  uint32_t name_length;        // bytes
  uint64_t stream_size;
  uint64_t allocation_size;
  char name[8];  // the name runs on past the record's nominal end
};
constexpr size_t STREAM_INFORMATION_HEADER = 24;
constexpr int32_t STATUS_SUCCESS = 0;
constexpr int32_t STATUS_INFO_LENGTH_MISMATCH = static_cast<int32_t>(0xC0000004u);
constexpr int32_t STATUS_INVALID_HANDLE = static_cast<int32_t>(0xC0000008u);
constexpr int32_t STATUS_ACCESS_DENIED = static_cast<int32_t>(0xC0000022u);
constexpr int32_t STATUS_UNSUCCESSFUL = static_cast<int32_t>(0xC0000001u);
// Fills `buffer` of `size` bytes with the streams of the open file. Returns STATUS_SUCCESS,
// STATUS_INFO_LENGTH_MISMATCH when they do not fit, or another negative status on failure.
int32_t query_stream_information(const ExaminationHandle* handle, void* buffer, uint32_t size);

// The reparse data of a link, as a mount point: the substitute name is "\??\" followed by the
// absolute target ("\??\C:\target"), the print name the target alone.
constexpr uint32_t IO_REPARSE_TAG_MOUNT_POINT = 0xA0000003u;
struct ReparsePoint {
  uint32_t tag;
  char substitute_name[MAX_PATH_CHARS + 5];
  char print_name[MAX_PATH_CHARS + 1];
};
// Reads the reparse data of the handle, opened with EXAMINE_REPARSE_POINT from `path` (which a
// relative target is resolved against, lexically). False with the last error set:
// ERROR_NOT_A_REPARSE_POINT for anything but a link, ERROR_FILENAME_EXCED_RANGE for a target
// that does not fit.
bool read_reparse_point(const ExaminationHandle* handle, const char* path, ReparsePoint* out);
