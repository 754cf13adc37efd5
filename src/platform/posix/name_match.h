// The name matching of the directory search: the Windows rules for "*" and "?" in the last
// component of a search pattern.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/limits.h"

// A search pattern turned into match tokens: "*.*" stands for every name; "*" before "." stops
// at the last dot of a name; "?" matches one character or nothing before a dot or the end; a
// "." before a wildcard or at the end also matches the end of a name. Letters match without
// regard to ASCII case.
struct NamePattern {
  uint16_t tokens[MAX_NAME_CHARS + 1];
  size_t length;
  bool every_name;  // the pattern is "*" or "*.*"
};

// True when `text` (a last path component) holds "*" or "?".
bool has_wildcards(const char* text);

// Compiles `text` into `pattern`; false when it is longer than a name may be.
bool compile_name_pattern(const char* text, NamePattern* pattern);

// True when `name` matches `pattern`.
bool name_matches(const NamePattern& pattern, const char* name);
