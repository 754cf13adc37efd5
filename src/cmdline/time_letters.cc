#include "cmdline/time_letters.h"

#include <cstring>

#include "cmdline/options_values.h"
#include "control/ascii.h"

namespace {

struct TimeLetterParse {
  const char* p;  // the next character to read
  Settings* settings;
  const char* time_separator;
  // Room for the three different letters A, C and W and a terminator; it starts zeroed, so
  // appending keeps it terminated.
  char fields[4];
  TimeLetterRefusal* refusal;
};

bool refuse(TimeLetterParse* parse, const char* format, char shown) {
  parse->refusal->format = format;
  parse->refusal->shown = shown;
  return false;
}

bool take(TimeLetterParse* parse, char c) {
  if (*parse->p != c) return false;
  ++parse->p;
  return true;
}

void add_time_field(TimeLetterParse* parse, char field) {
  size_t count = std::strlen(parse->fields);
  if (!std::strchr(parse->fields, field)) parse->fields[count] = field;
}

// D, D:C and D:Y.
bool delta_letters(TimeLetterParse* parse) {
  Settings* s = parse->settings;
  if (!take(parse, ':')) {
    // A bare D toggles: 0 becomes 1, and 1 or 2 becomes 0.
    s->delta_days = s->delta_days == 0 ? 1 : 0;
    return true;
  }
  char kind = *parse->p;
  if (ascii_upper(kind) == 'C')
    s->delta_days = 1;
  else if (ascii_upper(kind) == 'Y')
    s->delta_days = 2;
  else
    return refuse(parse, "Illegal delta time format: %c\n", kind);
  ++parse->p;
  return true;
}

// I:C, I:O, I:W (each with an optional "-") and I:T.
bool iso_letters(TimeLetterParse* parse) {
  Settings* s = parse->settings;
  if (!take(parse, ':')) return refuse(parse, "Illegal ISO8601 format: %c\n", *parse->p);
  char kind = *parse->p;
  static const char STYLE_LETTERS[] = "COW";
  static const int STYLES[] = {11, 7, 9};
  // strchr also finds the terminator, so without the test of kind a value ending at I: would give
  // index 3, past the end of STYLES.
  const char* style = kind ? std::strchr(STYLE_LETTERS, ascii_upper(kind)) : nullptr;
  if (style) {
    ++parse->p;
    // The letter's position picks its style, and a "-" lowers it by one: I:W gives 9, I:W- gives
    // 8.
    s->time_style = STYLES[style - STYLE_LETTERS] - (take(parse, '-') ? 1 : 0);
  } else if (ascii_upper(kind) == 'T') {
    ++parse->p;
    size_t separator = std::strlen(parse->time_separator);
    bool kept = take(parse, '-');
    // An empty separator would match any text, hence the test of its length.
    if (!kept && separator && std::strncmp(parse->p, parse->time_separator, separator) == 0) {
      parse->p += separator;
      kept = true;
    }
    s->time_separator_on = kept;
  } else {
    return refuse(parse, "Illegal ISO8601 time format: %c\n", kind);
  }
  // Undoes an earlier D, so DI:C ends with 0 but I:CD with 1.
  s->delta_days = 0;
  return true;
}

bool weekday_letters(TimeLetterParse* parse) {
  int style = 2;
  if (take(parse, '-'))
    style = 1;
  else if (take(parse, '+'))
    style = 3;
  else if (take(parse, '#'))
    style = 4;
  parse->settings->weekday_style = style;
  return true;
}

bool one_letter(TimeLetterParse* parse) {
  Settings* s = parse->settings;
  char letter = *parse->p++;
  switch (ascii_upper(letter)) {
    case 'A':
    case 'C':
    case 'W':
      add_time_field(parse, ascii_upper(letter));
      return true;
    case '=':
      s->keep_access_time = !s->keep_access_time;
      return true;
    case 'D':
      return delta_letters(parse);
    case 'F':
      s->time_accuracy = 0;
      return true;
    case 'S':
      s->time_accuracy = 1;
      return true;
    case 'M':
      s->time_accuracy = 2;
      return true;
    case 'I':
      return iso_letters(parse);
    case 'L':
      // L and U set the same flag, so the later one wins.
      s->times_in_utc = false;
      s->exact_local_conversion = !take(parse, '-');
      return true;
    case 'N':
      s->show_current_time = true;
      return true;
    case 'O':
      return weekday_letters(parse);
    case 'R':
      s->time_style = 4;
      return true;
    case 'X':
      s->time_style = 5;
      return true;
    case 'U':
      s->times_in_utc = true;
      return true;
    case 'Y':
      s->date_order = 2;
      return true;
    default:
      return refuse(parse, "Illegal time format: %c\n", letter);
  }
}

}  // namespace

bool apply_time_letters(const char* value, const char* time_separator, Settings* settings,
                        TimeLetterRefusal* refusal) {
  TimeLetterParse parse = {value, settings, time_separator ? time_separator : "", {}, refusal};
  while (*parse.p)
    if (!one_letter(&parse)) return false;
  // Reached once the whole value is accepted; without A, C or W the fields in force stay.
  if (parse.fields[0]) replace_owned_text(&settings->time_fields, parse.fields);
  return true;
}
