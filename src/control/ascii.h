// ASCII-only text comparisons (no locale is consulted).
#pragma once
#include <cstddef>

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// Compares without regard to ASCII case; <0, 0 or >0.
int strcasecmp_ascii(const char* a, const char* b);
// True when `text` begins with `prefix`, compared without regard to ASCII case.
bool starts_with_nocase(const char* text, const char* prefix);
