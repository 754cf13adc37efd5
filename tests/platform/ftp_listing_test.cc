// The listing parser: MLSD facts, the Unix and DOS forms of LIST, and lines that are no entry.
#include "platform/ftp_listing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/time.h"

namespace {

// Shows a case by its line when it fails.
struct LineCase;
void PrintTo(const LineCase& c, std::ostream* os);

// Gives the UTC time as a FILETIME, in units of 100 nanoseconds since the start of 1601. That
// first moment is therefore 0, the same value the table uses for a line whose date is absent or
// invalid.
uint64_t at(int year, int month, int day, int hour, int minute, int second) {
  SystemTime t = calendar_time(year, month, day, hour, minute, second);
  uint64_t ft = 0;
  EXPECT_TRUE(system_time_to_filetime(&t, &ft));
  return ft;
}

constexpr uint32_t DIR = FILE_ATTRIBUTE_DIRECTORY;
constexpr uint32_t NORMAL = FILE_ATTRIBUTE_NORMAL;
constexpr uint32_t RO = FILE_ATTRIBUTE_READONLY;
constexpr uint32_t HIDDEN = FILE_ATTRIBUTE_HIDDEN;

// One line and what its parser must make of it. `mlsd` picks the parser and `entry` says whether
// the line is accepted; the fields after it are compared for accepted lines only, so rejected rows
// leave them out.
struct LineCase {
  std::string line;
  bool mlsd;
  bool entry;
  std::string name = "";
  uint32_t attributes = 0;
  uint64_t size = 0;
  uint64_t write_time = 0;
};

// googletest finds this overload through the namespace of LineCase and uses it in place of a dump
// of the object's bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

class ListingLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ListingLine, Parses) {
  const LineCase& c = GetParam();
  // "Now" for year-less Unix dates: 2026-06-15 12:00 UTC.
  uint64_t now = at(2026, 6, 15, 12, 0, 0);
  FindData data = {};
  // MLSD times carry their year, so that parser needs no `now`. A Unix line with a time of day has
  // none: seen from 15 June 2026 12:00, "Jun 15 11:30" is in 2026, but "Dec 24 18:00" would lie
  // ahead and becomes 2025.
  bool entry = c.mlsd ? parse_mlsd_line(c.line.data(), c.line.size(), &data)
                      : parse_list_line(c.line.data(), c.line.size(), now, &data);
  ASSERT_EQ(entry, c.entry) << c.line;
  // A rejected line has passed once the parser has refused it; there is nothing further to
  // compare.
  if (!entry) return;
  EXPECT_EQ(data.name, c.name);
  // Permissions decide read-only for files: "perm=r" sets it, "perm=adfrw" does not. A leading dot
  // sets the hidden bit, and NORMAL is expected just where no other bit is.
  EXPECT_EQ(data.attributes, c.attributes);
  // A size that does not fit in 64 bits, such as the one with 30 digits, becomes 0 and the line
  // still counts as an entry. Folders report 0 even where the Unix line says 4096.
  EXPECT_EQ(data.size, c.size);
  // A fraction is kept: .123 seconds adds 1230000 units. An impossible date such as 30 February
  // gives 0 without costing the entry, whereas the DOS line with month 13 is refused altogether.
  EXPECT_EQ(data.write_time, c.write_time);
}

// Rows worth knowing before a change: an owner called "may" must not be taken for the month, a
// link's name ends before " -> ", and a second blank ahead of a name belongs to the name. In DOS
// times 12:05AM is 00:05 and the year 99 is 1999. The MLSD types cdir and pdir, names with a slash
// and empty names give no entry.
const LineCase LINE_CASES[] = {
    // MLSD: exact UTC times with fractions, types, sizes, permissions, names with blanks.
    {"modify=20261222101140;perm=r;size=2;type=file;unique=fe00; with blank.txt", true, true,
     "with blank.txt", RO, 2, at(2026, 12, 22, 10, 11, 40)},
    {"type=dir;modify=20100506070809.123;perm=flcdmpe; sub", true, true, "sub", DIR, 0,
     at(2010, 5, 6, 7, 8, 9) + 1230000},
    {"Type=File;Size=7;Perm=adfrw; .profile", true, true, ".profile", HIDDEN, 7, 0},
    {"type=file;size=123456789012345678901234567890;modify=16010101000000; huge", true, true,
     "huge", NORMAL, 0, 0},
    {"type=file;modify=99991231235959; last", true, true, "last", NORMAL, 0,
     at(9999, 12, 31, 23, 59, 59)},
    {"type=file;modify=308271231235959; five-digit year", true, true, "five-digit year", NORMAL, 0,
     0},
    {"type=file;modify=20260230000000; no-such-day", true, true, "no-such-day", NORMAL, 0, 0},
    {"type=cdir;modify=20200101000000; /pub", true, false},
    {"type=pdir; ..", true, false},
    {"type=file;size=1;", true, false},
    {"type=file;size=1; a/b", true, false},
    {"type=file;size=1; ", true, false},
    // Unix LIST, with and without a group, with a year or a time of day, links and devices.
    {"-rw-r--r--   1 owner group      1234 Feb  3  2001 old.txt", false, true, "old.txt", NORMAL,
     1234, at(2001, 2, 3, 0, 0, 0)},
    {"-r--r--r-- 1 owner 99 Jun 15 11:30 recent", false, true, "recent", RO, 99,
     at(2026, 6, 15, 11, 30, 0)},
    // A time of day more than a day ahead of now belongs to the year before.
    {"-rw-r--r-- 1 o g 5 Dec 24 18:00 last christmas", false, true, "last christmas", NORMAL, 5,
     at(2025, 12, 24, 18, 0, 0)},
    {"drwxr-xr-x+ 3 o g 4096 Jan  1  2020 folder", false, true, "folder", DIR, 0,
     at(2020, 1, 1, 0, 0, 0)},
    {"lrwxrwxrwx 1 o g 7 Jan 1 2020 link -> target", false, true, "link", NORMAL, 7,
     at(2020, 1, 1, 0, 0, 0)},
    {"-rw-r--r-- 1 may 1000 12 Mar  4  2019 owner named like a month", false, true,
     "owner named like a month", NORMAL, 12, at(2019, 3, 4, 0, 0, 0)},
    {"-rw-r--r-- 1 o g 7 Jan 01 1601 first", false, true, "first", NORMAL, 7,
     at(1601, 1, 1, 0, 0, 0)},
    {"-rw-r--r-- 1 o g 7 Feb 30 2020 bad date", false, true, "bad date", NORMAL, 7, 0},
    {"-rw-r--r-- 1 o g 7 Jan 01 2020  two blanks", false, true, " two blanks", NORMAL, 7,
     at(2020, 1, 1, 0, 0, 0)},
    // DOS LIST.
    {"12-31-99  11:59PM       <DIR>          dos folder", false, true, "dos folder", DIR, 0,
     at(1999, 12, 31, 23, 59, 0)},
    {"01-02-2003  12:05AM             4096 dos file.txt", false, true, "dos file.txt", NORMAL, 4096,
     at(2003, 1, 2, 0, 5, 0)},
    // No entries.
    {"total 12", false, false},
    {"drwxr-xr-x 2 o g 4096 Jan 01 2020 .", false, false},
    {"drwxr-xr-x 2 o g 4096 Jan 01 2020 ..", false, false},
    {"-rw-r--r-- 1 owner group", false, false},
    {"garbage line without any shape", false, false},
    {"", false, false},
    {"13-45-99  99:99PM  <DIR>  x", false, false},
};
INSTANTIATE_TEST_SUITE_P(Lines, ListingLine, ::testing::ValuesIn(LINE_CASES));

// Receives each entry from parse_listing; `context` must point to the vector of strings passed
// along with it.
void collect(const FindData& data, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(data.name);
}

TEST(Listing, SplitsLinesAndDropsACutLastLine) {
  // Mixes both line endings and leaves the last line without one, so whether "c" is complete
  // cannot be told from the text.
  std::string text = "type=file; a\r\ntype=file; b\ntype=file; c";
  std::vector<std::string> whole, cut;
  parse_listing(text.data(), text.size(), true, true, 0, collect, &whole);
  // The fourth argument says whether the text is complete. Here it is false, so the unended "c"
  // may be half a name and is dropped; with true, above, it is kept. The 0 for `now` has no effect
  // on MLSD lines.
  parse_listing(text.data(), text.size(), true, false, 0, collect, &cut);
  EXPECT_EQ(whole, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(cut, (std::vector<std::string>{"a", "b"}));
}

// The word must be exactly MLST, in either case, with or without a blank before it and facts after
// it.
TEST(Listing, FeatureLinesOfferingMachineListings) {
  for (const char* line : {" MLST type*;size*;modify*;", "MLST", " mlst size*"})
    EXPECT_TRUE(feat_line_offers_mlst(line, std::strlen(line))) << line;
  // " MLSTX" shows that a matching beginning is not enough, and the empty line that a length of 0
  // is accepted as input and answered with no.
  for (const char* line : {" MLSTX", " MDTM", "211 End", ""})
    EXPECT_FALSE(feat_line_offers_mlst(line, std::strlen(line))) << line;
}

}  // namespace
