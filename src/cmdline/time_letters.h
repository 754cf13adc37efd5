// The letters of /T:format: which times are shown and how they are rendered.
#pragma once
#include "cmdline/settings.h"

// A refused letter: a message format with one %c and the character it shows.
struct TimeLetterRefusal {
  const char* format;
  char shown;
};

// Applies the letters of `value` from left to right to `settings`. A, C and W, when any is given,
// replace `time_fields` in the order first written. `time_separator` is the locale's time
// separator, which after I:T keeps the separators on as "-" does. Returns false and fills
// `refusal` at the first letter that is not understood; what the letters before it set may stay,
// since a refusal ends the run.
bool apply_time_letters(const char* value, const char* time_separator, Settings* settings,
                        TimeLetterRefusal* refusal);
