// The small regular-expression language of grep mode: single-character atoms (a literal, ".",
// a set "[...]" or "[^...]", the escapes "\d", "\D", "\t", "\.", "\[", "\\" and octal "\ooo")
// with the quantifiers "*", "+", "?" and "{min,max}", each optionally lazy with a trailing "?",
// a leading "^" and a trailing "$" as anchors. No groups, no alternation, no back-references.
// Matching folds ASCII case and answers only yes or no.
#pragma once

// The longest text whose every position takes part in a match. Matching keeps one bit per text
// position on the stack; a longer text is matched only where the match lies within its first
// REGEX_TEXT_LIMIT characters, and a final "$" never matches it. Names and paths are far shorter.
constexpr int REGEX_TEXT_LIMIT = 32767;

// A MatchFn: returns 1 when `pattern` matches somewhere in `name`, 0 otherwise. With a leading
// "^" the match must start at the first character; otherwise it may start at any character
// (an empty name is tried once, and a non-empty name is never tried at its end, so '$' and
// 'x*$' only match the empty name or one that ends in x). A pattern with a syntax error matches
// nothing. Time is O(atoms * text length) whatever the quantifiers; nothing is allocated; the
// call uses about 8 KB of stack.
int regex_match(const char* name, const char* pattern);

// Returns 0 when `pattern` matches at the front of `subject` (the subject need not be used up),
// or, with a null `subject`, when `pattern` is well formed. Otherwise returns a nonzero value:
// one plus the offset in `pattern` of the atom at which matching failed or of the syntax error.
// A "^" is never accepted here; callers remove a leading one before.
int regex_step(const char* subject, const char* pattern);

// The start-up and command-line syntax check: true when `pattern` is well formed. Like
// regex_step, it does not accept a "^": callers skip one leading "^" first, as regex_match does.
bool regex_pattern_valid(const char* pattern);

// When set, called with true before and with false after every regex_match, so that the
// statistics can account the time to their grep timer. Null by default.
extern void (*regex_timer_hook)(bool start);
