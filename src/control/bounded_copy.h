// Joining texts into a fixed buffer without the cost of the general formatter: the hot loops
// build a path or a name for every entry.
#pragma once
#include <cstddef>
#include <cstring>
#include <initializer_list>

// Appends `text` (`length` bytes, or up to its terminator) to the `used` characters already in
// `buffer` of `size` bytes, cut so that the buffer keeps room for its terminator, and terminates
// it. Returns the new length. Expects size > 0 and used < size.
inline size_t bounded_append(char* buffer, size_t size, size_t used, const char* text,
                             size_t length) {
  size_t room = size - 1 - used;
  if (length > room) length = room;
  std::memmove(buffer + used, text, length);
  used += length;
  buffer[used] = '\0';
  return used;
}
inline size_t bounded_append(char* buffer, size_t size, size_t used, const char* text) {
  return bounded_append(buffer, size, used, text, std::strlen(text));
}

// Copies the texts one after another into `buffer` of `size` bytes, always terminated; returns
// the characters kept. The same bytes and result as bounded_format with one "%s" per text: the
// joined text cut at size - 1, and the last byte of the buffer zero; nothing written and 0
// returned when size is 0.
inline size_t bounded_join(char* buffer, size_t size, std::initializer_list<const char*> texts) {
  if (size == 0) return 0;
  size_t used = 0;
  buffer[0] = '\0';
  buffer[size - 1] = '\0';
  for (const char* text : texts) used = bounded_append(buffer, size, used, text);
  return used;
}
