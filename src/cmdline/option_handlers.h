// The option handlers, grouped by the file that holds them. Each takes the forms of its letter
// that it knows (OPTION_TAKEN) and leaves the others (OPTION_NOT_MINE); a form it knows with a
// value it refuses ends the run with its own message.
#pragma once
#include "cmdline/dispatcher.h"

// options_control.cc: output, pauses, diagnostics and help.
OptionResult option_help(const OptionArg& option);          // /? and its values
OptionResult option_debug_letters(const OptionArg& option); // /D:letters
OptionResult option_pause_screen(const OptionArg& option);  // /P
OptionResult option_pause_always(const OptionArg& option);  // /+P
OptionResult option_pause_never(const OptionArg& option);   // /-P
OptionResult option_output(const OptionArg& option);        // />n, />:file
