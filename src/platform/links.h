// Where a link finally leads: the identity of the file or folder behind a path.
#pragma once
#include <cstdint>

// The identity of a file or folder on its volume, the same for every path and link that leads
// to it (the volume serial number and the file index of the by-handle file information).
struct FileIdentity {
  uint64_t volume;
  uint64_t file_id;
};

inline bool same_identity(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.file_id == b.file_id;
}

// Fills `out` with the identity of what `path` finally names, following every link on the way
// (a junction or symbolic link gives its target's identity). Returns false with the last error
// set when the path or a link on it cannot be resolved (ERROR_FILE_NOT_FOUND for a dangling
// link, ERROR_CANT_RESOLVE_FILENAME for a circle of links, ERROR_ACCESS_DENIED, ...).
bool final_target_identity(const char* path, FileIdentity* out);
