/*
 * Measures, cuts and cleans text by walking it from the front one character at a time. Counting
 * and both kinds of cutting take their widths from next_character, so a cut agrees with the count;
 * that function and make_terminal_safe both leave the judging of sequences to decode_utf8. Each
 * walk first asks whether the display character set is UTF-8 and otherwise treats every byte
 * singly.
 */
#include "control/display_text.h"

#include <cstdint>
#include <cstring>

#include "control/console_output.h"
#include "platform/text_width.h"

namespace {

// Decodes the UTF-8 sequence at `s` (at most `left` bytes). Returns its length with the
// character in `code_point`, or 0 when the bytes begin no valid sequence (a stray continuation
// byte, a cut sequence, an overlong form, a surrogate, a value past U+10FFFF).
size_t decode_utf8(const unsigned char* s, size_t left, uint32_t* code_point) {
  unsigned char lead = s[0];
  size_t length;
  uint32_t smallest;
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, smallest = 0x80, *code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, smallest = 0x800, *code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, smallest = 0x10000, *code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (length > left) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    *code_point = (*code_point << 6) | (s[i] & 0x3F);
  }
  uint32_t c = *code_point;
  // The length alone doesn't prove a sequence valid: E0 80 80 decodes to 0, below 0x800, and is
  // refused as overlong. On such a refusal code_point has already been written, so callers must
  // test the returned length first.
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

struct Character {
  size_t bytes;
  uint32_t columns;
};

// The character at `text` (`left` > 0 bytes remain) under a UTF-8 character set.
Character next_character(const char* text, size_t left) {
  auto s = reinterpret_cast<const unsigned char*>(text);
  if (s[0] < 0x80) return {1, 1};
  uint32_t code_point = 0;
  size_t length = decode_utf8(s, left, &code_point);
  if (length == 0) return {1, 1};
  int columns = character_columns(code_point);
  return {length, columns < 0 ? 1u : static_cast<uint32_t>(columns)};
}

}  // namespace

uint32_t text_columns(const char* text, size_t length) {
  if (!display_charset_is_utf8()) return static_cast<uint32_t>(length);
  uint32_t columns = 0;
  size_t at = 0;
  while (at < length) {
    // Bytes below 0x80 take one column each: a run of them is counted eight bytes at a time.
    while (length - at >= 8) {
      // The mask tests the top bit of all eight bytes at once, whatever the byte order; memcpy
      // allows any alignment.
      uint64_t word;
      std::memcpy(&word, text + at, sizeof word);
      if ((word & 0x8080808080808080u) != 0) break;
      at += 8;
      columns += 8;
    }
    // The run may have consumed the whole text, and next_character needs at least one byte.
    if (at == length) break;
    Character c = next_character(text + at, length - at);
    at += c.bytes;
    columns += c.columns;
  }
  return columns;
}

uint32_t text_columns(const char* text) {
  return text_columns(text, std::strlen(text));
}

size_t text_prefix(const char* text, size_t length, uint32_t columns, uint32_t* used) {
  size_t at = 0;
  uint32_t taken = 0;
  if (!display_charset_is_utf8()) {
    at = length < columns ? length : columns;
    taken = static_cast<uint32_t>(at);
  } else {
    while (at < length) {
      Character c = next_character(text + at, length - at);
      // A wide character is never split: with 3 columns and two characters of width 2, the second
      // would make 4, so one is kept and used is 2.
      if (taken + c.columns > columns) break;
      at += c.bytes;
      taken += c.columns;
    }
  }
  if (used) *used = taken;
  return at;
}

size_t text_suffix_start(const char* text, size_t length, uint32_t columns, uint32_t* used) {
  uint32_t remaining = text_columns(text, length);
  size_t at = 0;
  if (!display_charset_is_utf8()) {
    at = length > columns ? length - columns : 0;
    remaining = static_cast<uint32_t>(length - at);
  } else {
    // Characters are dropped from the front until the rest fits: three of width 2 with 3 columns
    // go 6, 4, 2, leaving the last one.
    while (at < length && remaining > columns) {
      Character c = next_character(text + at, length - at);
      at += c.bytes;
      remaining -= c.columns;
    }
  }
  if (used) *used = remaining;
  return at;
}

bool listing_on_terminal() {
  return !g_output.redirected && !g_output.stdout_to_file;
}

size_t make_terminal_safe(char* text) {
  bool utf8 = display_charset_is_utf8();
  size_t length = std::strlen(text);
  size_t out = 0;
  for (size_t at = 0; at < length;) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
      text[out++] = '?';
      ++at;
      continue;
    }
    if (byte < 0x80 || !utf8) {
      text[out++] = text[at++];
      continue;
    }
    uint32_t code_point = 0;
    size_t sequence =
        decode_utf8(reinterpret_cast<const unsigned char*>(text + at), length - at, &code_point);
    if (sequence == 0 || code_point < 0xA0) {
      text[out++] = '?';
      // Only the offending byte is skipped, so what follows is judged afresh: E2 41 becomes "?A".
      at += sequence == 0 ? 1 : sequence;
      continue;
    }
    // The regions can overlap, since out trails at by less than a sequence after a small shrink.
    std::memmove(text + out, text + at, sequence);
    out += sequence;
    at += sequence;
  }
  text[out] = '\0';
  return out;
}

size_t make_safe_for_listing(char* text) {
  return listing_on_terminal() ? make_terminal_safe(text) : std::strlen(text);
}
