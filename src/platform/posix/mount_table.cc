/*
 * Finds the mount that holds a path by scanning the text of a mount table line by line. A line is
 * cut at blanks into fields that point into the caller's text; then its numbers are checked and
 * its strings unescaped into an entry. The search parses into a scratch entry, tests its mount
 * point against the path and lets a ranking choose between it and the best so far. Nothing is kept
 * between calls.
 */
#include "platform/posix/mount_table.h"

#include <cstring>

namespace {

// One field of a line: from `start`, `length` bytes.
struct Field {
  const char* start;
  size_t length;
};

// Cuts the next blank-separated field off the line; false at its end.
bool next_field(const char** cursor, const char* end, Field* out) {
  const char* p = *cursor;
  while (p < end && *p == ' ') ++p;
  if (p == end) return false;
  const char* start = p;
  while (p < end && *p != ' ') ++p;
  *out = {start, static_cast<size_t>(p - start)};
  *cursor = p;
  return true;
}

bool field_is(const Field& field, const char* text) {
  return field.length == std::strlen(text) && std::memcmp(field.start, text, field.length) == 0;
}

bool is_octal(char c) {
  return c >= '0' && c <= '7';
}

// Copies a field into `out` of `size` bytes with the kernel's "\ooo" escapes undone. False when
// it does not fit.
bool unescape(const Field& field, char* out, size_t size) {
  size_t used = 0;
  for (size_t i = 0; i < field.length; ++i) {
    char c = field.start[i];
    const char* rest = field.start + i + 1;
    // The length test keeps all three digits inside the field, so a backslash too near its end is
    // copied as it stands. For "\040" the digits give 0 << 6 | 4 << 3 | 0 = 32, a blank, and i
    // moves to the last digit for the loop to step past.
    if (c == '\\' && field.length - i > 3 && is_octal(rest[0]) && is_octal(rest[1]) &&
        is_octal(rest[2])) {
      c = static_cast<char>(((rest[0] - '0') << 6) | ((rest[1] - '0') << 3) | (rest[2] - '0'));
      i += 3;
    }
    // One byte stays free for the terminator, so a 64-byte buffer takes at most 63.
    if (used + 1 >= size) return false;
    out[used++] = c;
  }
  out[used] = '\0';
  return true;
}

// Reads a decimal number that makes up the whole text.
bool read_number(const char* p, const char* end, uint32_t* out) {
  if (p == end) return false;
  uint64_t value = 0;
  for (; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Testing after every digit keeps value small enough that the next multiplication by ten
    // cannot wrap 64 bits.
    if (value > 0xFFFFFFFFu) return false;
  }
  *out = static_cast<uint32_t>(value);
  return true;
}

bool read_field_number(const Field& field, uint32_t* out) {
  return read_number(field.start, field.start + field.length, out);
}

bool read_device(const Field& field, uint32_t* major, uint32_t* minor) {
  const char* end = field.start + field.length;
  const char* colon = static_cast<const char*>(std::memchr(field.start, ':', field.length));
  // "8:1" gives major 8 and minor 1; an empty side, as in "8:", fails in read_number.
  return colon && read_number(field.start, colon, major) && read_number(colon + 1, end, minor);
}

void drop_trailing_separators(char* path) {
  size_t length = std::strlen(path);
  while (length > 1 && path[length - 1] == '/') path[--length] = '\0';
}

// The length of `path` without trailing separators (a lone "/" keeps its one).
size_t trimmed_length(const char* path) {
  size_t length = std::strlen(path);
  while (length > 1 && path[length - 1] == '/') --length;
  return length;
}

// Whether `candidate` should replace `best` as the mount that holds the path.
bool better_mount(const MountEntry& candidate, const MountEntry& best) {
  size_t candidate_length = std::strlen(candidate.mount_point);
  size_t best_length = std::strlen(best.mount_point);
  // Both points hold the same path, so equal lengths mean the same mount point.
  if (candidate_length != best_length) return candidate_length > best_length;
  if (best.parent_id == candidate.mount_id) return false;  // best is stacked on the candidate
  return true;
}

}  // namespace

// A false return can leave the entry partly filled, since the ids are stored before later fields
// are checked.
bool parse_mount_line(const char* line, size_t length, MountEntry* out) {
  const char* cursor = line;
  const char* end = line + length;
  Field ids[2], device, root, point, options, word;
  if (!next_field(&cursor, end, &ids[0]) || !next_field(&cursor, end, &ids[1]) ||
      !next_field(&cursor, end, &device) || !next_field(&cursor, end, &root) ||
      !next_field(&cursor, end, &point) || !next_field(&cursor, end, &options))
    return false;
  // Optional fields ("shared:1", "master:2", ...) run up to a lone "-".
  do {
    if (!next_field(&cursor, end, &word)) return false;
  } while (!field_is(word, "-"));
  Field type, source;
  if (!next_field(&cursor, end, &type) || !next_field(&cursor, end, &source)) return false;
  if (!read_field_number(ids[0], &out->mount_id) || !read_field_number(ids[1], &out->parent_id) ||
      !read_device(device, &out->major, &out->minor))
    return false;
  if (point.length == 0 || point.start[0] != '/') return false;
  if (!unescape(point, out->mount_point, sizeof out->mount_point) ||
      !unescape(type, out->file_system, sizeof out->file_system) ||
      !unescape(source, out->source, sizeof out->source))
    return false;
  drop_trailing_separators(out->mount_point);
  return true;
}

bool mount_point_holds(const char* mount_point, const char* path) {
  if (path[0] != '/') return false;
  // The root needs its own case: in "/home" the byte after the prefix "/" is "h", which the
  // boundary test below would refuse.
  if (std::strcmp(mount_point, "/") == 0) return true;
  size_t length = std::strlen(mount_point);
  size_t path_length = trimmed_length(path);
  if (path_length < length || std::strncmp(mount_point, path, length) != 0) return false;
  // "/mnt/a" holds "/mnt/a" and "/mnt/a/b" but not "/mnt/ab", where the byte after the prefix is
  // "b".
  return path_length == length || path[length] == '/';
}

bool find_mount(const char* text, const char* path, MountEntry* out) {
  MountEntry candidate;
  bool found = false;
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
    // A line that fails to parse is skipped. The test of found comes before better_mount because
    // *out holds no entry until the first match.
    if (parse_mount_line(line, length, &candidate) &&
        mount_point_holds(candidate.mount_point, path) &&
        (!found || better_mount(candidate, *out))) {
      *out = candidate;
      found = true;
    }
    if (!end) break;
    line = end + 1;
  }
  return found;
}
