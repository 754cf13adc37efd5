// A one-line status drawn in place on a terminal, for waits that the user should see.
#pragma once
#include <cstdio>

#include "platform/console.h"  // stream_is_terminal

// Draws `text` (one line) at the start of the current line of the terminal `stream`, over what
// stood there, and leaves the cursor after it.
void status_line_show(FILE* stream, const char* text);
// Removes the status line again, leaving the cursor at the start of the emptied line.
void status_line_clear(FILE* stream);
