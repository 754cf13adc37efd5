#include "platform/ftp_listing.h"

#include <cstring>

#include "platform/time.h"

namespace {

constexpr uint64_t TICKS_PER_SECOND = 10000000;
constexpr uint64_t TICKS_PER_DAY = 86400 * TICKS_PER_SECOND;

struct Span {
  const char* p;
  size_t n;
};

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_nocase(Span s, const char* word) {
  size_t n = std::strlen(word);
  if (s.n != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (lower(s.p[i]) != lower(word[i])) return false;
  return true;
}

bool all_digits(Span s) {
  if (s.n == 0) return false;
  for (size_t i = 0; i < s.n; ++i)
    if (s.p[i] < '0' || s.p[i] > '9') return false;
  return true;
}

// The value of a run of digits; a value past 64 bits is no size that a file can have and is
// taken as unknown (0).
uint64_t digits_value(Span s) {
  uint64_t value = 0;
  for (size_t i = 0; i < s.n; ++i) {
    uint64_t digit = static_cast<uint64_t>(s.p[i] - '0');
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// A small number of at most `max_digits` digits, or -1.
int small_number(Span s, size_t max_digits) {
  if (!all_digits(s) || s.n > max_digits) return -1;
  int value = 0;
  for (size_t i = 0; i < s.n; ++i) value = value * 10 + (s.p[i] - '0');
  return value;
}

// The FILETIME of a calendar time in UTC, or 0 when it is no valid time of the FILETIME range.
uint64_t filetime_of(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1601 || year > 30827 || month < 1 || day < 1 || hour < 0 || minute < 0 || second < 0)
    return 0;
  SystemTime t = calendar_time(year, month, day, hour, minute, second);
  uint64_t filetime = 0;
  return system_time_to_filetime(&t, &filetime) ? filetime : 0;
}

// An entry name as a listing gives it: a name that the walk could not use as one path component
// (empty, too long, with a NUL or a "/", or "." and "..") is no entry.
bool take_name(Span name, FindData* out) {
  if (name.n == 0 || name.n > static_cast<size_t>(MAX_NAME_CHARS)) return false;
  if (std::memchr(name.p, '\0', name.n) || std::memchr(name.p, '/', name.n)) return false;
  if ((name.n == 1 && name.p[0] == '.') || (name.n == 2 && name.p[0] == '.' && name.p[1] == '.'))
    return false;
  std::memcpy(out->name, name.p, name.n);
  out->name[name.n] = '\0';
  out->short_name[0] = '\0';
  if (name.p[0] == '.') out->attributes |= FILE_ATTRIBUTE_HIDDEN;
  return true;
}

// Finishes the attributes: a plain file with no other bit is NORMAL, as the directory search has
// it.
void finish_attributes(FindData* out) {
  if (out->attributes == 0) out->attributes = FILE_ATTRIBUTE_NORMAL;
}

// "YYYYMMDDHHMMSS" with an optional fraction of a second, as MLSD gives times.
uint64_t mlsd_time(Span v) {
  if (v.n < 14) return 0;
  Span whole = {v.p, 14};
  if (!all_digits(whole)) return 0;
  auto field = [&](size_t at, size_t n) { return small_number({v.p + at, n}, n); };
  uint64_t filetime =
      filetime_of(field(0, 4), field(4, 2), field(6, 2), field(8, 2), field(10, 2), field(12, 2));
  if (filetime == 0 || v.n == 14 || v.p[14] != '.') return filetime;
  uint64_t fraction = 0, scale = TICKS_PER_SECOND;
  for (size_t i = 15; i < v.n && scale > 1; ++i) {
    if (v.p[i] < '0' || v.p[i] > '9') break;
    scale /= 10;
    fraction += static_cast<uint64_t>(v.p[i] - '0') * scale;
  }
  return filetime + fraction;
}

struct MlsdFacts {
  Span type = {nullptr, 0};
  Span perm = {nullptr, 0};
  bool has_perm = false;
  uint64_t size = 0;
  uint64_t modify = 0;
  uint64_t create = 0;
};

void take_fact(Span fact, MlsdFacts* facts) {
  const char* eq = static_cast<const char*>(std::memchr(fact.p, '=', fact.n));
  if (!eq) return;
  Span key = {fact.p, static_cast<size_t>(eq - fact.p)};
  Span value = {eq + 1, fact.n - key.n - 1};
  if (equals_nocase(key, "type")) {
    facts->type = value;
  } else if (equals_nocase(key, "size") || equals_nocase(key, "sizd")) {
    if (all_digits(value)) facts->size = digits_value(value);
  } else if (equals_nocase(key, "modify")) {
    facts->modify = mlsd_time(value);
  } else if (equals_nocase(key, "create")) {
    facts->create = mlsd_time(value);
  } else if (equals_nocase(key, "perm")) {
    facts->perm = value;
    facts->has_perm = true;
  }
}

bool has_letter(Span s, char letter) {
  for (size_t i = 0; i < s.n; ++i)
    if (lower(s.p[i]) == letter) return true;
  return false;
}

void set_times(FindData* out, uint64_t write, uint64_t creation) {
  out->write_time = write;
  out->access_time = write;
  out->creation_time = creation ? creation : write;
}

// The whitespace-separated words of a line, at most `max`.
size_t split_words(const char* line, size_t length, Span* words, size_t max) {
  size_t count = 0, i = 0;
  while (i < length && count < max) {
    while (i < length && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= length) break;
    size_t start = i;
    while (i < length && line[i] != ' ' && line[i] != '\t') ++i;
    words[count++] = {line + start, i - start};
  }
  return count;
}

int month_number(Span s) {
  static const char* const MONTHS[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  for (int m = 0; m < 12; ++m)
    if (equals_nocase(s, MONTHS[m])) return m + 1;
  return 0;
}

// "HH:MM" as minutes of the day, or -1.
int clock_minutes(Span s, int* hour, int* minute) {
  const char* colon = static_cast<const char*>(std::memchr(s.p, ':', s.n));
  if (!colon) return -1;
  *hour = small_number({s.p, static_cast<size_t>(colon - s.p)}, 2);
  *minute = small_number({colon + 1, s.n - static_cast<size_t>(colon - s.p) - 1}, 2);
  return *hour < 0 || *minute < 0 ? -1 : 0;
}

// The date of a Unix line: month, day and either a year or a time of the current year (or of
// the year before, when that date would lie more than a day ahead of now).
uint64_t unix_date(int month, Span day_word, Span last, uint64_t now) {
  int day = small_number(day_word, 2);
  if (day < 1) return 0;
  int hour = 0, minute = 0;
  if (clock_minutes(last, &hour, &minute) != 0) {
    int year = small_number(last, 5);
    return year < 0 ? 0 : filetime_of(year, month, day, 0, 0, 0);
  }
  SystemTime today = {};
  if (!filetime_to_system_time(now, &today)) return 0;
  uint64_t guess = filetime_of(today.year, month, day, hour, minute, 0);
  if (guess == 0 || guess > now + TICKS_PER_DAY)
    guess = filetime_of(today.year - 1, month, day, hour, minute, 0);
  return guess;
}

// Unix form: the words up to the date are found by their shape (size, month, day, time or
// year), so that listings with or without a group column both parse; the name is the rest of
// the line after the one blank that follows the date.
bool parse_unix_line(const char* line, size_t length, uint64_t now, FindData* out) {
  if (length < 10 || !std::strchr("-dlbcps", line[0])) return false;
  Span words[9];
  size_t count = split_words(line, length, words, 9);
  for (size_t i = 2; i + 2 < count; ++i) {
    int month = month_number(words[i]);
    if (month == 0 || !all_digits(words[i - 1])) continue;
    int day = small_number(words[i + 1], 2), hour = 0, minute = 0;
    Span last = words[i + 2];
    bool year_or_clock = clock_minutes(last, &hour, &minute) == 0 || small_number(last, 5) >= 0;
    if (day < 1 || day > 31 || !year_or_clock) continue;
    const char* after = last.p + last.n;
    size_t rest = length - static_cast<size_t>(after - line);
    if (rest < 2 || *after != ' ') return false;
    Span name = {after + 1, rest - 1};
    if (line[0] == 'l') {
      for (size_t k = 0; k + 4 <= name.n; ++k)
        if (std::memcmp(name.p + k, " -> ", 4) == 0) {
          name.n = k;
          break;
        }
    }
    *out = FindData{};
    if (line[0] == 'd') out->attributes = FILE_ATTRIBUTE_DIRECTORY;
    if (line[0] != 'd' && line[2] != 'w') out->attributes |= FILE_ATTRIBUTE_READONLY;
    out->size = line[0] == 'd' ? 0 : digits_value(words[i - 1]);
    set_times(out, unix_date(month, words[i + 1], last, now), 0);
    if (!take_name(name, out)) return false;
    finish_attributes(out);
    return true;
  }
  return false;
}

// DOS form: "MM-DD-YY" or "MM-DD-YYYY", "HH:MMAM" or "HH:MMPM", "<DIR>" or a size, then the name
// after the blanks.
bool parse_dos_line(const char* line, size_t length, FindData* out) {
  Span words[3];
  if (split_words(line, length, words, 3) < 3) return false;
  Span date = words[0], clock = words[1], kind = words[2];
  if (date.n != 8 && date.n != 10) return false;
  if (date.p[2] != '-' || date.p[5] != '-') return false;
  int month = small_number({date.p, 2}, 2), day = small_number({date.p + 3, 2}, 2);
  int year = small_number({date.p + 6, date.n - 6}, 4);
  if (month < 0 || day < 0 || year < 0) return false;
  if (date.n == 8) year += year < 70 ? 2000 : 1900;
  if (clock.n < 6) return false;
  char half = lower(clock.p[clock.n - 2]);
  if ((half != 'a' && half != 'p') || lower(clock.p[clock.n - 1]) != 'm') return false;
  int hour = 0, minute = 0;
  if (clock_minutes({clock.p, clock.n - 2}, &hour, &minute) != 0 || hour > 12) return false;
  hour = hour % 12 + (half == 'p' ? 12 : 0);
  bool folder = equals_nocase(kind, "<DIR>");
  if (!folder && !all_digits(kind)) return false;
  const char* p = kind.p + kind.n;
  const char* end = line + length;
  if (p >= end || (*p != ' ' && *p != '\t')) return false;
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  *out = FindData{};
  out->attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : 0;
  out->size = folder ? 0 : digits_value(kind);
  set_times(out, filetime_of(year, month, day, hour, minute, 0), 0);
  if (!take_name({p, static_cast<size_t>(end - p)}, out)) return false;
  finish_attributes(out);
  return true;
}

}  // namespace

bool feat_line_offers_mlst(const char* line, size_t length) {
  size_t i = 0;
  while (i < length && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (length - i < 4) return false;
  Span word = {line + i, 4};
  return equals_nocase(word, "mlst") && (length - i == 4 || line[i + 4] == ' ');
}

bool parse_mlsd_line(const char* line, size_t length, FindData* out) {
  const char* blank = static_cast<const char*>(std::memchr(line, ' ', length));
  if (!blank) return false;
  MlsdFacts facts;
  const char* p = line;
  while (p < blank) {
    const char* semi =
        static_cast<const char*>(std::memchr(p, ';', static_cast<size_t>(blank - p)));
    const char* stop = semi ? semi : blank;
    take_fact({p, static_cast<size_t>(stop - p)}, &facts);
    p = semi ? semi + 1 : blank;
  }
  if (equals_nocase(facts.type, "cdir") || equals_nocase(facts.type, "pdir")) return false;
  bool folder = equals_nocase(facts.type, "dir");
  *out = FindData{};
  out->attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (!folder && facts.has_perm && !has_letter(facts.perm, 'w') && !has_letter(facts.perm, 'a'))
    out->attributes |= FILE_ATTRIBUTE_READONLY;
  out->size = folder ? 0 : facts.size;
  set_times(out, facts.modify, facts.create);
  Span name = {blank + 1, length - static_cast<size_t>(blank + 1 - line)};
  if (!take_name(name, out)) return false;
  finish_attributes(out);
  return true;
}

bool parse_list_line(const char* line, size_t length, uint64_t now, FindData* out) {
  if (length == 0) return false;
  if (line[0] >= '0' && line[0] <= '9') return parse_dos_line(line, length, out);
  return parse_unix_line(line, length, now, out);
}

void parse_listing(const char* text, size_t length, bool mlsd, bool complete, uint64_t now,
                   void (*entry)(const FindData& data, void* context), void* context) {
  FindData data;
  size_t start = 0;
  while (start < length) {
    const char* nl = static_cast<const char*>(std::memchr(text + start, '\n', length - start));
    if (!nl && !complete) break;
    size_t end = nl ? static_cast<size_t>(nl - text) : length;
    size_t line_end = end;
    if (line_end > start && text[line_end - 1] == '\r') --line_end;
    bool parsed = mlsd ? parse_mlsd_line(text + start, line_end - start, &data)
                       : parse_list_line(text + start, line_end - start, now, &data);
    if (parsed) entry(data, context);
    start = end + 1;
  }
}
