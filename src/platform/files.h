// The directory search and file attributes, shaped like the Windows calls the listing expects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/limits.h"

constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_DEVICE = 0x40;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr uint32_t FILE_ATTRIBUTE_SPARSE_FILE = 0x200;
constexpr uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr uint32_t FILE_ATTRIBUTE_COMPRESSED = 0x800;
constexpr uint32_t FILE_ATTRIBUTE_OFFLINE = 0x1000;
constexpr uint32_t FILE_ATTRIBUTE_NOT_CONTENT_INDEXED = 0x2000;
constexpr uint32_t FILE_ATTRIBUTE_ENCRYPTED = 0x4000;
constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// One directory entry as the search returns it. Times are FILETIMEs (100-ns units since
// 1601-01-01 UTC). Folders and symbolic links report the size 0.
struct FindData {
  uint32_t attributes;
  uint64_t creation_time;
  uint64_t access_time;
  uint64_t write_time;
  uint64_t size;
  char name[MAX_NAME_CHARS + 1];
  char short_name[14];  // always empty on this platform: it has no 8.3 names
};

// Copies the text in `from` (a buffer of `size` bytes) with its terminator, cut to size - 1.
inline void copy_name_text(char* to, const char* from, size_t size) {
  if (from[0] == '\0') {  // the short name, which this platform never has
    to[0] = '\0';
    return;
  }
  const void* end = std::memchr(from, '\0', size - 1);
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - from) : size - 1;
  std::memcpy(to, from, length);
  to[length] = '\0';
}

// Copies an entry's facts and names, leaving the unused end of `to`'s name as it was: most names
// are short, and whole copies of the name buffer dominate the cost of handing entries on.
inline void copy_find_data(FindData* to, const FindData& from) {
  to->attributes = from.attributes;
  to->creation_time = from.creation_time;
  to->access_time = from.access_time;
  to->write_time = from.write_time;
  to->size = from.size;
  copy_name_text(to->name, from.name, sizeof from.name);
  copy_name_text(to->short_name, from.short_name, sizeof from.short_name);
}

// What a search must fill. FIND_FULL fills every field with one status query per entry;
// FIND_NAMES_ONLY promises only the name and the directory, reparse-point, system, device and
// hidden bits (taken from the directory entry type and the name where the type is known, so
// that no entry but a link, whose target is asked whether it is a folder, needs a query); its
// times and size are 0.
enum FindDetail { FIND_FULL = 0, FIND_NAMES_ONLY = 1 };

struct FindSearch;

// Starts a search for `pattern` (a folder and a last component with "*" and "?", matched with
// the Windows rules). Fills `out` with the first entry and returns the search, or returns
// nullptr with the last error set (ERROR_FILE_NOT_FOUND when nothing matched,
// ERROR_PATH_NOT_FOUND when the folder is missing, ERROR_ACCESS_DENIED, ...).
FindSearch* find_first(const char* pattern, FindData* out, FindDetail detail = FIND_FULL);
// Fills `out` with the next entry; false at the end (ERROR_NO_MORE_FILES) or on failure.
bool find_next(FindSearch* search, FindData* out);
void find_close(FindSearch* search);

// Announces searches that the caller is about to make, so that their folders can be read ahead
// while it works on something else: a batch holds patterns in the order they will be searched,
// and a batch begun later is searched before the rest of an earlier one (a walk announces the
// subfolders of each folder it enters). A FIND_FULL search of an announced pattern returns what
// a search at the moment of the read ahead returned; a FIND_NAMES_ONLY search of the pattern
// of the announced search just closed returns that search's entries again. The end of a batch
// drops whatever of it was not searched. Announcing is only a hint: a pattern that is never
// searched costs one read of its folder, and a platform may ignore announcements altogether.
// A batch begun with FIND_NAMES_ONLY reads only what a names-only search fills: a FIND_FULL
// search of its patterns reads its folder itself.
struct FindAnnouncement;
FindAnnouncement* find_announce_begin(FindDetail detail = FIND_FULL);
void find_announce(FindAnnouncement* batch, const char* pattern);
void find_announce_end(FindAnnouncement* batch);

// The attributes of a path (a symbolic link to a folder is DIRECTORY + REPARSE_POINT), or
// INVALID_FILE_ATTRIBUTES with the last error set.
uint32_t file_attributes(const char* path);
