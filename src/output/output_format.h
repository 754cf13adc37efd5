// The output format language of /( and /{: a sequence of elements, each an optional width and
// precision prefix followed by a field letter, a quoted literal or a plain character.
#pragma once
#include <cstddef>
#include <cstdint>

enum FormatElementKind {
  FORMAT_SLOT,         // a field of the row, `slot`
  FORMAT_PATH,         // P: the path without the name
  FORMAT_NAME_ROOT,    // N: the name without its extension
  FORMAT_FULL_NAME,    // F: the name with its extension
  FORMAT_FIRST_STAMP,  // D: the stamp of the first shown time field
  FORMAT_LITERAL,      // "text" or a character that is no field letter: printed as it stands
  FORMAT_NOTHING,      // a malformed element (or a prefix at the end): prints nothing
};

enum FormatError {
  FORMAT_OK,
  FORMAT_BAD_CHECKSUM_LETTER,  // M followed by a letter other than C, M, S
  FORMAT_BAD_SHA_NAME,         // MS... that names no known SHA digest
  FORMAT_BAD_TIME_FIELD,       // T with a time-field letter other than A, C, W
};

// One element of a format. `prefix` and `literal` point into the format text.
struct FormatElement {
  FormatElementKind kind;
  int slot;            // FORMAT_SLOT: the FieldSlot
  char letter;         // the field letter in upper case (0 for a literal)
  char time_field;     // T elements: the time-field letter as written, upper case
  char time_piece;     // T elements: 'Y', 'M', 'D', 'T' or 0 for the whole stamp
  const char* prefix;  // the run of "-0123456789." before the letter
  size_t prefix_length;
  const char* literal;  // FORMAT_LITERAL: the characters to print
  size_t literal_length;
  size_t length;         // characters of the format that the element takes (at least 1)
  FormatError error;     // why the element is malformed
  const char* error_at;  // where the error message quotes the format from
};

// Reads the element that starts at `text` (not at its end) into `out`; never looks past the
// terminating NUL. A literal without its closing quote runs to the end of the format.
void parse_format_element(const char* text, FormatElement* out);

// Checks a whole format: returns FORMAT_OK, or the first error with `out` describing the element.
FormatError check_output_format(const char* format, FormatElement* out);

// Writes the usage message of a malformed element into `buffer` (always terminated).
void format_error_message(const FormatElement* element, char* buffer, size_t size);

// The printf reading of a prefix: left alignment, minimum width, maximum characters
// (-1: no maximum). Widths and precisions are capped at MAX_FORMAT_WIDTH.
struct FormatPrefix {
  bool left;
  int width;
  int precision;
};
constexpr int MAX_FORMAT_WIDTH = 32767;
FormatPrefix read_format_prefix(const char* prefix, size_t length);

// The stamp slot of a time-field letter (A, C, W in either case), or -1.
int stamp_slot_for(char time_field);
