#include "platform/status_line.h"

// "\r" returns to the start of the line and ESC [ K erases to its end, so that a shorter text
// leaves nothing of a longer one behind.
void status_line_show(FILE* stream, const char* text) {
  std::fprintf(stream, "\r%s\x1b[K", text);
  std::fflush(stream);
}

void status_line_clear(FILE* stream) {
  std::fputs("\r\x1b[K", stream);
  std::fflush(stream);
}
