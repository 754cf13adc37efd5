// The wildcard language of name patterns: "*" for any run of characters, "?" for exactly one.
#pragma once

// A MatchFn: returns 1 when the whole of `text` matches `pattern`, 0 otherwise. "*" matches any
// run of characters including none, "?" exactly one character, and every other byte itself
// with ASCII letters compared without case. There is no escape and no character class; a dot
// is an ordinary character ("*.*" needs a dot in the text). Runs in O(text * pattern) time
// whatever the number of stars, allocates nothing and reads neither string past its NUL.
int wildcard_match(const char* text, const char* pattern);
