/*
 * Runs accept_found_name over a table of found names and patterns, then over a few names with a
 * trace stream attached. The table passes no stream and checks the verdict alone. The trace test
 * checks the text alone and ignores the verdict.
 */
#include "match/found_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "match/regex.h"
#include "match/wildcard.h"

namespace {

// The matcher applies to the given pattern. The regular pattern is read as a regex even in rows
// that carry wildcard_match: "~$" accepts "abc~" and rejects "abc".
struct FoundNameCase {
  const char* long_name;
  const char* short_name;
  const char* given;    // present under /~
  const char* regular;  // "::" or /R
  MatchFn matcher;
  bool accepted;
};

// When a regular pattern is present, the given one does not filter the name itself. "notes" passes
// with "s*" in both columns, because the regex "s*" may match zero characters, although the
// wildcard "s*" would need a leading "s".
const FoundNameCase FOUND_NAME_CASES[] = {
    {"README", "", nullptr, nullptr, wildcard_match, true},
    {"a.c", "", "*.c", nullptr, wildcard_match, true},
    {"a.h", "", "*.c", nullptr, wildcard_match, false},
    {"README", "", "*.*", nullptr, wildcard_match, true},  // the search lists dotless names
    {"README", "", "*.", nullptr, wildcard_match, true},
    {"README", "", "?", nullptr, wildcard_match, true},
    {"README", "", "", nullptr, wildcard_match, true},
    {"README", "", "R*.TXT", nullptr, wildcard_match, false},
    {"READ.ME", "", "*.", nullptr, wildcard_match, false},
    {"READ.ME", "", "*.*", nullptr, wildcard_match, true},
    {"verylongname.txt", "VERYLO~1.TXT", "VERYLO~1.TXT", nullptr, wildcard_match, false},
    {"README", "", "^r.*e$", nullptr, regex_match, true},  // /R /~: the default matcher
    {"README", "", "^x", nullptr, regex_match, false},
    // a regular pattern: the long name, and without /~ also the short name
    {"abc~", "", nullptr, "~$", wildcard_match, true},
    {"abc", "", nullptr, "~$", wildcard_match, false},
    {"abcdefghij.txt", "ABCDEF~1.TXT", nullptr, "~1", wildcard_match, true},
    {"abcdefghij.txt", "ABCDEF~1.TXT", "~1", "~1", wildcard_match, false},
    {"abcdefghij.txt", nullptr, nullptr, "~1", wildcard_match, false},
    {"notes", "", "s.", "s.", wildcard_match, false},  // lenient on the dot, not on the regex
    {"notes", "", "s*", "s*", wildcard_match, true},
};

TEST(FoundNameMatch, Table) {
  for (const FoundNameCase& c : FOUND_NAME_CASES)
    EXPECT_EQ(accept_found_name(c.long_name, c.short_name, c.given, c.regular, c.matcher, nullptr),
              c.accepted)
        << c.long_name << " given " << (c.given ? c.given : "(none)") << " regular "
        << (c.regular ? c.regular : "(none)");
}

// Returns what a call writes to its trace stream, at most 255 bytes. The rewind is needed because
// the same stream is written first and then read.
std::string traced(const char* long_name, const char* given, const char* regular) {
  std::FILE* stream = std::tmpfile();
  accept_found_name(long_name, "", given, regular, wildcard_match, stream);
  std::rewind(stream);
  char buffer[256] = {};
  size_t length = std::fread(buffer, 1, sizeof buffer - 1, stream);
  std::fclose(stream);
  return std::string(buffer, length);
}

// The first five characters of a trace are skipped and so left unchecked; substr throws if the
// trace is shorter. An accepted name must leave the stream empty.
TEST(FoundNameMatch, TracesTheRejection) {
  std::string lfn = traced("README", "R*.TXT", nullptr);
  EXPECT_EQ(lfn.substr(5), ">Not OK. Fails LFN match.\n");
  std::string regex = traced("abc", nullptr, "~$");
  EXPECT_EQ(regex.substr(5), ">Not OK. \"abc\" does not match regex \"~$\"\n");
  EXPECT_EQ(traced("abc~", nullptr, "~$"), "");
}

}  // namespace
