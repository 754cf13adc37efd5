// Size limits of this platform's paths and names.
#pragma once

// The longest path the platform accepts. Every buffer that holds a path has room for this many
// characters plus the terminator; every path-length check and path sort bound uses it.
constexpr int MAX_PATH_CHARS = 4096;
// The longest single name of a directory entry.
constexpr int MAX_NAME_CHARS = 255;
