// The name texts that file rows and stream rows both show: the case of /E and /L, and the
// hexadecimal form of /N.
#pragma once
#include <cstddef>
#include <initializer_list>

// Puts `text` in the case that /E or /L asks for, in place.
void apply_name_case(char* text);

// Some bytes of a name: `length` of them from `bytes`.
struct NameBytes {
  const char* bytes;
  size_t length;
};

// Emits the HEX_NAME field: "%02X." for every byte of the parts in turn, without the last ".",
// then a blank.
void emit_hex_name(std::initializer_list<NameBytes> parts);
