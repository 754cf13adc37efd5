// The path column of /F: the displayed path cut to its first or last components, or shortened
// to a maximum width (in display columns) around the marker "<.>".
#pragma once
#include <cstddef>

// The width of `length` bytes of a path text as the shortening counts it: display columns under
// a UTF-8 character set, bytes otherwise.
size_t path_text_width(const char* text, size_t length);

// Shortens the displayed `path` (a writable buffer) for the path display of the settings and
// returns the text to show: `path` itself, changed in place, or a position inside it. `remote`
// marks an FTP path, whose components are separated by "/". `name` is the name shown after it.
const char* shorten_path(bool remote, char* path, const char* name);
// True when the settings shorten no path: shorten_path would return every path unchanged.
bool paths_kept_whole();

// The rewriting to at most `maximum` characters (at least 5) with "<.>": the beginning and the
// last component, or with `compress_left` the text through the second separator and the end;
// where neither fits, the first character and the last ones. In place.
void shorten_to_length(char* path, size_t maximum, bool compress_left);
