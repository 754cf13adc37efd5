// Applying colours to the output: the console attributes, or ANSI sequences under /R:*ANSI.
#pragma once
#include <cstdint>

// Applies a colour to standard output (nothing when colouring is off, the colour table is empty,
// output is not the console without ANSI mode, or the colour is already in force).
void set_color(uint16_t attributes);
// Under the console lock: puts the default colour back when a restore is due.
void reset_color();
// Under the console lock: restores the default colour once and lets no later restore run
// (used by Ctrl-C at the prompt and by the interrupt handler).
void restore_color_and_stop_restores();
// The number of entries of the colour table (0: no colours are ever set).
int color_table_size();
// Installs the table size (the colour table calls this as it grows or is emptied).
void set_color_table_size(int entries);
