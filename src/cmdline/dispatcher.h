// The option dispatcher: every argument text passes here once in each of three passes.
#pragma once

// One option as the handlers see it: the whole text, its letter (upper case) and its value
// (the text after the letter with one ":" skipped; nullptr when the option has no value at all,
// which differs from an empty value).
struct OptionArg {
  char* text;
  char letter;
  char* value;
};

enum OptionResult { OPTION_TAKEN, OPTION_NOT_MINE };
// A handler takes the forms of its letter that it knows and leaves the others.
using OptionHandler = OptionResult (*)(const OptionArg& option);

// Pass 0: only tracing and the default colour. Pass 1: every option fills the settings and
// plain arguments are checked. Pass 2: help output and the walks of the path arguments.
void dispatch_argument(char* text, int pass, bool* path_given);

// The pass being dispatched (0, 1 or 2).
int current_pass();

// Ends the run with "Illegal argument: %s".
[[noreturn]] void illegal_argument(const char* text);

// Marks the /[! pattern list as open: the following plain words belong to it until one that
// holds "]".
void open_pattern_list();

// The accumulated argument echo of /D:C (" \"arg\"" per argument), or "".
const char* argument_echo();
void release_argument_echo();
