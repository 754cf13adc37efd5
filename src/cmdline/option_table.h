// The table of option letters and the handlers that take their forms.
#pragma once
#include "cmdline/dispatcher.h"

constexpr int MAX_HANDLERS_PER_LETTER = 4;
struct OptionLetter {
  char letter;
  OptionHandler handlers[MAX_HANDLERS_PER_LETTER];
};

// The handlers for an option letter (upper case), or nullptr when the letter is not an option.
const OptionLetter* find_option_letter(char letter);
