// The reader of desktop entries (the ".desktop" files of the applications folders): which
// program an entry runs.
#pragma once
#include <cstddef>
#include <string>

// Reads the desktop entry `text` (`length` bytes, any bytes) and fills `*program` with the
// program its Exec= key runs: the first word of the key's value in the [Desktop Entry] group,
// after the escapes of a string value (\s \n \t \r \\) and the quoting of a command line
// (double quotes, inside which \" \` \$ \\ stand for the character; a backslash outside quotes
// takes the next character as it is). Returns false, leaving `*program` empty, for an entry
// with Hidden=true, without Exec=, with an empty first word or with an unclosed quote.
bool desktop_entry_program(const char* text, size_t length, std::string* program);
