/*
 * Turns a file's attribute bits into the text of its column. attribute_text hands a letter setting
 * that equals a fixed form to fixed_text and any other to custom_text. Both build the text from
 * left to right with the append helpers, which take the write position and return the next one.
 * emit_attribute_column has that text built in a stack buffer and emits it as one field.
 */
#include "output/attribute_column.h"

#include <cstring>

#include "cmdline/attribute_letters.h"
#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/failure.h"
#include "output/listing_rows.h"

namespace {

constexpr size_t CUSTOM_LIMIT = 70;
const char LETTERS_ALL[] = "RHSADENTLPCOIVU";

// The fixed forms: their letters, then the bits they add in hexadecimal.
struct FixedForm {
  const char* setting;
  bool all_bits;
  bool unknown_bits;
};
const FixedForm FIXED_FORMS[] = {
    {"RHSAD", false, false},
    {"RHSADENTLPCOIVU", false, false},
    {"XRHSADENTLPCOIVU", true, false},
    {"?XRHSADENTLPCOIVU", true, true},
};

size_t append_letter(char letter, uint32_t attributes, char* out, size_t size, size_t at) {
  // A letter needs room for itself and the NUL; in a full buffer the position stays put and the
  // text keeps its terminator.
  if (at + 1 >= size) return at;
  out[at] = (attribute_bit(letter) & attributes) ? letter : '_';
  out[at + 1] = '\0';
  return at + 1;
}

size_t append_hex(uint32_t bits, char* out, size_t size, size_t at) {
  if (at >= size) return at;
  return at + bounded_format(out + at, size - at, " %08lX", static_cast<unsigned long>(bits));
}

// The unknown bits in hexadecimal, or nine blanks when there are none.
size_t append_unknown(uint32_t attributes, char* out, size_t size, size_t at) {
  uint32_t unknown = attributes & UNKNOWN_ATTRIBUTES;
  if (unknown) return append_hex(unknown, out, size, at);
  if (at >= size) return at;
  return at + bounded_format(out + at, size - at, " %8s", "");
}

size_t fixed_text(const FixedForm& form, uint32_t attributes, char* out, size_t size) {
  // With all_bits the setting starts with "X" or "?X", which are no letters to show, so they come
  // from LETTERS_ALL.
  const char* letters = form.all_bits ? LETTERS_ALL : form.setting;
  size_t at = 0;
  out[0] = '\0';
  for (const char* p = letters; *p; ++p) at = append_letter(*p, attributes, out, size, at);
  if (form.all_bits) at = append_hex(attributes, out, size, at);
  if (form.unknown_bits) at = append_unknown(attributes, out, size, at);
  return at;
}

// Items appear in the order the setting gives them: "XR" shows the hexadecimal bits before the R,
// whereas fixed_text puts them after the letters.
size_t custom_text(const char* letters, uint32_t attributes, char* out, size_t size) {
  size_t at = 0;
  out[0] = '\0';
  for (const char* p = letters; *p && at < CUSTOM_LIMIT; ++p) {
    char c = ascii_upper(*p);
    if (c == 'X') {
      at = append_hex(attributes, out, size, at);
    } else if (c == '?') {
      at = append_unknown(attributes, out, size, at);
    } else if (attribute_bit(c)) {
      at = append_letter(c, attributes, out, size, at);
    } else if (at + 1 < size) {
      out[at++] = *p;
      out[at] = '\0';
    }
  }
  return at;
}

}  // namespace

size_t attribute_text(const char* letters, uint32_t attributes, char* out, size_t size) {
  for (const FixedForm& form : FIXED_FORMS)
    if (std::strcmp(letters, form.setting) == 0) return fixed_text(form, attributes, out, size);
  return custom_text(letters, attributes, out, size);
}

void emit_attribute_column(uint32_t attributes) {
  const char* letters = g_settings.attribute_letters;
  if (!letters || !*letters) return;
  // CUSTOM_LIMIT is tested before an item is added, so the last may pass it: nine characters of
  // hexadecimal begun at 69 end at 78, within these 86 bytes.
  char text[CUSTOM_LIMIT + 16];
  attribute_text(letters, attributes, text, sizeof text);
  emit_field(ATTRIBUTES, "%s ", text);
}
