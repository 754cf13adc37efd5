// Write times shown in local time by the rules of real zones: around their changes (summer time
// starting and ending, in zones of half-hour and 45-minute offsets and in the southern
// hemisphere), long before 1970 and far ahead, several times on one day before and after its
// change, so that what the run remembers of a day never stands in for the exact shift.
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

struct ShownTime {
  const char* utc;    // the file's write time
  const char* shown;  // its stamp, from the start of the row
};

struct ZoneCase {
  const char* zone;
  std::vector<std::string> args;  // besides /A:-D
  std::vector<ShownTime> times;
};

// The expected stamps are the zones' own offsets (tzdata) applied to each time.
const ZoneCase ZONE_CASES[] = {
    {"America/New_York",
     {"/T:S"},
     {
         {"2021-03-14 06:59:59", "03/14/2021 01:59:59 "},
         {"2021-03-14 07:00:00", "03/14/2021 03:00:00 "},
         {"2021-03-14 12:00:00", "03/14/2021 08:00:00 "},
         {"2021-03-14 02:00:00", "03/13/2021 21:00:00 "},
         {"2021-11-07 05:59:59", "11/07/2021 01:59:59 "},
         {"2021-11-07 06:00:00", "11/07/2021 01:00:00 "},
         {"2021-11-07 23:30:00", "11/07/2021 18:30:00 "},
         {"2021-07-04 15:00:00", "07/04/2021 11:00:00 "},
         {"2021-07-04 15:01:02", "07/04/2021 11:01:02 "},
         {"1950-06-01 12:00:00", "06/01/1950 08:00:00 "},
         {"1925-01-15 12:00:00", "01/15/1925 07:00:00 "},
         {"2400-07-01 12:00:00", "07/01/2400 08:00:00 "},
     }},
    // Summer time half an hour ahead, the change at half past a UTC hour.
    {"Australia/Lord_Howe",
     {"/T:S"},
     {
         {"2021-04-03 14:59:59", "04/04/2021 01:59:59 "},
         {"2021-04-03 15:00:00", "04/04/2021 01:30:00 "},
         {"2021-04-03 16:10:00", "04/04/2021 02:40:00 "},
         {"2021-10-02 15:29:59", "10/03/2021 01:59:59 "},
         {"2021-10-02 15:30:00", "10/03/2021 02:30:00 "},
         {"2021-10-02 15:45:00", "10/03/2021 02:45:00 "},
         {"2021-10-02 14:00:00", "10/03/2021 00:30:00 "},
     }},
    // From +5:30 to +5:45 at the start of 1986.
    {"Asia/Kathmandu",
     {"/T:S"},
     {
         {"1985-12-31 18:29:59", "12/31/1985 23:59:59 "},
         {"1985-12-31 18:30:00", "01/01/1986 00:15:00 "},
         {"1985-12-31 12:00:00", "12/31/1985 17:30:00 "},
         {"2021-06-01 00:00:00", "06/01/2021 05:45:00 "},
     }},
    {"Pacific/Chatham",
     {"/T:S"},
     {
         {"2021-09-25 13:59:59", "09/26/2021 02:44:59 "},
         {"2021-09-25 14:00:00", "09/26/2021 03:45:00 "},
         {"2021-09-25 20:00:00", "09/26/2021 09:45:00 "},
         {"2022-04-02 13:59:59", "04/03/2022 03:44:59 "},
         {"2022-04-02 14:00:00", "04/03/2022 02:45:00 "},
     }},
    {"Australia/Adelaide",
     {"/T:S"},
     {
         {"2021-10-02 16:29:59", "10/03/2021 01:59:59 "},
         {"2021-10-02 16:30:00", "10/03/2021 03:00:00 "},
         {"2021-04-03 16:29:59", "04/04/2021 02:59:59 "},
         {"2021-04-03 16:30:00", "04/04/2021 02:00:00 "},
         {"2021-04-03 10:00:00", "04/03/2021 20:30:00 "},
     }},
    {"America/St_Johns",
     {"/T:S"},
     {
         {"2021-03-14 05:29:59", "03/14/2021 01:59:59 "},
         {"2021-03-14 05:30:00", "03/14/2021 03:00:00 "},
         {"2021-03-14 05:45:00", "03/14/2021 03:15:00 "},
         {"2021-03-14 04:10:00", "03/14/2021 00:40:00 "},
     }},
    // Offsets to the second before 1937.
    {"Europe/Amsterdam",
     {"/T:S"},
     {
         {"1930-07-01 12:00:00", "07/01/1930 13:19:32 "},
         {"1930-01-15 12:00:00", "01/15/1930 12:19:32 "},
         {"1937-06-30 22:39:59", "06/30/1937 23:59:31 "},
         {"1937-06-30 23:00:00", "07/01/1937 00:20:00 "},
         {"2400-01-15 12:00:00", "01/15/2400 13:00:00 "},
     }},
    // /T:L- shifts every time by the offset of the run's start (+5:45 since 1986).
    {"Asia/Kathmandu",
     {"/T:S", "/T:L-"},
     {
         {"1985-12-31 18:29:59", "01/01/1986 00:14:59 "},
         {"1985-12-31 12:00:00", "12/31/1985 17:45:00 "},
         {"2021-06-01 00:00:00", "06/01/2021 05:45:00 "},
     }},
    // Printed as found, without the rows collected first.
    {"America/New_York",
     {"/T:S", "/O:U"},
     {
         {"2021-11-07 05:59:59", "11/07/2021 01:59:59 "},
         {"2021-11-07 06:00:00", "11/07/2021 01:00:00 "},
     }},
    {"America/New_York",
     {"/T:S", "/T:U"},
     {
         {"2021-03-14 06:59:59", "03/14/2021 06:59:59 "},
         {"2021-03-14 07:00:00", "03/14/2021 07:00:00 "},
     }},
    // The other forms convert alike: minutes, a weekday, two fields with their markers, the
    // 100-ns units, an ISO date, days from the year's start.
    {"America/New_York",
     {},
     {
         {"2021-03-14 06:59:59", "03/14/2021 01:59 "},
         {"2021-03-14 07:00:00", "03/14/2021 03:00 "},
     }},
    {"America/New_York",
     {"/T:O"},
     {
         {"2021-03-13 23:59:59", "03/13/2021 18:59 Sat "},
         {"2021-03-14 07:00:00", "03/14/2021 03:00 Sun "},
     }},
    {"America/New_York",
     {"/T:WA"},
     {
         {"2021-03-14 06:59:59", "03/14/2021 01:59w 03/14/2021 01:59a "},
         {"2021-03-14 07:00:00", "03/14/2021 03:00w 03/14/2021 03:00a "},
     }},
    {"America/New_York",
     {"/T:F"},
     {
         {"2021-03-14 06:59:59.1234567", "03/14/2021 01:59:59.1234567 "},
         {"2021-03-14 07:00:00.0000001", "03/14/2021 03:00:00.0000001 "},
     }},
    {"America/New_York",
     {"/T:I:C-", "/T:S"},
     {
         {"2021-03-14 06:59:59", "2021-03-14 01:59:59 "},
         {"2021-03-14 07:00:00", "2021-03-14 03:00:00 "},
     }},
    {"America/New_York",
     {"/T:D:Y"},
     {
         {"2021-03-14 06:59:59", "    72 01:59 "},
         {"2021-03-14 07:00:00", "    72 03:00 "},
     }},
};

std::string file_name(size_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "t%02zu.txt", index);
  return name;
}

TEST(TimeZones, EachTimeShowsTheShiftOfItsOwnMoment) {
  for (const ZoneCase& c : ZONE_CASES) {
    std::string args_text;
    for (const std::string& arg : c.args) args_text += " " + arg;
    SCOPED_TRACE(std::string(c.zone) + args_text);
    Fixture fx;
    for (size_t i = 0; i < c.times.size(); ++i) {
      Stamp time = utc(c.times[i].utc);
      fx.file(file_name(i), "", {.mtime = time, .atime = time});
    }
    E2E_CHECK_FIXTURE(fx);
    std::vector<std::string> args = c.args;
    args.push_back("/A:-D");
    RunResult r = fx.run(args, {.env = {{"TZ", c.zone}}});
    ASSERT_EQ(r.status, 0) << r;
    for (size_t i = 0; i < c.times.size(); ++i) {
      std::string name = file_name(i);
      std::string row;
      for (const std::string& line : lines(r.out))
        if (line.size() > name.size() &&
            line.compare(line.size() - name.size(), name.size(), name) == 0)
          row = line;
      EXPECT_EQ(row.substr(0, std::string(c.times[i].shown).size()), c.times[i].shown)
          << c.times[i].utc << "\n"
          << r;
    }
  }
}

}  // namespace
}  // namespace e2e
