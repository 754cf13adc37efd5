/*
 * Forms the name texts of listing rows: one function recases a name in place as the settings ask,
 * the other builds a hexadecimal form in a temporary buffer and emits it as a field.
 */
#include "output/name_text.h"

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/memory.h"
#include "output/listing_rows.h"

void apply_name_case(char* text) {
  if (g_settings.name_case == 0) return;
  for (; *text; ++text) *text = g_settings.name_case == 1 ? ascii_upper(*text) : ascii_lower(*text);
}

void emit_hex_name(std::initializer_list<NameBytes> parts) {
  static const char HEX_DIGITS[] = "0123456789ABCDEF";
  size_t total = 0;
  for (const NameBytes& part : parts) total += part.length;
  char* text = static_cast<char*>(counted_alloc_zeroed(3 * total + 1));
  char* out = text;
  for (const NameBytes& part : parts) {
    for (size_t i = 0; i < part.length; ++i) {
      unsigned char c = static_cast<unsigned char>(part.bytes[i]);
      out[0] = HEX_DIGITS[c >> 4];
      out[1] = HEX_DIGITS[c & 15];
      out[2] = '.';
      out += 3;
    }
  }
  // The last dot becomes the terminator; with no bytes at all the zeroed buffer is already an
  // empty text.
  if (out > text) out[-1] = '\0';
  emit_field(HEX_NAME, "%s ", text);
  counted_free(text);
}
