// Feeds the /O: parser a value (the input up to its first NUL byte), checks what it leaves, and
// when the keys pass the check sorts a few rows built from the rest of the input by that order.
// Also checks name comparison against the plain character walk in every mode, and that rows
// whose sort keys differ compare as their keys do.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/settings.h"
#include "cmdline/sort_order.h"
#include "output/listing_rows.h"
#include "output/order_key.h"
#include "output/row_compare.h"
#include "output/row_sort.h"

namespace {

int sign(int value) {
  return value < 0 ? -1 : value > 0 ? 1 : 0;
}

bool digit_of(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
}
// Read as signed, bytes from 0x80 up sort below the ASCII characters: 0xE9 counts as -23 here but
// as 233 in lower().
int upper(signed char c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
int lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// The name comparison walked one character at a time from the start.
int reference_names(const char* a, const char* b, uint32_t bound, int mode) {
  // Mode 0 folds to lower case, so "_" (95) sorts before "a" (97); the walk below folds to upper
  // case and puts it after "A" (65).
  if (mode == 0) {
    for (uint32_t i = 0; i < bound; ++i) {
      int x = lower(static_cast<unsigned char>(a[i]));
      int y = lower(static_cast<unsigned char>(b[i]));
      if (x != y) return x - y;
      if (x == 0) return 0;
    }
    return 0;
  }
  bool hex = mode >= 3;
  uint32_t i = 0, j = 0;
  while (i < bound && j < bound) {
    signed char x = static_cast<signed char>(a[i]);
    signed char y = static_cast<signed char>(b[j]);
    if (x == 0 || y == 0) return x - y;
    bool dx = digit_of(x, hex), dy = digit_of(y, hex);
    // Digit runs compare as numbers of unlimited length: once leading zeros are skipped, the
    // longer run is larger, and runs of equal length are decided by their first differing digit.
    // "007" against "10" leaves one digit against two, giving -1.
    if (dx && dy) {
      while (i < bound && a[i] == '0') ++i;
      while (j < bound && b[j] == '0') ++j;
      uint32_t ea = i, eb = j;
      while (ea < bound && digit_of(a[ea], hex)) ++ea;
      while (eb < bound && digit_of(b[eb], hex)) ++eb;
      if (ea - i != eb - j) return ea - i > eb - j ? 1 : -1;
      for (; i < ea; ++i, ++j) {
        int d = upper(static_cast<signed char>(a[i])) - upper(static_cast<signed char>(b[j]));
        if (d) return d;
      }
      continue;
    }
    // Mode 2 passes over non-digits. A digit on one side waits until the other side reaches one,
    // so "ab12" against "x3" comes down to 12 against 3.
    if (mode == 2) {
      if (!dx) ++i;
      if (!dy) ++j;
      continue;
    }
    int d = upper(x) - upper(y);
    if (d) return d;
    ++i;
    ++j;
  }
  return 0;
}

// Rows whose keys differ must compare as the keys do.
void check_keys(const char* order) {
  OrderKeyPlan plan = plan_order_keys(order);
  if (!plan.usable) return;
  const ListingRow* rows = listing_rows();
  uint32_t count = listing_row_count();
  for (uint32_t x = 0; x < count; ++x)
    for (uint32_t y = 0; y < count; ++y) {
      // A missing key or a tie says nothing about the full comparison, so such pairs are passed
      // over.
      OrderKey kx, ky;
      if (!row_order_key(plan, &rows[x], &kx) || !row_order_key(plan, &rows[y], &ky) || kx == ky)
        continue;
      // A reversed plan swaps the expected sign: keys 3 and 5 call for -1 normally and for 1 when
      // reversed.
      int expected = (kx < ky) != plan.reversed ? -1 : 1;
      if (sign(compare_rows_by(order, &rows[x], &rows[y])) != expected) std::abort();
    }
}

void check_parse(const std::string& value, char* order, size_t capacity, int mode) {
  size_t length = std::strlen(order);
  // Five characters of growth plus the terminator account for the six extra bytes the caller
  // allocates.
  if (length > value.size() + 5 || length >= capacity) std::abort();
  for (size_t i = 0; i < length; ++i)
    if (order[i] >= 'a' && order[i] <= 'z') std::abort();
  if (mode < 0 || mode > 4) std::abort();
}

// Rows with names, sizes, folder marks and a text column taken from `data`.
void build_rows(const std::string& data) {
  release_listing_rows();
  set_output_suppressed(false);
  set_direct_mode(false);
  size_t at = 0;
  for (int row = 0; row < 12 && at < data.size(); ++row) {
    // A name takes 0 to 11 bytes. substr cuts a length that runs past the end, and the later tests
    // of `at` cope with a position beyond the data.
    size_t length = static_cast<unsigned char>(data[at++]) % 12;
    std::string name = data.substr(at, length);
    at += length;
    name = name.substr(0, name.find('\0'));
    // One byte supplies the other facts, some bits serving twice: 0x5B gives a folder mark, size
    // 5, write time 2, link number 2 and path C:\a\. The small ranges make ties between rows
    // likely.
    unsigned char facts = at < data.size() ? static_cast<unsigned char>(data[at++]) : 0;
    emit_field(NO_SLOT, "%s", "");
    if (facts & 1) emit_field(DIRECTORY_MARK, "%s", "");
    current_row()->size = facts >> 4;
    current_row()->write_time = facts & 6;
    if (facts & 8) emit_field(LINKS, "@%-2u ", facts >> 5);
    emit_field(PATH, "%s", (facts & 2) ? "C:\\a\\" : "C:\\b\\");
    emit_field(NAME, "%s", name.c_str());
    emit_field(NO_SLOT, "\n");
  }
}

char g_time_fields[] = "W";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string value = input.substr(0, split);
  std::string rest = split == std::string::npos ? std::string() : input.substr(split + 1);

  std::vector<char> order(value.size() + 6);
  int mode = 1;
  if (parse_sort_order(value.c_str(), order.data(), order.size(), &mode) != SORT_ORDER_OK) return 0;
  check_parse(value, order.data(), order.size(), mode);
  if (check_sort_keys(order.data(), nullptr).kind != SORT_KEYS_OK) return 0;

  std::string a = rest.substr(0, rest.size() / 2);
  std::string b = rest.substr(rest.size() / 2);
  // A size divisible by 7, zero included, leaves the comparison practically unbounded; otherwise
  // the bound is 1 to 6, so 20 bytes give 6.
  uint32_t bound = static_cast<uint32_t>(rest.size() % 7 == 0 ? 0xFFFFFFFFu : rest.size() % 7);
  for (int m = 0; m <= 4; ++m) {
    int got = compare_names_in_mode(a.c_str(), b.c_str(), bound, m);
    if (got != reference_names(a.c_str(), b.c_str(), bound, m)) std::abort();
    if (sign(got) != -sign(compare_names_in_mode(b.c_str(), a.c_str(), bound, m))) std::abort();
  }

  g_settings.time_fields = g_time_fields;
  g_settings.name_order_mode = mode;
  build_rows(rest);
  check_keys(order.data());
  uint32_t count = listing_row_count();
  sort_rows_by_order(listing_rows(), count, order.data());
  std::vector<int> seen(count, 0);
  // The sorted rows must still be a permutation: sequences 2, 0, 2 abort at the second 2. The
  // range test comes first because the sequence then indexes `seen`.
  for (uint32_t i = 0; i < count; ++i)
    if (listing_rows()[i].sequence >= count || seen[listing_rows()[i].sequence]++) std::abort();
  release_listing_rows();
  return 0;
}
