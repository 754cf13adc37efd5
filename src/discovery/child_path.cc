/*
 * Builds the search path for one subfolder of a walk, in a local and an FTP form. Both set up a
 * PathWriter on the caller's buffer, append the parts in order through it and end with finish,
 * which terminates the text and returns the full length, so a caller can detect a cut path by
 * comparing the result with the size.
 */
#include "discovery/child_path.h"

#include <cstring>

namespace {

// Appends texts to a bounded buffer, counting the whole length even where it no longer fits.
struct PathWriter {
  char* out;
  size_t size;
  size_t length;
};

void append(PathWriter* w, const char* text) {
  for (; *text; ++text, ++w->length)
    if (w->length + 1 < w->size) w->out[w->length] = *text;
}

void append_char(PathWriter* w, char c) {
  const char text[2] = {c, '\0'};
  append(w, text);
}

size_t finish(PathWriter* w) {
  if (w->size) w->out[w->length < w->size ? w->length : w->size - 1] = '\0';
  return w->length;
}

// Drive, folder and subfolder: the child folder, without a separator of its own.
void append_child_folder(PathWriter* w, const char* drive, const char* folder,
                         const char* subfolder) {
  append(w, drive);
  append(w, folder);
  append(w, subfolder);
}

bool ends_in_separator(const char* folder, const char* subfolder) {
  // An empty subfolder leaves the decision to the folder. With both empty the answer is false, so
  // a bare drive still gets its backslash.
  const char* text = *subfolder ? subfolder : folder;
  size_t length = std::strlen(text);
  return length && (text[length - 1] == '\\' || text[length - 1] == '/');
}

}  // namespace

size_t build_child_search_path(char* out, size_t size, const char* drive, const char* folder,
                               const char* subfolder, const ChildPattern& pattern) {
  PathWriter w = {out, size, 0};
  append_child_folder(&w, drive, folder, subfolder);
  if (!ends_in_separator(folder, subfolder)) append_char(&w, '\\');
  if (pattern.regular) {
    append(&w, "::");
    append(&w, pattern.regular);
  } else if (pattern.color_filter) {
    append(&w, ":C");
    if (pattern.color_filter[0] != '.') append_char(&w, '.');
    append(&w, pattern.color_filter);
  } else {
    append(&w, pattern.name);
    append(&w, pattern.extension);
  }
  return finish(&w);
}

size_t build_ftp_child_search_path(char* out, size_t size, const char* drive, const char* folder,
                                   const char* subfolder, char path_char, const char* name) {
  PathWriter w = {out, size, 0};
  append_child_folder(&w, drive, folder, subfolder);
  append_char(&w, path_char);
  append(&w, name);
  return finish(&w);
}
