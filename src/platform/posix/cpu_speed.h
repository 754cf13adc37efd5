// The processor speed as /proc/cpuinfo gives it.
#pragma once
#include <cstdint>

// Reads the speed of the first processor listed in `text` (the contents of /proc/cpuinfo): its
// "cpu MHz" line, rounded to whole megahertz. False when the first processor has none.
bool cpuinfo_megahertz(const char* text, uint32_t* megahertz);
