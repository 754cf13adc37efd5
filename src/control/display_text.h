// Names as a terminal shows them: how many columns a text takes, where to cut it so that it
// fits, and the safe form of a name that reaches a terminal.
//
// Under a UTF-8 character set (platform/text_width.h) a character takes its display columns
// (a wide East Asian character 2, a combining mark 0); a byte that begins no valid sequence and
// a character that is not printable take one column each, as the "?" that a terminal is shown
// for them. Under any other character set every byte is one column.
#pragma once
#include <cstddef>
#include <cstdint>

// The columns of `length` bytes of `text`.
uint32_t text_columns(const char* text, size_t length);
// The columns of a terminated text.
uint32_t text_columns(const char* text);

// The number of bytes of the longest start of `text` (`length` bytes) that takes at most
// `columns` columns, cut between characters (never inside a UTF-8 sequence; characters of no
// width that follow the last one kept stay with it). `used`, when not null, gets the columns of
// that start.
size_t text_prefix(const char* text, size_t length, uint32_t columns, uint32_t* used);

// The byte offset where the longest end of `text` (`length` bytes) that takes at most `columns`
// columns begins, between characters (a character of no width stays with the one before it
// whenever that one fits). `used`, when not null, gets the columns of that end.
size_t text_suffix_start(const char* text, size_t length, uint32_t columns, uint32_t* used);

// True when the listing goes to a terminal: standard output was one at start and /> did not
// send it to a file.
bool listing_on_terminal();

// Replaces, in place, what a terminal would act on instead of showing: every C0 control and
// DEL, and under UTF-8 every C1 control (its two bytes become one "?") and every byte that
// begins no valid sequence, each by "?". The text never grows; returns its new length.
size_t make_terminal_safe(char* text);
// make_terminal_safe when the listing goes to a terminal; pipes and files get the bytes as
// they are. Returns the length of the text.
size_t make_safe_for_listing(char* text);
