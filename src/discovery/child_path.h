// The search path with which a walk lists one of its subfolders: the same pattern in the
// subfolder's own folder.
#pragma once
#include <cstddef>

// The pattern of a parent walk that its subfolders repeat. Exactly one form applies, in this
// order: a regular pattern ("::" form), a colour filter (":C" form), else name and extension.
struct ChildPattern {
  const char* regular;       // the regular pattern, or nullptr
  const char* color_filter;  // the colour filter text, or nullptr
  const char* name;          // the name part of the parent's search path ("*", "*.txt" ...)
  const char* extension;     // its extension part with the dot, or ""
};

// Writes the local search path of the subfolder `subfolder` of the folder `drive` + `folder`
// into `out` (room for `size` bytes, always terminated when size > 0): drive, folder, subfolder
// and "\" (unless the text already ends in a separator), then "::" and the regular pattern, or
// ":C", a "." (unless the filter text begins with one) and the colour filter, or the name
// followed by the extension. Returns the length of the whole path; a result >= size was cut.
size_t build_child_search_path(char* out, size_t size, const char* drive, const char* folder,
                               const char* subfolder, const ChildPattern& pattern);

// The same for an FTP walk: drive, folder, subfolder, the FTP path character and the name part
// of the parent (without its extension), so that the child lists every name matching it.
size_t build_ftp_child_search_path(char* out, size_t size, const char* drive, const char* folder,
                                   const char* subfolder, char path_char, const char* name);
