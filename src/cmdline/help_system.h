// The help that needs more than a table: the customized help and its store, the customization
// state, and the help of single switches or of the lines that match a pattern.
#pragma once

// nullptr: prints the customized help (the full help without the hidden switches) and ends the
// run. "": prints the customization state ("+" or "-" and each switch key) and ends the run.
// A switch or a "*pattern": prints the help lines of that switch, or the lines that match the
// pattern each with the start of its entry, and returns.
void show_help_selection(const char* text);

// Applies one customization word: "+" shows every switch, "-" hides every switch, "+key" or
// "-key" shows or hides one. A word without a sign or with an unknown key, and a store that
// cannot be changed, end the run with a message.
void apply_help_customization(const char* word);
