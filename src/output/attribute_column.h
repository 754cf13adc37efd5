// The attribute column (/T, /T-, /T+X, /T+?, /T+letters): a letter or "_" per attribute, and
// the attribute bits in hexadecimal where asked for.
#pragma once
#include <cstddef>
#include <cstdint>

// The attribute bits that no letter names.
constexpr uint32_t UNKNOWN_ATTRIBUTES = 0xFFFE8008u;

// Writes the column text for `attributes` by the letter setting `letters` into `out` of `size`
// bytes (without the closing blank). Returns its length.
size_t attribute_text(const char* letters, uint32_t attributes, char* out, size_t size);

// Emits the ATTRIBUTES field ("%s ") with the attribute text; nothing when no letters are set.
void emit_attribute_column(uint32_t attributes);
