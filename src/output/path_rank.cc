#include "output/path_rank.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/memory.h"
#include "output/listing_rows.h"
#include "output/row_compare.h"

namespace {

// The distinct path texts, each once with its terminator: the texts that get ranked.
struct PathTexts {
  char* chars;
  uint32_t* start;   // per distinct path: its offset in `chars`
  uint32_t* length;  // per distinct path
  uint32_t count;
};

int compare_paths(const PathTexts& texts, uint32_t a, uint32_t b) {
  uint32_t bound = (texts.length[a] > texts.length[b] ? texts.length[a] : texts.length[b]) + 1;
  return compare_names(texts.chars + texts.start[a], texts.chars + texts.start[b], bound);
}

// Merge sort of the distinct paths by their texts; `scratch` holds `count` indices.
void sort_paths(const PathTexts& texts, uint32_t* items, uint32_t count, uint32_t* scratch) {
  if (count < 2) return;
  uint32_t half = count / 2;
  sort_paths(texts, items, half, scratch);
  sort_paths(texts, items + half, count - half, scratch);
  std::memcpy(scratch, items, half * sizeof *items);
  uint32_t i = 0;
  uint32_t j = half;
  uint32_t k = 0;
  while (i < half && j < count)
    items[k++] = compare_paths(texts, scratch[i], items[j]) > 0 ? items[j++] : scratch[i++];
  while (i < half) items[k++] = scratch[i++];
}

// The path of a row is the text from its path slot to its name slot (the path slot itself
// records a comparison bound, not a length). 0 when the row has no path that ends with a
// backslash.
uint32_t path_length(const ListingRow* row) {
  int path = slot_offset(row, PATH);
  int name = slot_offset(row, NAME);
  if (path < 0 || name <= path || row->text[name - 1] != '\\') return 0;
  // A comparison stops at the slot's bound: a path that reaches it is not ranked.
  if (name - path >= row_span(row, PATH).length) return 0;
  return static_cast<uint32_t>(name - path);
}

// Gives every rankable row the index of its distinct path in `ranks->rank` and the path's
// depth, and collects the distinct texts. Rows of one folder lie together, so a path is taken
// as new when it differs from the last one seen; a path met again later is ranked twice, with
// equal ranks.
bool collect_paths(const ListingRow* rows, uint32_t count, PathRanks* ranks, PathTexts* texts) {
  size_t total = 0;
  for (uint32_t i = 0; i < count; ++i) total += path_length(&rows[i]) + 1;
  texts->chars = static_cast<char*>(counted_alloc(total + 1));
  texts->start = static_cast<uint32_t*>(counted_alloc(count * sizeof(uint32_t)));
  texts->length = static_cast<uint32_t*>(counted_alloc(count * sizeof(uint32_t)));
  if (!texts->chars || !texts->start || !texts->length) return false;
  size_t used = 0;
  uint32_t depth = 0;
  for (uint32_t i = 0; i < count; ++i) {
    ranks->depth[i] = 0;
    ranks->rank[i] = 0;
    uint32_t length = path_length(&rows[i]);
    if (length == 0) continue;
    const char* text = slot_text(&rows[i], PATH);
    uint32_t last = texts->count - 1;
    if (texts->count == 0 || texts->length[last] != length ||
        std::memcmp(texts->chars + texts->start[last], text, length) != 0) {
      last = texts->count++;
      texts->start[last] = static_cast<uint32_t>(used);
      texts->length[last] = length;
      std::memcpy(texts->chars + used, text, length);
      texts->chars[used + length] = '\0';
      used += length + 1;
      depth = 0;
      for (uint32_t k = 0; k < length; ++k) depth += text[k] == '\\';
    }
    ranks->rank[i] = last;
    ranks->depth[i] = depth;
  }
  return true;
}

void release_texts(PathTexts* texts) {
  counted_free(texts->chars);
  counted_free(texts->start);
  counted_free(texts->length);
}

// Turns the distinct-path index of every row into the rank of its text; paths that compare
// equal share a rank.
bool assign_ranks(const PathTexts& texts, uint32_t count, PathRanks* ranks) {
  uint32_t n = texts.count;
  auto* order = static_cast<uint32_t*>(counted_alloc((n + 1) * sizeof(uint32_t)));
  auto* scratch = static_cast<uint32_t*>(counted_alloc((n + 1) * sizeof(uint32_t)));
  auto* rank_of = static_cast<uint32_t*>(counted_alloc((n + 1) * sizeof(uint32_t)));
  bool ok = order && scratch && rank_of;
  if (ok) {
    for (uint32_t k = 0; k < n; ++k) order[k] = k;
    sort_paths(texts, order, n, scratch);
    uint32_t rank = 0;
    for (uint32_t k = 0; k < n; ++k) {
      if (k > 0 && compare_paths(texts, order[k - 1], order[k]) != 0) ++rank;
      rank_of[order[k]] = rank;
    }
    for (uint32_t i = 0; i < count; ++i)
      if (ranks->depth[i] != 0) ranks->rank[i] = rank_of[ranks->rank[i]];
  }
  counted_free(order);
  counted_free(scratch);
  counted_free(rank_of);
  return ok;
}

// True when the rows hold at least two different paths that can be ranked: ranks of a single
// folder's listing could never decide anything.
bool several_paths(const ListingRow* rows, uint32_t count) {
  const char* first = nullptr;
  uint32_t first_length = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = path_length(&rows[i]);
    if (length == 0) continue;
    const char* text = slot_text(&rows[i], PATH);
    if (!first) {
      first = text;
      first_length = length;
    } else if (length != first_length || std::memcmp(text, first, length) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool rank_row_paths(const ListingRow* rows, uint32_t count, PathRanks* ranks) {
  *ranks = {nullptr, nullptr};
  int mode = g_settings.name_order_mode;
  if ((mode != 0 && mode != 1) || !several_paths(rows, count)) return false;
  ranks->rank = static_cast<uint32_t*>(counted_alloc(count * sizeof(uint32_t)));
  ranks->depth = static_cast<uint32_t*>(counted_alloc(count * sizeof(uint32_t)));
  PathTexts texts = {nullptr, nullptr, nullptr, 0};
  bool ok = ranks->rank && ranks->depth && collect_paths(rows, count, ranks, &texts) &&
            assign_ranks(texts, count, ranks);
  release_texts(&texts);
  if (!ok) release_path_ranks(ranks);
  return ok;
}

void release_path_ranks(PathRanks* ranks) {
  counted_free(ranks->rank);
  counted_free(ranks->depth);
  *ranks = {nullptr, nullptr};
}
