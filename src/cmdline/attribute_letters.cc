/*
 * Turns a string of attribute letters into three bit masks by looking each letter up in a fixed
 * table, with prefixes steering which mask receives the next bit. J and L share one bit, so they
 * are interchangeable.
 */
#include "cmdline/attribute_letters.h"

#include "control/ascii.h"
#include "platform/files.h"

namespace {

struct AttributeLetter {
  char letter;
  uint32_t bit;
};

constexpr uint32_t FILE_ATTRIBUTE_VIRTUAL = 0x10000;

const AttributeLetter ATTRIBUTE_LETTERS[] = {
    {'R', FILE_ATTRIBUTE_READONLY},      {'H', FILE_ATTRIBUTE_HIDDEN},
    {'S', FILE_ATTRIBUTE_SYSTEM},        {'D', FILE_ATTRIBUTE_DIRECTORY},
    {'A', FILE_ATTRIBUTE_ARCHIVE},       {'V', FILE_ATTRIBUTE_DEVICE},
    {'N', FILE_ATTRIBUTE_NORMAL},        {'T', FILE_ATTRIBUTE_TEMPORARY},
    {'P', FILE_ATTRIBUTE_SPARSE_FILE},   {'J', FILE_ATTRIBUTE_REPARSE_POINT},
    {'L', FILE_ATTRIBUTE_REPARSE_POINT}, {'C', FILE_ATTRIBUTE_COMPRESSED},
    {'O', FILE_ATTRIBUTE_OFFLINE},       {'I', FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
    {'E', FILE_ATTRIBUTE_ENCRYPTED},     {'U', FILE_ATTRIBUTE_VIRTUAL},
};
static_assert(sizeof(ATTRIBUTE_LETTERS) / sizeof(ATTRIBUTE_LETTERS[0]) == 16,
              "fifteen attributes, J and L naming the same one");

}  // namespace

uint32_t attribute_bit(char letter) {
  char upper = ascii_upper(letter);
  for (const AttributeLetter& entry : ATTRIBUTE_LETTERS)
    if (entry.letter == upper) return entry.bit;
  return 0;
}

bool parse_attribute_letters(const char* text, AttributeMasks* masks, char* bad) {
  *masks = AttributeMasks();
  // `target` receives the next letter and `sticky` is what it falls back to afterwards. "--HS+AR"
  // excludes H and S, puts A in `any`, and requires R because the single "+" also ended the "--".
  uint32_t* sticky = &masks->required;
  uint32_t* target = sticky;
  for (const char* p = text; *p; ++p) {
    if (*p == '+' || *p == '-') {
      uint32_t* chosen = *p == '+' ? &masks->any : &masks->excluded;
      if (p[1] == *p) {
        sticky = chosen;
        ++p;
      } else {
        sticky = &masks->required;
      }
      target = chosen;
      continue;
    }
    uint32_t bit = attribute_bit(*p);
    // Letters before the bad one have already been stored, so the masks are partly filled on
    // failure.
    if (!bit) {
      *bad = *p;
      return false;
    }
    *target |= bit;
    target = sticky;
  }
  return true;
}
