// The colour table: which colour an entry gets from its attributes and its extension. Filled from
// COLORDIR, colour files and /R:?definitions; lives until the clean-up at the end of the run.
#pragma once
#include <cstddef>
#include <cstdint>

#include "match/pattern_list.h"

// One definition, in the order the definitions were read.
struct ColorTable {
  char* pattern;            // owned, lower case, without a leading dot; "" for ".NONE"
  uint32_t attribute_mask;  // an entry with one of these attribute bits matches; 0 for extensions
  uint16_t color;           // console attributes
  bool no_extension;        // ".NONE": matches exactly the names without an extension
  MatchFn matcher;          // the matcher in force at definition; nullptr: the default one
  ColorTable* next;
};

// Appends the definitions of `text` ("exe com:bright red;txt:green") to the table. A group is
// the blank-separated words before the next ":" and the colour after it up to the next ";".
// ".DEF", ".WIN" and ".GREP" choose the matcher of later entries (none, wildcard, regular
// expression) for the rest of the run; ".NONE" matches names without an extension; an attribute
// name (DIR, HIDDEN, ...) matches by attribute. A remainder without ":" prints "Malformed color
// definition for extensions ..." and ends the run; an unknown colour word ends it as well.
void parse_color_definitions(const char* text);

// Reads the definitions of the COLORDIR environment variable, when it is set.
void read_color_environment();

// Fills `color` with the colour of the first entry that matches `attributes` (a shared bit) or
// the lower-case `extension` (given without its dot) and returns true; returns false when none
// matches, leaving `color` alone.
bool find_color(uint32_t attributes, const char* extension, uint16_t* color);
// The colour of the first matching entry, else the default colour.
uint16_t lookup_color(uint32_t attributes, const char* extension);

// Writes the extension of `name` (after its last dot, "" without one) in lower case into `out`
// of `size` bytes, cut to fit.
void color_extension(const char* name, char* out, size_t size);

// The first entry, or nullptr when the table is empty.
const ColorTable* color_table();
bool color_table_empty();
// Every attribute bit that some entry of the table tests (0 for an empty table).
uint32_t color_tested_attributes();

// Checks the pattern of every entry that is matched as a regular expression; a malformed one
// ends the run through the usage error "/R: or ColorDir= invalid regular pattern: '...'".
void validate_color_patterns();

// Releases every entry (/D-); the matcher choice stays.
void clear_color_table();
// Releases every entry and forgets the matcher choice (the end of the run).
void release_color_table();
