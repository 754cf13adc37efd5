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

// Eight bytes as a number whose most significant byte is the first.
inline uint64_t big_endian_word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// The key byte of each character in the numeric name order mode, or SPECIAL_CHARACTER for the
// characters that the key encodes otherwise: the end of the name, and digits.
constexpr uint16_t SPECIAL_CHARACTER = 0x100;
struct KeyByteTable {
  uint16_t of[256];
};
constexpr KeyByteTable make_numeric_key_bytes() {
  KeyByteTable table = {};
  for (int c = 0; c < 256; ++c) {
    bool special = c == 0 || (c >= '0' && c <= '9');
    // Signed characters folded to upper case, moved into 0..255 with their order kept.
    int byte = fold_upper(static_cast<signed char>(c)) + 128;
    table.of[c] = special ? SPECIAL_CHARACTER : static_cast<uint16_t>(byte);
  }
  return table;
}
constexpr KeyByteTable NUMERIC_KEY_BYTES = make_numeric_key_bytes();

// The numeric key bytes of a name from position `n` on (the folder mark before them), a
// character at a time, for the names whose key the window does not hold: the number of bytes
// that the name gives when it ends within the key (complete), more than KEY_BYTES when it fills
// the key, or -1 when its start is too long to encode. `bytes` has room for a digit run's two
// header bytes past the end of the key.
int numeric_key_bytes(const char* text, uint8_t* bytes, int n) {
  const KeyByteTable& table = NUMERIC_KEY_BYTES;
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
      bytes[n++] = 128;  // a name's end sorts as its signed value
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

// The key of a name from the first 16 bytes of its text, worked on all at once. The text that
// a comparison reads runs from the name to the row's terminator; its length is known, so no
// byte past the terminator is read. Names whose key needs more of the text than those 16 bytes
// (a digit run that reaches the end of them, leading zeros that leave the key short) are left
// to numeric_key_bytes.
constexpr uint32_t WINDOW = 16;

// Eight bytes as a number whose least significant byte is the first.
inline uint64_t little_endian_word(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}
inline uint64_t little_endian_half(const char* bytes) {
  uint32_t half;
  std::memcpy(&half, bytes, sizeof half);
  if constexpr (std::endian::native == std::endian::big) half = __builtin_bswap32(half);
  return half;
}

// The first `n` bytes of `text` (n at most 16) as two little-endian words, zero past `n`: two
// loads that may overlap, none past text + n.
void load_window(const char* text, uint32_t n, uint64_t words[2]) {
  if (n >= 8) {
    words[0] = little_endian_word(text);
    words[1] = n > 8 ? little_endian_word(text + n - 8) >> (8 * (WINDOW - n)) : 0;
  } else if (n >= 4) {
    words[0] = little_endian_half(text) | little_endian_half(text + n - 4) << (8 * (n - 4));
    words[1] = 0;
  } else {
    uint64_t word = 0;
    for (uint32_t i = 0; i < n; ++i)
      word |= static_cast<uint64_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    words[0] = word;
    words[1] = 0;
  }
}

// Sixteen bytes that are worked on at once (the compiler's vector types: single instructions
// where the processor has them, byte loops elsewhere).
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef char Chars16 __attribute__((vector_size(16)));

inline Bytes16 splat(uint8_t byte) {
  return Bytes16{} + byte;
}
// A byte of 0xFF where `bytes` lies in [low, low + count), 0 elsewhere.
inline Bytes16 bytes_within(Bytes16 bytes, uint8_t low, uint8_t count) {
  return reinterpret_cast<Bytes16>(bytes - splat(low) < splat(count));
}
// Bit i set where byte i of a comparison's result is set.
inline uint32_t byte_flags(Bytes16 mask) {
#if defined(__SSE2__)
  return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<Chars16>(mask)));
#else
  constexpr uint64_t ONES = 0x0101010101010101ull;
  uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  uint32_t flags = 0;
  for (int h = 0; h < 2; ++h) {
    uint64_t highs = (halves[h] >> 7) & ONES;
    flags |= static_cast<uint32_t>((highs * 0x0102040810204080ull) >> 56) << (8 * h);
  }
  return flags;
#endif
}

// The first 16 bytes of the text that a comparison reads, zero past its end.
struct KeyWindow {
  Bytes16 raw;
  uint32_t length;  // bytes before the first zero, at most WINDOW
  bool more;        // the text goes on past the window
};

KeyWindow read_window(const char* text, uint32_t length) {
  KeyWindow window;
  window.more = length > WINDOW;
  uint64_t words[2];
  load_window(text, window.more ? WINDOW : length, words);
  if constexpr (std::endian::native == std::endian::big) {
    words[0] = __builtin_bswap64(words[0]);
    words[1] = __builtin_bswap64(words[1]);
  }
  std::memcpy(&window.raw, words, sizeof window.raw);
  uint32_t zeros = byte_flags(reinterpret_cast<Bytes16>(window.raw == splat(0)));
  window.length = zeros ? static_cast<uint32_t>(__builtin_ctz(zeros)) : WINDOW;
  if (zeros) window.more = false;
  return window;
}

// The ASCII key: the bytes folded to lower case up to the end of the name, whose 0 is the
// end's key byte.
int ascii_window_key(const KeyWindow& window, uint8_t* bytes, int n) {
  Bytes16 folded = window.raw + (bytes_within(window.raw, 'A', 26) & splat(32));
  std::memcpy(bytes + n, &folded, WINDOW);
  int used = n + static_cast<int>(window.length) + 1;
  return window.more || used > KEY_BYTES ? KEY_BYTES + 1 : used;
}

// The numeric key of a window with one digit run, at [run_start, run_end), that ends before
// the window does or with the name: the folded bytes before it, the run's header and its
// digits without leading zeros, the folded bytes after it, then the end.
int one_run_key(const uint8_t* raw, const uint8_t* folded, uint32_t run_start, uint32_t run_end,
                uint32_t zero_digits, const KeyWindow& window, uint8_t* bytes, int n) {
  uint32_t first = run_start + static_cast<uint32_t>(__builtin_ctz(~(zero_digits >> run_start)));
  uint32_t run = run_end - first;
  std::memcpy(bytes + n, folded, WINDOW);
  n += static_cast<int>(run_start);
  if (n >= KEY_BYTES) return KEY_BYTES + 1;
  bytes[n] = DIGIT_RUN;
  bytes[n + 1] = static_cast<uint8_t>(run);
  n += 2;
  std::memcpy(bytes + n, raw + first, WINDOW);
  n += static_cast<int>(run);
  if (n >= KEY_BYTES) return KEY_BYTES + 1;
  std::memcpy(bytes + n, folded + run_end, WINDOW);
  n += static_cast<int>(window.length - run_end);
  if (n >= KEY_BYTES) return KEY_BYTES + 1;
  if (window.more) return -1;
  bytes[n++] = 128;
  return n;
}

// The numeric key: the bytes folded to upper case with their top bit flipped (signed order),
// each digit run as its header and digits; -1 when the window does not hold what the key
// needs.
int numeric_window_key(const KeyWindow& window, uint8_t* bytes, int n) {
  uint8_t raw[2 * WINDOW] = {};
  uint8_t folded[2 * WINDOW] = {};
  Bytes16 upper = (window.raw - (bytes_within(window.raw, 'a', 26) & splat(32))) ^ splat(0x80);
  std::memcpy(raw, &window.raw, WINDOW);
  std::memcpy(folded, &upper, WINDOW);
  uint32_t digits = byte_flags(bytes_within(window.raw, '0', 10));
  uint32_t zero_digits = byte_flags(reinterpret_cast<Bytes16>(window.raw == splat('0')));
  uint32_t end = window.length;
  uint32_t live = digits & ((1u << end) - 1);
  if (live == 0) {
    // No digit: the folded bytes, then the end.
    std::memcpy(bytes + n, folded, WINDOW);
    n += static_cast<int>(end);
    if (window.more || n >= KEY_BYTES) return KEY_BYTES + 1;
    bytes[n++] = 128;
    return n;
  }
  uint32_t run_start = static_cast<uint32_t>(__builtin_ctz(live));
  uint32_t run_end = run_start + static_cast<uint32_t>(__builtin_ctz(~(live >> run_start)));
  if ((live >> run_end) == 0 && !(run_end == end && window.more))
    return one_run_key(raw, folded, run_start, run_end, zero_digits, window, bytes, n);
  uint32_t i = 0;
  for (;;) {
    uint32_t ahead = digits >> i;
    uint32_t stop = ahead ? i + static_cast<uint32_t>(__builtin_ctz(ahead)) : WINDOW;
    if (stop > end) stop = end;
    std::memcpy(bytes + n, folded + i, WINDOW);
    n += static_cast<int>(stop - i);
    if (n >= KEY_BYTES) return KEY_BYTES + 1;
    i = stop;
    if (i == end) {
      if (window.more) return -1;
      bytes[n++] = 128;  // a name's end sorts as its signed value
      return n;
    }
    uint32_t first = i + static_cast<uint32_t>(__builtin_ctz(~(zero_digits >> i)));
    uint32_t run_end = i + static_cast<uint32_t>(__builtin_ctz(~(digits >> i)));
    if (run_end >= end && window.more) return -1;
    uint32_t run = run_end - first;
    bytes[n++] = DIGIT_RUN;
    bytes[n++] = static_cast<uint8_t>(run);
    std::memcpy(bytes + n, raw + first, WINDOW);
    n += static_cast<int>(run);
    if (n >= KEY_BYTES) return KEY_BYTES + 1;
    i = run_end;
  }
}

}  // namespace

bool row_order_key(const OrderKeyPlan& plan, const ListingRow* row, OrderKey* key, bool* complete) {
  return row_order_key_of(plan, row, row_span(row, NAME), key, complete);
}

bool row_order_key_of(const OrderKeyPlan& plan, const ListingRow* row, const FieldSpan& span,
                      OrderKey* key, bool* complete) {
  if (complete) *complete = false;
  if (!plan.usable || row->parent || span.start == EMPTY_SPAN) return false;
  if (static_cast<uint32_t>(span.length) < KEY_READ + 16) return false;
  const char* text = row->text + span.start;
  // Room for a window's copy at any place of the key, and for a digit run's header past it.
  uint8_t bytes[KEY_BYTES + 2 * WINDOW];
  int start = 0;
  if (plan.folders_first) bytes[start++] = row->is_directory ? 0 : 1;
  KeyWindow window = read_window(text, row_text_length(row) - span.start);
  int n = plan.mode == 0 ? ascii_window_key(window, bytes, start)
                         : numeric_window_key(window, bytes, start);
  if (n < 0) n = numeric_key_bytes(text, bytes, start);
  if (n < 0) return false;
  if (complete) *complete = n <= KEY_BYTES;
  // The bytes after a complete key's end are zero.
  if (n < KEY_BYTES) std::memset(bytes + n, 0, KEY_BYTES);
  *key = static_cast<OrderKey>(big_endian_word(bytes)) << 64 | big_endian_word(bytes + 8);
  return true;
}
