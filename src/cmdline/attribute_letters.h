// The attribute letters of /A: and their FILE_ATTRIBUTE bits.
#pragma once
#include <cstdint>

// The bit of an attribute letter (either case), or 0 when the letter names none.
uint32_t attribute_bit(char letter);

struct AttributeMasks {
  uint32_t required;  // all of these
  uint32_t excluded;  // none of these
  uint32_t any;       // one or more of these (when not 0)
};

// Reads /A: letters from left to right into fresh masks. A letter goes to `required` unless a
// prefix chose another mask: "+" sends the next letter to `any`, "-" to `excluded`; "++" and
// "--" keep that mask until the next prefix. Returns false at the first character that is
// neither a prefix nor a letter, with `*bad` set to it.
bool parse_attribute_letters(const char* text, AttributeMasks* masks, char* bad);
