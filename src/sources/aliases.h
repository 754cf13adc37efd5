// Directory aliases: named folder shortcuts ("proj:") that path arguments may begin with.
// Defined while the options are read, from alias files, standard input, one definition on the
// command line or the block another process shares for the user; read-only afterwards.
#pragma once
#include <cstddef>
#include <cstdio>

// The longest line of alias text that is read; a longer line is skipped whole.
constexpr size_t MAX_ALIAS_LINE = 518;

// Defines every alias of an alias text, one definition per line: the name with its colon, one
// separator ("=", blank or tab), any blanks and tabs, then the replacement. Reads `file` to its
// end, or, when `file` is nullptr, takes `single` (cut at 519 characters) as the only line.
// A line is examined up to its first carriage return, line feed or NUL; one with more than
// MAX_ALIAS_LINE characters before its line end is skipped to its line end; a line whose
// character before its first separator is not a colon is skipped; a line that begins with a
// separator ends the reading. The replacement gets a trailing backslash unless it has one.
void load_aliases(FILE* file, const char* single);

// Defines the aliases that another process shares for the user: the shared-memory block
// "SharememUAlias" + USERNAME, a sequence of NUL-terminated UTF-16 strings "name:=replacement"
// ended by an empty string. Nothing happens, and nothing is reported, when USERNAME is unset
// or the block does not exist; a string without "=", or beginning with one, ends the sequence,
// and so does the end of the block; a string whose character before its first "=" is not a
// colon is skipped.
void load_shared_aliases();

// Expands the references to environment variables in `replacement` ("%NAME%" and "%[NAME]";
// an unterminated one runs to the end, an unset variable gives nothing, values are not expanded
// again) and defines `name` (with its colon) as that text, unless `name` is defined already:
// the first definition wins. Names compare without regard to ASCII case.
void define_alias(const char* name, const char* replacement);

// The replacement of `name` (with its colon), or nullptr when it is not defined.
const char* find_alias(const char* name);

enum AliasResult { ALIAS_NONE, ALIAS_APPLIED, ALIAS_TOO_LONG };

// Applies the alias that `path` begins with: when `path` does not begin with a colon and its
// first colon has at least two characters before it, and the text up to that colon is an
// alias, writes the replacement followed by the text after the colon into `out` (`size`
// bytes) and returns ALIAS_APPLIED; returns ALIAS_TOO_LONG, leaving `out` unspecified, when
// the result would not fit; ALIAS_NONE otherwise, leaving `out` untouched.
AliasResult apply_alias(const char* path, char* out, size_t size);

// Releases the alias table (the end-of-run clean-up).
void release_aliases();
