// The colour of a listed entry: chosen as its row is emitted, shown in the colour-code column
// (/+D words, /+DX hexadecimal) and applied around the row when it is printed.
#pragma once
#include <cstddef>
#include <cstdint>

struct ListingRow;

// A row's `color` holds ROW_COLOR_CHOSEN together with the entry's colour once the walk has
// chosen it; 0 means that the printer chooses from the row's attributes and extension.
constexpr uint16_t ROW_COLOR_CHOSEN = 0x8000;

// The colour of an entry with `attributes` and the file name `name`: the colour table's entry
// for its attributes or extension, else the default colour. In direct mode a colour from the
// table is applied at once (not while output is suppressed); in collecting mode it is kept in
// the open row. Stream rows call it with their file's attributes and name.
uint16_t begin_entry_color(uint32_t attributes, const char* name);

// Emits the colour-code column when /+D or /+DX is in force: ":C" and two hexadecimal digits
// (/+DX), or ":C", "BRI " for an intense foreground, the foreground, " ON ", "BRI " for an
// intense background and the background as three-letter names, in 19 columns (/+D); blanks for
// COLOR_UNSET.
void emit_color_code_column(uint16_t color);
// The word form of the column's text, into `out` of `size` bytes (cut to fit).
void color_code_words(uint16_t color, char* out, size_t size);

// Sets the colour of a collected row before it is printed (nothing for nullptr or a row without
// text), under the console lock.
void select_row_color(const ListingRow* row);
