#include "output/order_key.h"

#include <bit>
#include <cstring>

#include "cmdline/settings.h"
#include "output/listing_rows.h"
#include "output/row_compare.h"

OrderKeyPlan plan_order_keys(const char* order) {
  OrderKeyPlan plan = {false, false, false, g_settings.name_order_mode};
  if (g_settings.trace || (plan.mode != 0 && plan.mode != 1)) return plan;
  const char* p = order;
  if (*p == 'R') {
    plan.reversed = true;
    ++p;
  }
  if (*p == 'G') {
    plan.folders_first = true;
    ++p;
  }
  plan.usable = *p == 'N';
  return plan;
}

namespace {

// The end of the run of decimal digits that starts at `at`, not past `bound`.
uint32_t digit_run_end(const char* text, uint32_t at, uint32_t bound) {
  while (at < bound && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// Keys read at most the first KEY_READ characters of a name, well inside its bound, so that
// they never depend on where a comparison would have stopped.
constexpr uint32_t KEY_READ = 256;
constexpr int KEY_BYTES = sizeof(OrderKey);
constexpr uint8_t DIGIT_RUN = '0' + 128;  // between the encodings of "/" and ":"

// The key bytes of a name from position `n` on (the folder mark before them); the number of
// bytes that the name gives when it ends within the key (complete), KEY_BYTES when it fills
// the key, or -1 when its start is too long to encode. `bytes` has room for a digit run's two
// header bytes past the end of the key.
// Eight bytes as a number whose most significant byte is the first.
inline uint64_t big_endian_word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// The key byte of each character in a name order mode, or SPECIAL_CHARACTER for the characters
// that the key encodes otherwise: the end of the name, and digits in the numeric mode.
constexpr uint16_t SPECIAL_CHARACTER = 0x100;
struct KeyByteTable {
  uint16_t of[256];
};
constexpr KeyByteTable make_key_bytes(bool numeric) {
  KeyByteTable table = {};
  for (int c = 0; c < 256; ++c) {
    bool special = c == 0 || (numeric && c >= '0' && c <= '9');
    // Signed characters folded to upper case, moved into 0..255 with their order kept; or
    // folded to lower case as unsigned bytes.
    int byte = numeric ? fold_upper(static_cast<signed char>(c)) + 128 : fold_lower(c);
    table.of[c] = special ? SPECIAL_CHARACTER : static_cast<uint16_t>(byte);
  }
  return table;
}
constexpr KeyByteTable NUMERIC_KEY_BYTES = make_key_bytes(true);
constexpr KeyByteTable ASCII_KEY_BYTES = make_key_bytes(false);

template <bool NUMERIC>
int name_key_bytes(const char* text, uint8_t* bytes, int n) {
  const KeyByteTable& table = NUMERIC ? NUMERIC_KEY_BYTES : ASCII_KEY_BYTES;
  uint32_t i = 0;
  while (n < KEY_BYTES) {
    if (i >= KEY_READ) return -1;
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint16_t byte = table.of[c];
    if (byte != SPECIAL_CHARACTER) {
      bytes[n++] = static_cast<uint8_t>(byte);
      ++i;
      continue;
    }
    if (c == '\0') {
      bytes[n++] = NUMERIC ? 128 : 0;  // a name's end sorts as its signed value
      return n;
    }
    // A digit run: its length without leading zeros, then its digits.
    while (i < KEY_READ && text[i] == '0') ++i;
    uint32_t end = digit_run_end(text, i, KEY_READ);
    if (end >= KEY_READ) return -1;
    bytes[n++] = DIGIT_RUN;
    bytes[n++] = static_cast<uint8_t>(end - i);
    for (; i < end && n < KEY_BYTES; ++i) bytes[n++] = static_cast<uint8_t>(text[i]);
    i = end;
  }
  return KEY_BYTES + 1;
}

}  // namespace

bool row_order_key(const OrderKeyPlan& plan, const ListingRow* row, OrderKey* key, bool* complete) {
  if (complete) *complete = false;
  const FieldSpan& span = row_span(row, NAME);
  if (!plan.usable || row->parent || span.start == EMPTY_SPAN) return false;
  if (static_cast<uint32_t>(span.length) < KEY_READ + 16) return false;
  const char* text = row->text + span.start;
  uint8_t bytes[KEY_BYTES + 2] = {};
  int n = 0;
  if (plan.folders_first) bytes[n++] = row->is_directory ? 0 : 1;
  n = plan.mode == 0 ? name_key_bytes<false>(text, bytes, n) : name_key_bytes<true>(text, bytes, n);
  if (n < 0) return false;
  if (complete) *complete = n <= KEY_BYTES;
  *key = static_cast<OrderKey>(big_endian_word(bytes)) << 64 | big_endian_word(bytes + 8);
  return true;
}
