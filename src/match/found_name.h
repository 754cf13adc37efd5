// The test of an entry that the directory search returned for a command-line argument against
// the name given there, made before the selection tests.
#pragma once

#include <cstdio>

#include "match/pattern_list.h"

// Returns true to accept the entry `long_name` (with its 8.3 `short_name`, null or empty when it
// has none), false to reject it.
// - `given_pattern`: the name part of the argument, or the regular pattern when there is one;
//   non-null only while short-name matching is switched off (/~). The long name must match it,
//   through regex_match when `regular_pattern` is set and `name_matcher` otherwise. A dotless
//   long name that fails is still accepted when the given pattern ends in "." or ".*" or is at
//   most one character long, as the directory search itself admits it for "*." and "*.*".
// - `regular_pattern`: the regular expression of a "::" argument or of /R, else null. The long
//   name must match it, or, when `given_pattern` is null, the non-empty short name.
// - `trace`: the stream for the /D:P rejection traces, or null for none.
bool accept_found_name(const char* long_name, const char* short_name, const char* given_pattern,
                       const char* regular_pattern, MatchFn name_matcher, std::FILE* trace);
