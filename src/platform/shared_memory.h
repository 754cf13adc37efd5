// Named shared memory published by another process, read as the program reads a file mapping
// (OpenFileMappingA, MapViewOfFile with read access, UnmapViewOfFile), and the conversion of the
// UTF-16 text such a block holds into the program's 8-bit text.
#pragma once
#include <cstddef>
#include <cstdint>

// A read-only view of a shared-memory object.
struct SharedView {
  const uint8_t* data;  // the object's bytes; nullptr when it was empty
  size_t size;          // how many bytes `data` holds
};

// Opens the shared-memory object `name` for reading and fills `*view` with its contents as they
// were when it was opened: the view is a private copy, so that a writer that shrinks, grows or
// rewrites the object while it is read can neither fault the reader nor change what it sees.
// Returns false with the last error set (ERROR_FILE_NOT_FOUND when no object has that name,
// ERROR_INVALID_NAME for a name the platform cannot hold, ERROR_ACCESS_DENIED).
bool open_shared_view(const char* name, SharedView* view);
// Releases a view filled by open_shared_view; nothing for an empty view.
void close_shared_view(SharedView* view);

// Converts `count` UTF-16 code units (host byte order) into the program's 8-bit text (the ANSI
// code page; UTF-8 on this platform) in `out` (room for `size` bytes, always terminated when
// size > 0, cut at a whole character). A code unit that is half of a broken surrogate pair
// becomes "?". Returns the length written.
size_t wide_to_ansi(const uint16_t* text, size_t count, char* out, size_t size);
