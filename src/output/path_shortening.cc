#include "output/path_shortening.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/display_text.h"
#include "output/listing_rows.h"

namespace {

constexpr int PATH_LAST_COMPONENTS = 5;
constexpr int PATH_GIVEN = 2;
constexpr int PATH_FULL = 4;
constexpr int LIMIT_BUFFER_WIDTH = -1;  // /F:F**, /F:G**
constexpr int LIMIT_WINDOW_WIDTH = -2;  // /F:F*, /F:G*
const char MARKER[] = "<.>";
constexpr size_t MARKER_LENGTH = 3;

// The last `count` components, trailing separator included; the path when it has fewer.
const char* last_components(const char* path, int count, char separator) {
  size_t length = std::strlen(path);
  if (count <= 0) return path + length;
  if (length > 0 && path[length - 1] == separator) --length;
  int found = 0;
  for (size_t i = length; i-- > 0;) {
    if (path[i] == separator && ++found == count) return path + i + 1;
  }
  return path;
}

// Cuts the path after its `count`-th separator; unchanged when it has fewer.
void first_components(char* path, int count, char separator) {
  if (count <= 0) {
    path[0] = '\0';
    return;
  }
  int found = 0;
  for (char* p = path; *p; ++p) {
    if (*p == separator && ++found == count) {
      p[1] = '\0';
      return;
    }
  }
}

// The longest path the screen leaves room for, or 0 (no limit) without console facts.
size_t screen_maximum(const char* name) {
  if (!g_output.console_available) return 0;
  const ConsoleInfo& console = g_output.console;
  int width = g_settings.path_display_limit == LIMIT_BUFFER_WIDTH
                  ? console.buffer_width
                  : console.window_right - console.window_left + 1;
  long room = static_cast<long>(width) - 1;
  const ListingRow* row = current_row();
  size_t before = row ? path_text_width(row->text, row_text_length(row)) : 0;
  long used = static_cast<long>(before + path_text_width(name, std::strlen(name)));
  if (used + 5 > room) return 5;
  return static_cast<size_t>(room - used);
}

// Rewrites the path as its first `head` bytes, the marker and the bytes from `tail` on. The
// parts were chosen to take fewer columns than the path, so the text never grows.
void join_head_and_tail(char* path, size_t length, size_t head, size_t tail) {
  size_t tail_length = length - tail;
  std::memmove(path + head + MARKER_LENGTH, path + tail, tail_length);
  std::memcpy(path + head, MARKER, MARKER_LENGTH);
  path[head + MARKER_LENGTH + tail_length] = '\0';
}

// Keeps `head` bytes of the beginning, then the marker, then as much of the end as fills
// `maximum` columns.
void keep_head_and_tail(char* path, size_t length, size_t head, size_t maximum) {
  uint32_t head_columns = text_columns(path, head);
  uint32_t room = static_cast<uint32_t>(maximum) - head_columns - MARKER_LENGTH;
  size_t tail = head + text_suffix_start(path + head, length - head, room, nullptr);
  join_head_and_tail(path, length, head, tail);
}

// The first character, the marker and the last (maximum - 4) columns.
void shorten_fallback(char* path, size_t length, size_t maximum) {
  keep_head_and_tail(path, length, text_prefix(path, length, 1, nullptr), maximum);
}

// The start of the last component with its leading separator (a trailing one stays with it).
size_t last_component_start(const char* path, size_t length) {
  size_t end = length > 0 && path[length - 1] == '\\' ? length - 1 : length;
  for (size_t i = end; i-- > 0;)
    if (path[i] == '\\') return i;
  return 0;
}

// The characters through the second separator, or 0 when there is none.
size_t through_second_separator(const char* path) {
  int found = 0;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' && ++found == 2) return static_cast<size_t>(p - path) + 1;
  return 0;
}

}  // namespace

size_t path_text_width(const char* text, size_t length) {
  return text_columns(text, length);
}

void shorten_to_length(char* path, size_t maximum, bool compress_left) {
  size_t length = std::strlen(path);
  if (path_text_width(path, length) <= maximum) return;
  if (compress_left) {
    size_t kept = through_second_separator(path);
    if (kept == 0 || path_text_width(path, kept) + MARKER_LENGTH >= maximum)
      return shorten_fallback(path, length, maximum);
    return keep_head_and_tail(path, length, kept, maximum);
  }
  size_t tail = last_component_start(path, length);
  size_t tail_columns = path_text_width(path + tail, length - tail);
  if (tail_columns + MARKER_LENGTH > maximum) return shorten_fallback(path, length, maximum);
  uint32_t head_room = static_cast<uint32_t>(maximum - MARKER_LENGTH - tail_columns);
  join_head_and_tail(path, length, text_prefix(path, length, head_room, nullptr), tail);
}

bool paths_kept_whole() {
  int type = g_settings.path_display;
  return type != PATH_LAST_COMPONENTS &&
         ((type != PATH_GIVEN && type != PATH_FULL) || g_settings.path_display_limit == 0);
}

const char* shorten_path(bool remote, char* path, const char* name) {
  int type = g_settings.path_display;
  int limit = g_settings.path_display_limit;
  char separator = remote ? '/' : '\\';
  if (type == PATH_LAST_COMPONENTS) {
    if (!g_settings.path_compress_left) return last_components(path, limit, separator);
    first_components(path, limit, separator);
    return path;
  }
  if ((type != PATH_GIVEN && type != PATH_FULL) || limit == 0) return path;
  size_t maximum = static_cast<size_t>(limit);
  if (limit == LIMIT_BUFFER_WIDTH || limit == LIMIT_WINDOW_WIDTH) maximum = screen_maximum(name);
  if (maximum == 0) return path;
  shorten_to_length(path, maximum, g_settings.path_compress_left);
  return path;
}
