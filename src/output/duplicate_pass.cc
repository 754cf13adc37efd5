#include "output/duplicate_pass.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/memory.h"
#include "output/listing_rows.h"
#include "output/listing_totals.h"
#include "output/row_sort.h"

namespace {

struct TextSpan {
  const char* text;
  int length;
};

bool same_text(TextSpan a, TextSpan b) {
  if (a.length != b.length) return false;
  for (int i = 0; i < a.length; ++i)
    if (ascii_upper(a.text[i]) != ascii_upper(b.text[i])) return false;
  return true;
}

// The name up to its extension, and the extension with its dot.
TextSpan name_root(const ListingRow* row) {
  int name = slot_offset(row, NAME);
  int extension = slot_offset(row, EXTENSION);
  if (name < 0 || extension < name) return {"", 0};
  return {row->text + name, extension - name};
}
TextSpan extension(const ListingRow* row) {
  return {slot_text(row, EXTENSION), slot_length(row, EXTENSION)};
}

constexpr int CHECKSUM_SLOTS[CHECKSUM_KINDS] = {CRC32, MD5, SHA1, SHA224, SHA256, SHA384, SHA512};

bool all_blank(TextSpan span) {
  for (int i = 0; i < span.length; ++i)
    if (span.text[i] != ' ') return false;
  return true;
}

// A checksum that was not computed (a folder, an unreadable file) shows blanks: it is no one's
// twin, however many other rows show blanks too.
bool same_checksum(const ListingRow* a, const ListingRow* b, int slot) {
  TextSpan first = {slot_text(a, slot), slot_length(a, slot)};
  TextSpan second = {slot_text(b, slot), slot_length(b, slot)};
  if (all_blank(first)) return false;
  return same_text(first, second);
}

// Per row of the listing: whether it stays. Made by filter_duplicates for the compaction.
bool* g_keep = nullptr;

bool keep_marked(ListingRow* row) {
  if (g_keep[row - listing_rows()]) return true;
  subtract_row_totals(row);
  return false;
}

// A row is a twin when it equals its predecessor or its successor, judged before any drop.
void filter_duplicates() {
  ListingRow* rows = listing_rows();
  uint32_t count = listing_row_count();
  if (count == 0) return;
  g_keep = static_cast<bool*>(counted_alloc_zeroed(count));
  int mode = g_settings.duplicate_mode;
  bool equals_previous = false;
  for (uint32_t i = 0; i < count; ++i) {
    bool equals_next = i + 1 < count && rows_are_duplicates(&rows[i], &rows[i + 1], mode);
    bool twin = equals_previous || equals_next;
    g_keep[i] = g_settings.duplicate_reverse ? !twin : twin;
    equals_previous = equals_next;
  }
  compact_listing_rows(keep_marked);
  counted_free(g_keep);
  g_keep = nullptr;
}

}  // namespace

bool rows_are_duplicates(const ListingRow* a, const ListingRow* b, int mode) {
  switch (mode) {
    case DUPLICATE_FULL_NAME:
      return same_text(name_root(a), name_root(b)) && same_text(extension(a), extension(b));
    case DUPLICATE_NAME_ROOT:
      return same_text(name_root(a), name_root(b));
    case DUPLICATE_SIZE:
      return a->size == b->size;
    default:
      if (mode >= 0 && mode < CHECKSUM_KINDS) return same_checksum(a, b, CHECKSUM_SLOTS[mode]);
      return false;
  }
}

void duplicate_pass(int phase) {
  if (g_settings.duplicate_mode == DUPLICATE_OFF) return;
  const char* key = g_settings.duplicate_key ? g_settings.duplicate_key : DEFAULT_SORT_ORDER;
  bool sorted_by_key = strcasecmp_ascii(g_settings.sort_order, key) == 0;
  if (phase == 1) {
    if (sorted_by_key) return;
    sort_rows_by_order(listing_rows(), listing_row_count(), key);
    filter_duplicates();
  } else if (sorted_by_key) {
    filter_duplicates();
  }
}
