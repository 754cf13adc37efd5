// The user's locale through the C library's locale objects (newlocale, nl_langinfo_l). Date order
// and separators are taken from the locale's date and time formats (D_FMT, T_FMT), the number
// texts from RADIXCHAR, THOUSEP and GROUPING. The process-wide locale is never changed, so the
// program's own printf formatting keeps "." as its decimal point.
#include "platform/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"

namespace {

constexpr int TEXT_SIZE = 64;
constexpr int MAX_GROUPS = 8;
constexpr int MAX_NUMBER_DIGITS = 256;

// One category of the user's locale: its locale object and whether it is the C or POSIX locale
// (or stands in for a locale that could not be loaded), which behaves as English (United States).
struct Category {
  locale_t handle = static_cast<locale_t>(0);
  bool english = true;
};

struct UserLocale {
  bool loaded = false;
  Category time;
  Category numeric;
  char date_order[2] = "";  // empty when the date format shows no usable order
  char date_separator[TEXT_SIZE] = "";
  char time_separator[TEXT_SIZE] = "";
  char decimal_separator[TEXT_SIZE] = ".";
  char thousands_separator[TEXT_SIZE] = ",";
  char grouping_text[TEXT_SIZE] = "3;0";
  int groups[MAX_GROUPS] = {3};
  int group_count = 1;
  bool repeat_last_group = true;
};

UserLocale g_user_locale;

const nl_item FULL_DAYS[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
const nl_item SHORT_DAYS[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
const nl_item FULL_MONTHS[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                 MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
const nl_item SHORT_MONTHS[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                  ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};

void copy_text(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text != nullptr ? text : "");
}

// The locale name that the C library would use for a category.
const char* locale_name_for(const char* category_variable) {
  const char* names[3] = {std::getenv("LC_ALL"), std::getenv(category_variable),
                          std::getenv("LANG")};
  for (const char* name : names)
    if (name != nullptr && name[0] != '\0') return name;
  return "C";
}

bool is_english_name(const char* name) {
  return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0 || std::strncmp(name, "C@", 2) == 0;
}

bool load_category(Category* category, int mask, const char* variable) {
  if (category->handle != static_cast<locale_t>(0)) freelocale(category->handle);
  const char* name = locale_name_for(variable);
  category->english = is_english_name(name);
  category->handle = newlocale(mask, name, static_cast<locale_t>(0));
  if (category->handle != static_cast<locale_t>(0)) return true;
  category->english = true;
  category->handle = newlocale(mask, "C", static_cast<locale_t>(0));
  return false;
}

// Expands the composite conversions of a strftime format (%D, %F, %T, %R, %r) into their parts.
void expand_format(const char* format, locale_t locale, char* out, size_t size) {
  size_t used = 0;
  out[0] = '\0';
  for (const char* p = format; *p != '\0' && used + 1 < size; ++p) {
    const char* part = nullptr;
    if (p[0] == '%' && p[1] != '\0') {
      switch (p[1]) {
        case 'D':
          part = "%m/%d/%y";
          break;
        case 'F':
          part = "%Y-%m-%d";
          break;
        case 'T':
          part = "%H:%M:%S";
          break;
        case 'R':
          part = "%H:%M";
          break;
        case 'r':
          part = nl_langinfo_l(T_FMT_AMPM, locale);
          break;
        case '%':
          part = "%%";
          break;
        default:
          break;
      }
    }
    if (part == nullptr) {
      out[used++] = *p;
      out[used] = '\0';
      continue;
    }
    used += static_cast<size_t>(std::snprintf(out + used, size - used, "%s", part));
    if (used >= size) used = size - 1;
    ++p;
  }
}

// Steps over one conversion at `p` (which points at "%"): flags, width and the E or O modifier.
// Returns its letter and leaves `p` after it.
char read_conversion(const char** p) {
  const char* q = *p + 1;
  while (*q != '\0' && std::strchr("_-0^#", *q) != nullptr) ++q;
  while (*q >= '0' && *q <= '9') ++q;
  if (*q == 'E' || *q == 'O') ++q;
  char letter = *q;
  *p = *q != '\0' ? q + 1 : q;
  return letter;
}

char date_part_of(char letter) {
  if (letter == 'd' || letter == 'e') return 'D';
  if (letter == 'm' || letter == 'b' || letter == 'B' || letter == 'h') return 'M';
  if (letter == 'y' || letter == 'Y' || letter == 'C' || letter == 'G') return 'Y';
  return 0;
}

// The order of day, month and year and the text between the first two parts of the locale's
// date format.
void read_date_format(UserLocale* user) {
  char format[256];
  expand_format(nl_langinfo_l(D_FMT, user->time.handle), user->time.handle, format, sizeof format);
  char parts[4] = "";
  int count = 0;
  size_t separator_length = 0;
  for (const char* p = format; *p != '\0' && count < 3;) {
    if (p[0] == '%' && p[1] == '%') {
      if (count == 1 && separator_length + 1 < TEXT_SIZE)
        user->date_separator[separator_length++] = '%';
      p += 2;
    } else if (p[0] == '%') {
      char part = date_part_of(read_conversion(&p));
      if (part != 0 && std::strchr(parts, part) == nullptr) parts[count++] = part;
    } else {
      if (count == 1 && separator_length + 1 < TEXT_SIZE)
        user->date_separator[separator_length++] = *p;
      ++p;
    }
  }
  user->date_separator[separator_length] = '\0';
  static const char* const ORDERS[3] = {"MDY", "DMY", "YMD"};
  user->date_order[0] = '\0';
  for (int i = 0; i < 3; ++i) {
    if (std::strcmp(parts, ORDERS[i]) != 0) continue;
    user->date_order[0] = static_cast<char>('0' + i);
    user->date_order[1] = '\0';
  }
}

// The text between the hours and the next part of the locale's time format.
void read_time_format(UserLocale* user) {
  char format[256];
  expand_format(nl_langinfo_l(T_FMT, user->time.handle), user->time.handle, format, sizeof format);
  size_t length = 0;
  bool after_hours = false;
  for (const char* p = format; *p != '\0';) {
    if (p[0] == '%' && p[1] != '%') {
      if (after_hours) break;
      char letter = read_conversion(&p);
      after_hours = std::strchr("HIkl", letter) != nullptr;
      continue;
    }
    if (after_hours && length + 1 < TEXT_SIZE) user->time_separator[length++] = *p;
    p += p[0] == '%' ? 2 : 1;
  }
  user->time_separator[length] = '\0';
}

// The digit grouping of LC_NUMERIC: each byte a group size from the right, the last repeated
// unless CHAR_MAX ends the list; shown as a list like "3;0", where a final 0 means "repeat".
void read_number_texts(UserLocale* user) {
  if (user->numeric.english) {
    copy_text(user->decimal_separator, TEXT_SIZE, ".");
    copy_text(user->thousands_separator, TEXT_SIZE, ",");
    user->groups[0] = 3;
    user->group_count = 1;
    user->repeat_last_group = true;
  } else {
    copy_text(user->decimal_separator, TEXT_SIZE, nl_langinfo_l(RADIXCHAR, user->numeric.handle));
    copy_text(user->thousands_separator, TEXT_SIZE, nl_langinfo_l(THOUSEP, user->numeric.handle));
    const char* grouping = nl_langinfo_l(GROUPING, user->numeric.handle);
    user->group_count = 0;
    user->repeat_last_group = true;
    for (; *grouping != '\0' && user->group_count < MAX_GROUPS; ++grouping) {
      if (*grouping == CHAR_MAX || *grouping <= 0) {
        user->repeat_last_group = false;
        break;
      }
      user->groups[user->group_count++] = *grouping;
    }
    // A repeated last group written twice ("\3\3") is the same as written once.
    while (user->group_count > 1 && user->repeat_last_group &&
           user->groups[user->group_count - 1] == user->groups[user->group_count - 2])
      --user->group_count;
    if (user->thousands_separator[0] == '\0') user->group_count = 0;
  }
  size_t used = 0;
  user->grouping_text[0] = '\0';
  for (int i = 0; i < user->group_count; ++i)
    used += static_cast<size_t>(std::snprintf(user->grouping_text + used, TEXT_SIZE - used, "%s%d",
                                              i ? ";" : "", user->groups[i]));
  if (user->group_count == 0 || user->repeat_last_group)
    std::snprintf(user->grouping_text + used, TEXT_SIZE - used, "%s0", used ? ";" : "");
}

UserLocale* user_locale() {
  if (!g_user_locale.loaded) load_user_locale();
  return &g_user_locale;
}

// Copies `text` with the sizing rules of `locale_info`.
int give_text(const char* text, char* buffer, int size) {
  int needed = static_cast<int>(std::strlen(text)) + 1;
  if (size == 0) return needed;
  if (buffer == nullptr || size < needed) {
    set_last_error(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text, static_cast<size_t>(needed));
  return needed;
}

int refuse_item() {
  set_last_error(ERROR_INVALID_PARAMETER);
  return 0;
}

// Appends to a bounded text; `used` stops growing once the room is spent, marking the cut.
struct TextOut {
  char* text;
  size_t size;
  size_t used;
  bool cut;
};

void put(TextOut* out, const char* text, size_t length) {
  if (out->used + length + 1 > out->size) {
    out->cut = true;
    return;
  }
  std::memcpy(out->text + out->used, text, length);
  out->used += length;
  out->text[out->used] = '\0';
}

void put(TextOut* out, const char* text) {
  put(out, text, std::strlen(text));
}

void put_number(TextOut* out, const char* format, unsigned value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, format, value);
  put(out, digits);
}

// One run of a picture letter ("dd", "MMMM", "yyyy") of a date.
void put_date_part(TextOut* out, char letter, int run, const SystemTime* date, locale_t locale) {
  if (letter == 'd' && run <= 2) put_number(out, run == 1 ? "%u" : "%02u", date->day);
  if (letter == 'd' && run == 3) put(out, nl_langinfo_l(SHORT_DAYS[date->day_of_week], locale));
  if (letter == 'd' && run >= 4) put(out, nl_langinfo_l(FULL_DAYS[date->day_of_week], locale));
  if (letter == 'M' && run <= 2) put_number(out, run == 1 ? "%u" : "%02u", date->month);
  if (letter == 'M' && run == 3) put(out, nl_langinfo_l(SHORT_MONTHS[date->month - 1], locale));
  if (letter == 'M' && run >= 4) put(out, nl_langinfo_l(FULL_MONTHS[date->month - 1], locale));
  if (letter == 'y' && run <= 2) put_number(out, run == 1 ? "%u" : "%02u", date->year % 100u);
  if (letter == 'y' && run >= 3) put_number(out, "%u", date->year);
}

// Rounds a decimal number to two places; returns the integer digits (without leading zeros,
// at least "0") and the two decimals. False when `number` is not a number.
bool round_number(const char* number, bool* negative, char* digits, char decimals[3]) {
  const char* p = number;
  *negative = *p == '-';
  if (*negative) ++p;
  size_t count = std::strspn(p, "0123456789");
  if (count == 0 || count > MAX_NUMBER_DIGITS) return false;
  const char* fraction = p + count;
  size_t fraction_count = 0;
  if (*fraction == '.') fraction_count = std::strspn(++fraction, "0123456789");
  if (fraction[fraction_count] != '\0') return false;
  digits[0] = '0';  // room for a carry out of the highest digit
  std::memcpy(digits + 1, p, count);
  digits[count + 1] = '\0';
  decimals[0] = fraction_count > 0 ? fraction[0] : '0';
  decimals[1] = fraction_count > 1 ? fraction[1] : '0';
  decimals[2] = '\0';
  if (fraction_count > 2 && fraction[2] >= '5') {
    // Add one hundredth: carry through the decimals and then the integer digits.
    bool carry = true;
    for (int i = 1; i >= 0 && carry; --i) {
      carry = decimals[i] == '9';
      decimals[i] = carry ? '0' : static_cast<char>(decimals[i] + 1);
    }
    for (size_t i = count + 1; i-- > 0 && carry;) {
      carry = digits[i] == '9';
      digits[i] = carry ? '0' : static_cast<char>(digits[i] + 1);
    }
  }
  size_t first = std::strspn(digits, "0");
  if (digits[first] == '\0') first = std::strlen(digits) - 1;
  std::memmove(digits, digits + first, std::strlen(digits + first) + 1);
  if (std::strcmp(digits, "0") == 0 && std::strcmp(decimals, "00") == 0) *negative = false;
  return true;
}

// Marks after which digits (counted from the left) a thousands separator follows.
void mark_groups(const UserLocale* user, size_t count, bool* separator_after) {
  std::memset(separator_after, 0, count + 1);
  size_t from_right = 0;
  for (int i = 0;; ++i) {
    int group = 0;
    if (i < user->group_count)
      group = user->groups[i];
    else if (user->repeat_last_group && user->group_count > 0)
      group = user->groups[user->group_count - 1];
    if (group <= 0) break;
    from_right += static_cast<size_t>(group);
    if (from_right >= count) break;
    separator_after[count - from_right] = true;
  }
}

// Puts the `count` digits with the thousands separator between their groups.
void put_grouped(TextOut* out, const UserLocale* user, const char* digits, size_t count) {
  bool separator_after[MAX_NUMBER_DIGITS + 2];
  mark_groups(user, count, separator_after);
  size_t separator_length = std::strlen(user->thousands_separator);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0 && separator_after[i]) put(out, user->thousands_separator, separator_length);
    put(out, digits + i, 1);
  }
}

}  // namespace

bool load_user_locale() {
  UserLocale* user = &g_user_locale;
  bool time_ok = load_category(&user->time, LC_TIME_MASK, "LC_TIME");
  bool numeric_ok = load_category(&user->numeric, LC_NUMERIC_MASK, "LC_NUMERIC");
  read_date_format(user);
  read_time_format(user);
  read_number_texts(user);
  user->loaded = true;
  return time_ok && numeric_ok;
}

int locale_info(uint32_t item, char* buffer, int size) {
  UserLocale* user = user_locale();
  const char* text = nullptr;
  switch (item) {
    case LOCALE_DATE_ORDER:
      text = user->date_order;
      break;
    case LOCALE_DATE_SEPARATOR:
      text = user->date_separator;
      break;
    case LOCALE_TIME_SEPARATOR:
      text = user->time_separator;
      break;
    case LOCALE_DECIMAL_SEPARATOR:
      text = user->decimal_separator;
      break;
    case LOCALE_THOUSANDS_SEPARATOR:
      text = user->thousands_separator;
      break;
    case LOCALE_GROUPING:
      text = user->grouping_text;
      break;
    default:
      break;
  }
  // The locale texts derived from the formats count as missing when they came out empty.
  if (text != nullptr) return text[0] != '\0' ? give_text(text, buffer, size) : refuse_item();
  uint32_t day = 0;
  const nl_item* names = nullptr;
  if (item >= LOCALE_DAY_NAME_1 && item < LOCALE_DAY_NAME_1 + LOCALE_DAYS) {
    day = item - LOCALE_DAY_NAME_1;
    names = FULL_DAYS;
  } else if (item >= LOCALE_SHORT_DAY_NAME_1 && item < LOCALE_SHORT_DAY_NAME_1 + LOCALE_DAYS) {
    day = item - LOCALE_SHORT_DAY_NAME_1;
    names = SHORT_DAYS;
  }
  if (names == nullptr) return refuse_item();
  // Monday is the first day of the list here, the second of the C library's.
  return give_text(nl_langinfo_l(names[(day + 1) % 7], user->time.handle), buffer, size);
}

int format_locale_date(const SystemTime* date, const char* picture, char* buffer, int size) {
  if (date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31 ||
      date->day_of_week > 6) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UserLocale* user = user_locale();
  char text[512];
  TextOut out = {text, sizeof text, 0, false};
  text[0] = '\0';
  for (const char* p = picture; *p != '\0';) {
    if (*p == '\'') {
      const char* end = std::strchr(p + 1, '\'');
      size_t length = end ? static_cast<size_t>(end - p - 1) : std::strlen(p + 1);
      put(&out, p + 1, length);
      p += length + (end ? 2 : 1);
    } else if (*p == 'd' || *p == 'M' || *p == 'y') {
      int run = static_cast<int>(std::strspn(p, *p == 'd' ? "d" : *p == 'M' ? "M" : "y"));
      put_date_part(&out, *p, run, date, user->time.handle);
      p += run;
    } else {
      put(&out, p, 1);
      ++p;
    }
  }
  if (out.cut) {
    set_last_error(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return give_text(text, buffer, size);
}

int format_locale_number(const char* number, char* buffer, int size) {
  UserLocale* user = user_locale();
  bool negative = false;
  char digits[MAX_NUMBER_DIGITS + 2];
  char decimals[3];
  if (!round_number(number, &negative, digits, decimals)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char text[MAX_NUMBER_DIGITS * (TEXT_SIZE + 1) + 2 * TEXT_SIZE];
  TextOut out = {text, sizeof text, 0, false};
  text[0] = '\0';
  if (negative) put(&out, "-");
  put_grouped(&out, user, digits, std::strlen(digits));
  put(&out, user->decimal_separator);
  put(&out, decimals);
  return give_text(text, buffer, size);
}

int format_locale_integer(uint64_t value, char* buffer, int size) {
  char digits[25];
  constexpr size_t LAST = sizeof digits - 2;
  digits[LAST + 1] = '\0';
  size_t count = 0;
  do {
    digits[LAST - count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const char* number = digits + LAST + 1 - count;
  const UserLocale* user = user_locale();
  // A number no longer than the first group has no separator: most sizes of a listing.
  if (user->group_count == 0 || user->groups[0] <= 0 ||
      static_cast<size_t>(user->groups[0]) >= count)
    return give_text(number, buffer, size);
  char text[24 * (TEXT_SIZE + 1)];
  TextOut out = {text, sizeof text, 0, false};
  text[0] = '\0';
  put_grouped(&out, user, number, count);
  return give_text(text, buffer, size);
}

size_t locale_ungrouped_digits() {
  const UserLocale* user = user_locale();
  if (user->group_count == 0 || user->groups[0] <= 0) return SIZE_MAX;
  return static_cast<size_t>(user->groups[0]);
}

bool format_byte_size(uint64_t bytes, char* buffer, int size) {
  static const char* const UNITS[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  if (buffer == nullptr || size <= 0) return false;
  int written;
  if (bytes < 1024) {
    written =
        std::snprintf(buffer, static_cast<size_t>(size), "%u bytes", static_cast<unsigned>(bytes));
  } else {
    int unit = 0;
    while (unit < 5 && bytes >> (10 * (unit + 2)) != 0) ++unit;
    unsigned shift = 10u * static_cast<unsigned>(unit + 1);
    uint64_t whole = bytes >> shift;
    uint64_t rest = bytes & ((uint64_t{1} << shift) - 1);
    // Hundredths of the unit, exact: the remainder times 100 needs more than 64 bits.
    __extension__ typedef unsigned __int128 wide;
    unsigned hundredths = static_cast<unsigned>((static_cast<wide>(rest) * 100) >> shift);
    const char* point = user_locale()->decimal_separator;
    if (whole >= 100)
      written = std::snprintf(buffer, static_cast<size_t>(size), "%u %s",
                              static_cast<unsigned>(whole), UNITS[unit]);
    else if (whole >= 10)
      written = std::snprintf(buffer, static_cast<size_t>(size), "%u%s%u %s",
                              static_cast<unsigned>(whole), point, hundredths / 10, UNITS[unit]);
    else
      written = std::snprintf(buffer, static_cast<size_t>(size), "%u%s%02u %s",
                              static_cast<unsigned>(whole), point, hundredths, UNITS[unit]);
  }
  return written >= 0 && written < size;
}
