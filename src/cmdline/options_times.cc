// The time columns (/T:format, /-T is with the other negated columns) and the attribute column
// (/T, /T+..., /T-).
#include <cstring>

#include "cmdline/option_handlers.h"
#include "cmdline/options_values.h"
#include "cmdline/settings.h"
#include "cmdline/time_letters.h"
#include "control/ascii.h"
#include "control/failure.h"
#include "control/locale_setup.h"
#include "control/memory.h"

namespace {

const char ALL_ATTRIBUTES[] = "RHSADENTLPCOIVU";
const char BASIC_ATTRIBUTES[] = "RHSAD";
const char EXTENDED_ATTRIBUTES[] = "XRHSADENTLPCOIVU";
const char FLAGGED_ATTRIBUTES[] = "?XRHSADENTLPCOIVU";

// The locale's time separator, which after I:T keeps the separators of ISO times; ":" before the
// locale texts are read.
const char* time_separator() {
  return g_locale_formats.time_separator ? g_locale_formats.time_separator : ":";
}

// The fixed attribute sets switch off when the same set is given again.
void toggle_attribute_set(const char* letters) {
  replace_owned_text(&g_settings.attribute_letters,
                     owned_text_is(g_settings.attribute_letters, letters) ? "" : letters);
}

// /T+letters: the letters in upper case, in the order given.
void set_attribute_letters(const char* letters) {
  for (const char* p = letters; *p; ++p)
    if (*p != ' ' && !std::strchr(FLAGGED_ATTRIBUTES, ascii_upper(*p)))
      usage_error("Illegal attribute specified /T+%c", *p);
  char* chosen = counted_strdup(letters);
  for (char* p = chosen; *p; ++p) *p = ascii_upper(*p);
  counted_free(g_settings.attribute_letters);
  g_settings.attribute_letters = chosen;
}

}  // namespace

OptionResult option_times(const OptionArg& option) {
  const char* value = option.value;
  if (!value || std::strcmp(value, "+") == 0) {
    toggle_attribute_set(ALL_ATTRIBUTES);
  } else if (std::strcmp(value, "-") == 0) {
    toggle_attribute_set(BASIC_ATTRIBUTES);
  } else if (strcasecmp_ascii(value, "+X") == 0) {
    toggle_attribute_set(EXTENDED_ATTRIBUTES);
  } else if (std::strcmp(value, "+?") == 0) {
    toggle_attribute_set(FLAGGED_ATTRIBUTES);
  } else if (value[0] == '+') {
    set_attribute_letters(value + 1);
  } else {
    TimeLetterRefusal refusal = {};
    if (!apply_time_letters(value, time_separator(), &g_settings, &refusal))
      usage_error(refusal.format, refusal.shown);
  }
  return OPTION_TAKEN;
}
