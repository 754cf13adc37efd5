// How many terminal columns the characters of a name take, in the user's character set.
//
// The character set comes from the environment as the C library reads it: LC_ALL, then
// LC_CTYPE, then LANG. Under a UTF-8 character set names are UTF-8 and each character takes the
// columns the C library's tables give it; under any other (the C and POSIX locales) every byte
// is one character of one column.
#pragma once
#include <cstdint>

// Reads the character set from the environment again (the first use of either function below
// reads it too).
void load_display_charset();

// True when the user's character set is UTF-8.
bool display_charset_is_utf8();

// The columns that the Unicode character `code_point` takes on a terminal under a UTF-8
// character set: 2 for a wide East Asian character, 0 for a combining mark or another character
// of no width, 1 for most others; -1 for a character that is not printable (a control
// character, or one that the tables do not know).
int character_columns(uint32_t code_point);
