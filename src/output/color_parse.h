// Colour names: "DEF", one or two hexadecimal digits, or words such as "bright white on red".
#pragma once
#include <cstdint>

// Reads a colour text into console attributes (foreground bits 0-3, background 4-7). An unknown
// word prints "Unknown color: ..." and ends the run. Returns true when `out` was filled.
bool parse_color(const char* text, uint16_t* out);
