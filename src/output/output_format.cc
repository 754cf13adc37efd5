/*
 * Turns the text of an output format into elements, one per call of parse_format_element, which
 * splits off the width prefix and hands checksum and time letters to their own readers. An element
 * tells how many characters it took, and the caller advances by that much until the terminator.
 * Elements point into the format text, and format_error_message quotes from it, so the format must
 * outlive them.
 */
#include "output/output_format.h"

#include <cstring>

#include "control/ascii.h"
#include "control/failure.h"
#include "output/listing_rows.h"

namespace {

// The letters that name one slot directly.
struct SlotLetter {
  char letter;
  int slot;
};
// Searched with the upper-case letter. P, N, F, D, M and T are taken by parse_format_element
// before this table is asked, so an entry for one of them would have no effect.
const SlotLetter SLOT_LETTERS[] = {
    {'E', EXTENSION},  {'O', OWNER},      {'C', COMPRESSED},      {'S', SIZE},
    {'B', ATTRIBUTES}, {'@', LINKS},      {'V', VERSION},         {'W', NAME_WIDTH},
    {'H', HEX_NAME},   {'I', UNIQUE_ID},  {'L', JUNCTION_TARGET}, {'J', JUNCTION_TARGET},
    {'_', FRAGMENTS},  {';', COLOR_CODE}, {'+', DESCRIPTION},
};

struct ShaName {
  const char* name;
  int slot;
};
const ShaName SHA_NAMES[] = {
    {"SHA1", SHA1}, {"SHA224", SHA224}, {"SHA256", SHA256}, {"SHA384", SHA384}, {"SHA512", SHA512},
};
static_assert(sizeof SHA_NAMES / sizeof SHA_NAMES[0] == SHA512 - SHA1 + 1, "one name per SHA slot");

const char PREFIX_CHARS[] = "-0123456789.";

// strchr also finds the terminator of PREFIX_CHARS, so without the test for NUL a prefix would run
// on past the end of the format.
bool is_prefix_char(char c) {
  return c != '\0' && std::strchr(PREFIX_CHARS, c) != nullptr;
}

// `word` must be in upper case. A text that ends early differs at its NUL, so nothing past it is
// read.
bool starts_with_word(const char* text, const char* word) {
  for (; *word; ++text, ++word)
    if (ascii_upper(*text) != *word) return false;
  return true;
}

// The group of a time-field letter: creation for C, last write for W, last access otherwise.
int stamp_of_group(char time_field) {
  if (time_field == 'C') return CREATION_STAMP;
  if (time_field == 'W') return WRITE_STAMP;
  return ACCESS_STAMP;
}

// M followed by C, M or SHA...; `at` is the M.
void read_checksum(const char* at, FormatElement* out) {
  char which = ascii_upper(at[1]);
  out->kind = FORMAT_SLOT;
  if (which == 'C' || which == 'M') {
    out->slot = which == 'C' ? CRC32 : MD5;
    out->length += 2;
    return;
  }
  // Taken as malformed until a SHA name matches. error_at stays set after a match too, so `error`
  // alone tells whether the element is malformed.
  out->kind = FORMAT_NOTHING;
  out->error_at = at;
  if (which != 'S') {
    out->error = FORMAT_BAD_CHECKSUM_LETTER;
    // At the end of the format only the M is there to take; counting two would step over the NUL.
    out->length += which ? 2 : 1;
    return;
  }
  // The longest SHA name comes first where one name begins another.
  for (const ShaName& sha : SHA_NAMES) {
    if (!starts_with_word(at + 1, sha.name)) continue;
    out->kind = FORMAT_SLOT;
    out->slot = sha.slot;
    out->length += 1 + std::strlen(sha.name);
    return;
  }
  out->error = FORMAT_BAD_SHA_NAME;
  out->length += 2;
}

// T, an optional piece letter Y, M, D or T, then the time-field letter; `at` is the T.
void read_time(const char* at, FormatElement* out) {
  const char* p = at + 1;
  char piece = ascii_upper(*p);
  if (piece == 'Y' || piece == 'M' || piece == 'D' || piece == 'T') {
    out->time_piece = piece;
    ++p;
  }
  char field = ascii_upper(*p);
  out->time_field = field;
  if (field) ++p;
  out->length += static_cast<size_t>(p - at);
  int stamp = stamp_of_group(field);
  static const char PIECES[] = "YMDT";
  out->kind = FORMAT_SLOT;
  // The four piece slots lie just before their stamp's slot, in the order of PIECES: for TDW, D
  // has index 2, which gives WRITE_STAMP - 2.
  out->slot =
      out->time_piece ? stamp - 4 + static_cast<int>(std::strchr(PIECES, piece) - PIECES) : stamp;
  // The slot already holds a last-access one here, so callers must test `error` before they use
  // it.
  if (field != 'A' && field != 'C' && field != 'W') {
    out->error = FORMAT_BAD_TIME_FIELD;
    out->error_at = at + 1;
  }
}

bool read_slot_letter(char letter, FormatElement* out) {
  for (const SlotLetter& entry : SLOT_LETTERS) {
    if (entry.letter != letter) continue;
    out->kind = FORMAT_SLOT;
    out->slot = entry.slot;
    out->length += 1;
    return true;
  }
  return false;
}

}  // namespace

void parse_format_element(const char* text, FormatElement* out) {
  *out = FormatElement{};
  out->slot = -1;
  out->prefix = text;
  while (is_prefix_char(text[out->prefix_length])) ++out->prefix_length;
  out->length = out->prefix_length;
  const char* at = text + out->prefix_length;
  char letter = ascii_upper(*at);
  out->letter = letter;
  switch (letter) {
    case '\0':  // a prefix at the end of the format
      out->kind = FORMAT_NOTHING;
      return;
    case '"': {
      const char* close = std::strchr(at + 1, '"');
      size_t body = close ? static_cast<size_t>(close - at - 1) : std::strlen(at + 1);
      out->kind = FORMAT_LITERAL;
      out->letter = 0;
      out->literal = at + 1;
      out->literal_length = body;
      // A literal drops its prefix but still counts the prefix's characters: 12"ab" takes six
      // characters and gives the literal ab.
      out->prefix_length = 0;
      out->length += 1 + body + (close ? 1 : 0);
      return;
    }
    case 'P':
    case 'N':
    case 'F':
    case 'D':
      out->kind = letter == 'P'   ? FORMAT_PATH
                  : letter == 'N' ? FORMAT_NAME_ROOT
                  : letter == 'F' ? FORMAT_FULL_NAME
                                  : FORMAT_FIRST_STAMP;
      out->length += 1;
      return;
    case 'M':
      read_checksum(at, out);
      return;
    case 'T':
      read_time(at, out);
      return;
    default:
      if (read_slot_letter(letter, out)) return;
      out->kind = FORMAT_LITERAL;
      out->letter = 0;
      out->literal = at;
      out->literal_length = 1;
      out->prefix_length = 0;
      out->length += 1;
      return;
  }
}

// The loop ends because each element takes at least one character. On success `out` holds the last
// element, and an empty format leaves it untouched.
FormatError check_output_format(const char* format, FormatElement* out) {
  for (const char* p = format; *p; p += out->length) {
    parse_format_element(p, out);
    if (out->error != FORMAT_OK) return out->error;
  }
  return FORMAT_OK;
}

void format_error_message(const FormatElement* element, char* buffer, size_t size) {
  switch (element->error) {
    case FORMAT_BAD_CHECKSUM_LETTER:
      bounded_format(buffer, size,
                     "The output format specifies an illegal checksum field: /O:M%.1s\n",
                     element->error_at + 1);
      return;
    case FORMAT_BAD_SHA_NAME:
      bounded_format(buffer, size, "The sort order specifies an illegal checksum field: /O:%s\n",
                     element->error_at);
      return;
    case FORMAT_BAD_TIME_FIELD:
      bounded_format(buffer, size, "The output format specifies an illegal time field /(T%s)\n",
                     element->error_at);
      return;
    case FORMAT_OK:
      break;
  }
  if (size) buffer[0] = '\0';
}

// A 0 before the width is skipped, not read as zero padding: -012.5 gives left, width 12 and
// precision 5. A bare point, as in 12., gives precision 0, which differs from the -1 of a prefix
// without one.
FormatPrefix read_format_prefix(const char* prefix, size_t length) {
  FormatPrefix result = {false, 0, -1};
  size_t i = 0;
  for (; i < length && (prefix[i] == '-' || prefix[i] == '0'); ++i)
    if (prefix[i] == '-') result.left = true;
  auto number = [&](int* value) {
    *value = 0;
    for (; i < length && prefix[i] >= '0' && prefix[i] <= '9'; ++i) {
      *value = *value * 10 + (prefix[i] - '0');
      // Capping after each digit keeps the next step at 327679 or less, so a long run of digits
      // cannot overflow an int.
      if (*value > MAX_FORMAT_WIDTH) *value = MAX_FORMAT_WIDTH;
    }
  };
  number(&result.width);
  if (i < length && prefix[i] == '.') {
    ++i;
    number(&result.precision);
  }
  // Whatever follows is no part of a printf conversion and is ignored.
  return result;
}

int stamp_slot_for(char time_field) {
  switch (ascii_upper(time_field)) {
    case 'A':
      return ACCESS_STAMP;
    case 'C':
      return CREATION_STAMP;
    case 'W':
      return WRITE_STAMP;
    default:
      return -1;
  }
}
