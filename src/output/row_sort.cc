#include "output/row_sort.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "cmdline/settings.h"
#include "control/memory.h"
#include "output/listing_rows.h"
#include "output/order_key.h"
#include "output/path_rank.h"
#include "output/row_compare.h"
#include "platform/process.h"

namespace {

constexpr uint32_t INSERTION_RUN = 12;
// A part of a sort that is worth a thread of its own.
constexpr uint32_t PARALLEL_PART = 16384;

// One row in the sort: its key (for the orders that have one) as two words, the most
// significant first, its index, and its tie word. The facts about each row's key that only
// equal keys read lie apart, in one byte per row (KEY_* flags).
struct SortEntry {
  uint64_t high;
  uint64_t low;
  uint32_t row;
  uint32_t tie;  // see TieWords; 0: equal keys go to the full comparison
};
static_assert(sizeof(SortEntry) == 24, "a sort entry takes three words");
constexpr uint8_t KEY_MADE = 1;
constexpr uint8_t KEY_COMPLETE = 2;   // the key holds the whole name
constexpr uint8_t NAME_ENDS_ROW = 4;  // nothing follows the name in the row text
constexpr uint8_t NO_PATH = 8;        // the path key reads the name: no path text before it

// True when the row's text ends with its name, so that its extension is the end of the text.
bool name_ends_row(const ListingRow* row, const FieldSpan& extension) {
  return extension.start != EMPTY_SPAN &&
         extension.start + static_cast<uint32_t>(extension.length) == row_text_length(row);
}

// True when the row's path text is empty and its name follows at once: the path key then
// compares the text from the name on. (A row without a path slot compares as an empty text.)
bool path_is_empty(const FieldSpan& path, const FieldSpan& name) {
  return path.start != EMPTY_SPAN && path.start == name.start;
}

// Rows with equal complete keys are equal on the keys the key covers: the steps of the order
// from `from` on decide, the path step by the paths' ranks where they can tell. Equal complete
// keys mean texts that compare alike from the name on, character by character and digit run by
// digit run; when both texts end with the name, the extensions (from the last dot to the end)
// are such texts too, and the extension step cannot decide; when neither row shows a path, the
// path step compares those texts from the name on and cannot decide either.
struct TieBreak {
  const CompiledOrder* order;
  int from;
  bool wants_ranks;  // a path step follows: ranks are made once the entries show a path
  bool ranked;
  PathRanks ranks;

  int compare(const ListingRow* rows, const uint8_t* flags, const SortEntry& x,
              const SortEntry& y) const {
    uint32_t a = x.row;
    uint32_t b = y.row;
    uint8_t both = flags[a] & flags[b];
    bool names_end_rows = both & NAME_ENDS_ROW;
    bool no_paths = both & NO_PATH;
    for (int i = from; i < order->count; ++i) {
      const CompiledOrder::Step& step = order->steps[i];
      if (step.key == SORT_KEY_EXTENSION && names_end_rows) continue;
      if (step.key == SORT_KEY_PATH && no_paths) continue;
      int result;
      if (!(ranked && step.key == SORT_KEY_PATH && compare_path_ranks(ranks, a, b, &result)))
        result = compare_rows_on_key(step.key, &rows[a], &rows[b]);
      if (result != 0) return step.negate ? -result : result;
    }
    return 0;
  }
};

// What the tie break of two rows with equal complete keys comes to, made once per row when the
// steps after the name are an optional extension step and then a path step (or nothing). The
// top byte of a tie word is its class: TIE_SETTLED when the tie break skips every step that
// remains (the extension because the name ends the row, the path because the row shows none,
// and nothing follows), so two such rows are equal; otherwise the depth of the row's ranked
// path, with the path's rank below it, so that two rows of one depth and different ranks are
// ordered by their ranks as the path step orders them. Rows of different classes, and rows of
// one depth and one rank, go to the tie break itself.
constexpr uint32_t TIE_SETTLED = 0xFFu << 24;
constexpr uint32_t TIE_RANK_LIMIT = 1u << 24;
struct TieWords {
  bool on;
  bool extension_first;  // an extension step precedes the path step
  bool path_step;
  bool path_last;  // nothing follows the path step
  bool path_negated;
  const TieBreak* tie;
  // The word of each combination of KEY_* flags, or BY_RANK where the row's rank gives it.
  static constexpr uint32_t BY_RANK = 1;
  uint32_t of_flags[16];

  uint32_t word_of_flags(uint8_t flags) const {
    if (!on || !(flags & KEY_COMPLETE)) return 0;
    if (extension_first && !(flags & NAME_ENDS_ROW)) return 0;
    if (!path_step) return TIE_SETTLED;
    if (flags & NO_PATH) return path_last ? TIE_SETTLED : 0;
    if (!tie->wants_ranks) return 0;
    return BY_RANK;
  }

  uint32_t ranked_word(uint32_t row) const {
    uint32_t depth = tie->ranks.depth[row];
    uint32_t rank = tie->ranks.rank[row];
    if (depth == 0 || depth >= 0xFF || rank >= TIE_RANK_LIMIT) return 0;
    return depth << 24 | rank;
  }
};
static_assert((KEY_MADE | KEY_COMPLETE | NAME_ENDS_ROW | NO_PATH) < 16, "flags index of_flags");

TieWords plan_tie_words(const TieBreak* tie) {
  TieWords words = {false, false, false, false, false, tie, {}};
  if (tie) {
    const CompiledOrder& order = *tie->order;
    int i = tie->from;
    words.extension_first = i < order.count && order.steps[i].key == SORT_KEY_EXTENSION;
    if (words.extension_first) ++i;
    words.on = true;
    if (i < order.count) {
      words.path_step = order.steps[i].key == SORT_KEY_PATH;
      words.on = words.path_step;
      words.path_negated = words.path_step && order.steps[i].negate;
      words.path_last = i + 1 == order.count;
    }
  }
  for (uint8_t flags = 0; flags < 16; ++flags) words.of_flags[flags] = words.word_of_flags(flags);
  return words;
}

// Parts of the key sort of at most this many entries are ordered by the comparison.
constexpr uint32_t KEY_SMALL_PART = 24;

// The first key bit (0 the most significant, 127 the least) in which some entry differs from
// the first one; -1 when every key is the same.
int first_differing_bit(const SortEntry* entries, uint32_t count) {
  uint64_t high = 0;
  uint64_t low = 0;
  for (uint32_t i = 1; i < count; ++i) {
    high |= entries[i].high ^ entries[0].high;
    low |= entries[i].low ^ entries[0].low;
  }
  if (high) return __builtin_clzll(high);
  if (low) return 64 + __builtin_clzll(low);
  return -1;
}

// True when the entries share one key and are settled by it (TIE_SETTLED), so that they are
// equal and stand in the order of their rows: the key sort keeps the order in which entries
// came, which is the rows' order for rows without a ranked path.
bool settled_in_order(const SortEntry* entries, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (entries[i].tie != TIE_SETTLED || entries[i].high != entries[0].high ||
        entries[i].low != entries[0].low)
      return false;
  return true;
}

// The same for entries whose keys are known to be equal.
bool all_settled(const SortEntry* entries, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (entries[i].tie != TIE_SETTLED) return false;
  return true;
}

// True when a tally of `count` entries has more than one value: the entries differ in it.
bool differs(const uint32_t* tally, uint32_t count) {
  for (int value = 0; value < 256; ++value)
    if (tally[value] != 0) return tally[value] != count;
  return false;
}

// A digit of the keys: `bits` bits from bit `at` on (0 the most significant bit of the key),
// read from the high word, the low word (past its end as zeros), or across both.
enum DigitKind { IN_HIGH, IN_LOW, LOW_PADDED, ACROSS };
struct Digit {
  DigitKind kind;
  unsigned left;   // the shift to the left of the word that holds the digit's start
  unsigned right;  // the shift to the right of the word that holds its end
  uint32_t mask;
};

Digit digit_at(unsigned at, unsigned bits) {
  uint32_t mask = (1u << bits) - 1;
  unsigned end = at + bits;
  if (end <= 64) return {IN_HIGH, 0, 64 - end, mask};
  if (at < 64) return {ACROSS, end - 64, 128 - end, mask};
  if (end <= 128) return {IN_LOW, 0, 128 - end, mask};
  return {LOW_PADDED, end - 128, 0, mask};
}

template <DigitKind KIND>
inline uint32_t digit_value(const SortEntry& entry, const Digit& digit) {
  if constexpr (KIND == IN_HIGH)
    return static_cast<uint32_t>(entry.high >> digit.right) & digit.mask;
  if constexpr (KIND == IN_LOW) return static_cast<uint32_t>(entry.low >> digit.right) & digit.mask;
  if constexpr (KIND == LOW_PADDED)
    return static_cast<uint32_t>(entry.low << digit.left) & digit.mask;
  return static_cast<uint32_t>((entry.high << digit.left) | (entry.low >> digit.right)) &
         digit.mask;
}

// A tally of the digit's values, and the move of each entry to the place of its value in `to`
// (`next`: the first free place of each value).
template <DigitKind KIND>
void tally_by(const SortEntry* part, uint32_t count, const Digit& digit, uint32_t* tally) {
  for (uint32_t i = 0; i < count; ++i) ++tally[digit_value<KIND>(part[i], digit)];
}
template <DigitKind KIND>
void move_by(const SortEntry* part, uint32_t count, const Digit& digit, uint32_t* next,
             SortEntry* to) {
  for (uint32_t i = 0; i < count; ++i) to[next[digit_value<KIND>(part[i], digit)]++] = part[i];
}
void tally_digits(const SortEntry* part, uint32_t count, const Digit& digit, uint32_t* tally) {
  switch (digit.kind) {
    case IN_HIGH:
      return tally_by<IN_HIGH>(part, count, digit, tally);
    case IN_LOW:
      return tally_by<IN_LOW>(part, count, digit, tally);
    case LOW_PADDED:
      return tally_by<LOW_PADDED>(part, count, digit, tally);
    case ACROSS:
      return tally_by<ACROSS>(part, count, digit, tally);
  }
}
void move_by_digits(const SortEntry* part, uint32_t count, const Digit& digit, uint32_t* next,
                    SortEntry* to) {
  switch (digit.kind) {
    case IN_HIGH:
      return move_by<IN_HIGH>(part, count, digit, next, to);
    case IN_LOW:
      return move_by<IN_LOW>(part, count, digit, next, to);
    case LOW_PADDED:
      return move_by<LOW_PADDED>(part, count, digit, next, to);
    case ACROSS:
      return move_by<ACROSS>(part, count, digit, next, to);
  }
}

// Parts of at least this many entries are split by digits of WIDE_DIGIT bits, smaller ones by
// digits of 8 bits: a wide digit's tally costs more to clear and to read, and saves a split
// where the keys differ in more than 8 bits.
constexpr uint32_t WIDE_PART = 16384;
constexpr unsigned WIDE_DIGIT = 12;

// The sort of the entries; BY_INDEX where they may come out of row order, so that equal rows
// go by their index.
template <bool ALL_KEYED, bool BY_INDEX>
struct EntrySort {
  const ListingRow* rows;
  const uint8_t* flags;
  RowComparator compare;
  const void* context;
  bool reversed;     // keys order the other way
  bool tie_negated;  // ranks order the other way
  SortEntry* scratch;
  const TieBreak* tie;  // nullptr: equal keys go to `compare`

  // Most comparisons are decided by different keys or tie words: that test is inlined into the
  // loops, the rest is not.
  [[gnu::always_inline]] bool after(const SortEntry& a, const SortEntry& b) const {
    if (ALL_KEYED || (flags[a.row] & flags[b.row] & KEY_MADE)) {
      if (a.high != b.high) return (a.high > b.high) != reversed;
      if (a.low != b.low) return (a.low > b.low) != reversed;
      uint32_t tie_class = a.tie >> 24;
      if (tie_class != 0 && tie_class == b.tie >> 24) {
        if (a.tie == TIE_SETTLED) return a.row > b.row;
        if (a.tie != b.tie) return (a.tie > b.tie) != tie_negated;
      }
    }
    return after_on_equal_keys(a, b);
  }

  // Rows that compare equal keep the order of their indices: a stable sort of entries in row
  // order does so anyway, entries in another order (see order_by_path_ranks) are told apart.
  [[gnu::noinline]] bool after_on_equal_keys(const SortEntry& a, const SortEntry& b) const {
    uint8_t both = flags[a.row] & flags[b.row];
    if ((both & KEY_MADE) && tie && (both & KEY_COMPLETE))
      return decided(tie->compare(rows, flags, a, b), a, b);
    return decided(compare(&rows[a.row], &rows[b.row], context), a, b);
  }
  bool decided(int result, const SortEntry& a, const SortEntry& b) const {
    if (result != 0 || !BY_INDEX) return result > 0;
    return a.row > b.row;
  }

  // Every loop below is bounded by indices alone, so an inconsistent comparator can only give
  // a wrong order, never a lost, doubled or out-of-range row.
  void insertion(SortEntry* items, uint32_t count) const {
    for (uint32_t i = 1; i < count; ++i) {
      SortEntry item = items[i];
      uint32_t j = i;
      while (j > 0 && after(items[j - 1], item)) {
        items[j] = items[j - 1];
        --j;
      }
      items[j] = item;
    }
  }

  void merge(SortEntry* items, uint32_t count, uint32_t half) const {
    std::memcpy(scratch, items, half * sizeof *items);
    uint32_t i = 0;
    uint32_t j = half;
    uint32_t k = 0;
    while (i < half && j < count)
      items[k++] = after(scratch[i], items[j]) ? items[j++] : scratch[i++];
    while (i < half) items[k++] = scratch[i++];
  }

  void sort(SortEntry* items, uint32_t count) const {
    if (count <= INSERTION_RUN) {
      insertion(items, count);
      return;
    }
    uint32_t half = count / 2;
    sort(items, half);
    sort(items + half, count - half);
    // Runs that are already in order (common for listings) need no merge.
    if (!after(items[half - 1], items[half])) return;
    merge(items, count, half);
  }

  // The same sort with the halves of the `levels` upper levels sorted at once on threads of
  // their own; the halves and merges are those of `sort`, so the order is the same. Each half
  // merges in its own part of the scratch (a range of n entries merges through n / 2 of it).
  void sort_parallel(SortEntry* items, uint32_t count, unsigned levels) const {
    if (levels == 0 || count < 2 * PARALLEL_PART) {
      sort(items, count);
      return;
    }
    uint32_t half = count / 2;
    EntrySort left = *this;
    EntrySort right = *this;
    right.scratch = scratch + half / 2 + 1;
    std::thread helper;
    try {
      helper = std::thread(
          [&left, items, half, levels] { left.sort_parallel(items, half, levels - 1); });
    } catch (const std::system_error&) {
      sort(items, count);
      return;
    }
    right.sort_parallel(items + half, count - half, levels - 1);
    helper.join();
    if (!after(items[half - 1], items[half])) return;
    merge(items, count, half);
  }

  // The sort when every entry has a key. A digit of the keys that starts at the first bit in
  // which the entries differ splits them into one part per value in a counting pass
  // (descending values under `reversed`, each part in the order its entries came); each part
  // is split in the same way by the bits after the digit, so that bits that every entry of a
  // part shares cost only the test that finds them. A part of equal keys, or a small one, is
  // ordered by the comparison while it is still in the cache. `scratch` holds `count` entries.
  // Afterwards `items` holds the sorted entries' rows (their other fields are not kept). With
  // `threads` above one, parts go to threads of their own (see sort_keyed_at_once).
  void sort_keyed(SortEntry* items, uint32_t count, unsigned threads,
                  const uint32_t* first_byte_tally) const {
    KeyPart whole = {items, scratch, count, false, first_byte_tally};
    if (threads < 2 || count < 2 * PARALLEL_PART || !sort_keyed_at_once(whole, threads))
      sort_part(whole);
  }

  // `count` entries at `part` to sort into their place: `mirror` is the same place in the other
  // array, which holds the result when `part` lies in the scratch (`in_scratch`).
  struct KeyPart {
    SortEntry* part;
    SortEntry* mirror;
    uint32_t count;
    bool in_scratch;
    const uint32_t* first_byte_tally;  // the tally of key byte 0 when known, else nullptr
  };

  // Splits a part by a digit of its keys that starts at the first bit in which its entries
  // differ, into the other array, and calls `each` with every piece in order; false, with
  // nothing done, when the part is small or its keys are equal. The entries of a piece share
  // the key bits up to the digit's end, so pieces of pieces split on later bits: the splits are
  // at most sixteen deep.
  template <class Each>
  bool split_part(const KeyPart& whole, Each&& each, bool* equal_keys = nullptr) const {
    if (whole.first_byte_tally && differs(whole.first_byte_tally, whole.count))
      return split_by<8>(whole, digit_at(0, 8), whole.first_byte_tally, each);
    if (whole.count <= KEY_SMALL_PART) return false;
    int bit = first_differing_bit(whole.part, whole.count);
    if (bit < 0) {
      if (equal_keys) *equal_keys = true;
      return false;
    }
    auto at = static_cast<unsigned>(bit);
    if (whole.count >= WIDE_PART)
      return split_by<WIDE_DIGIT>(whole, digit_at(at, WIDE_DIGIT), nullptr, each);
    return split_by<8>(whole, digit_at(at, 8), nullptr, each);
  }

  // The split by a digit of BITS bits; `known` is the digit's tally when the caller has it.
  template <unsigned BITS, class Each>
  bool split_by(const KeyPart& whole, const Digit& digit, const uint32_t* known,
                Each&& each) const {
    constexpr uint32_t VALUES = 1u << BITS;
    SortEntry* part = whole.part;
    uint32_t count = whole.count;
    uint32_t tally[VALUES];
    if (known) {
      std::memcpy(tally, known, sizeof tally);
    } else {
      std::memset(tally, 0, sizeof tally);
      tally_digits(part, count, digit, tally);
    }
    uint32_t next[VALUES];
    uint32_t at = 0;
    for (uint32_t i = 0; i < VALUES; ++i) {
      uint32_t value = reversed ? VALUES - 1 - i : i;
      next[value] = at;
      at += tally[value];
    }
    move_by_digits(part, count, digit, next, whole.mirror);
    at = 0;
    for (uint32_t i = 0; i < VALUES; ++i) {
      uint32_t size = tally[reversed ? VALUES - 1 - i : i];
      if (size > 0) each(KeyPart{whole.mirror + at, part + at, size, !whole.in_scratch, nullptr});
      at += size;
    }
    return true;
  }

  void sort_part(const KeyPart& whole) const {
    bool equal_keys = false;
    if (split_part(
            whole, [this](const KeyPart& piece) { sort_part(piece); }, &equal_keys))
      return;
    bool settled = equal_keys ? all_settled(whole.part, whole.count)
                              : settled_in_order(whole.part, whole.count);
    if (whole.count > 1 && !settled) {
      EntrySort leaf = *this;
      leaf.scratch = whole.mirror;
      leaf.sort(whole.part, whole.count);
    }
    // Only the rows of the sorted entries are read after the sort (apply_order).
    if (whole.in_scratch)
      for (uint32_t i = 0; i < whole.count; ++i) whole.mirror[i].row = whole.part[i].row;
  }

  // The key sort on `threads` threads: the largest part is split until none holds more than an
  // eighth of the entries or the largest cannot be split; then the parts, the largest first, go
  // each to the thread with the fewest entries so far. The parts are disjoint and each is sorted
  // as the serial sort sorts it, so the order is the serial one. False, with nothing done, when
  // the memory for the parts is not available.
  bool sort_keyed_at_once(const KeyPart& whole, unsigned threads) const {
    constexpr uint32_t MOST_PARTS = 2048;
    constexpr unsigned MOST_THREADS = 4;
    auto* parts = static_cast<KeyPart*>(counted_alloc(MOST_PARTS * sizeof(KeyPart)));
    if (!parts) return false;
    if (threads > MOST_THREADS) threads = MOST_THREADS;
    uint32_t count = 1;
    parts[0] = whole;
    for (;;) {
      uint32_t largest = 0;
      for (uint32_t i = 1; i < count; ++i)
        if (parts[i].count > parts[largest].count) largest = i;
      if (parts[largest].count <= whole.count / 8 || count + 256 > MOST_PARTS) break;
      KeyPart split = parts[largest];
      parts[largest] = parts[count - 1];
      uint32_t before = count--;
      if (!split_part(split, [parts, &count](const KeyPart& piece) { parts[count++] = piece; })) {
        parts[before - 1] = parts[largest];
        parts[largest] = split;
        count = before;
        break;
      }
    }
    std::sort(parts, parts + count,
              [](const KeyPart& a, const KeyPart& b) { return a.count > b.count; });
    uint8_t owner[MOST_PARTS];
    uint64_t load[MOST_THREADS] = {};
    for (uint32_t i = 0; i < count; ++i) {
      unsigned least = 0;
      for (unsigned t = 1; t < threads; ++t)
        if (load[t] < load[least]) least = t;
      owner[i] = static_cast<uint8_t>(least);
      load[least] += parts[i].count;
    }
    auto sort_own = [this, parts, count, &owner](unsigned thread) {
      for (uint32_t i = 0; i < count; ++i)
        if (owner[i] == thread) sort_part(parts[i]);
    };
    std::thread helpers[MOST_THREADS];
    for (unsigned t = 1; t < threads; ++t) {
      try {
        helpers[t] = std::thread(sort_own, t);
      } catch (const std::system_error&) {
        sort_own(t);
      }
    }
    sort_own(0);
    for (unsigned t = 1; t < threads; ++t)
      if (helpers[t].joinable()) helpers[t].join();
    counted_free(parts);
    return true;
  }

  void run(SortEntry* entries, uint32_t count, bool parallel, unsigned levels) const {
    if (parallel)
      sort_parallel(entries, count, levels);
    else
      sort(entries, count);
  }
};

// How many levels of a large sort run their halves on threads of their own: two (four parts)
// where four processors are there, one on two, none on one.
unsigned parallel_levels() {
  unsigned processors = available_processors();
  return processors >= 4 ? 2 : processors >= 2 ? 1 : 0;
}

// How many steps of a cycle ahead apply_order asks for the row it will move.
constexpr uint32_t MOVE_LOOKAHEAD = 20;

// Moves every row to the place that the sorted entries give it (entry k names the row that
// belongs at k), following each cycle of the permutation with one spare record. The rows are
// large and the cycles jump across the whole array, so the rows a few steps ahead on the cycle
// are fetched early (`source` holds the permutation compactly for that).
void apply_order(ListingRow* rows, SortEntry* order, uint32_t count, uint32_t* source) {
  for (uint32_t k = 0; k < count; ++k) source[k] = order[k].row;
  for (uint32_t start = 0; start < count; ++start) {
    if (source[start] == start) continue;
    ListingRow spare = rows[start];
    uint32_t at = start;
    uint32_t ahead = source[start];
    for (uint32_t i = 0; i < MOVE_LOOKAHEAD && ahead != start; ++i) {
      __builtin_prefetch(&rows[ahead]);
      __builtin_prefetch(reinterpret_cast<const char*>(&rows[ahead]) + sizeof(ListingRow) - 1);
      ahead = source[ahead];
    }
    while (source[at] != start) {
      uint32_t from = source[at];
      if (ahead != start) {
        __builtin_prefetch(&rows[ahead]);
        __builtin_prefetch(reinterpret_cast<const char*>(&rows[ahead]) + sizeof(ListingRow) - 1);
        ahead = source[ahead];
      }
      rows[at] = rows[from];
      source[at] = at;
      at = from;
    }
    rows[at] = spare;
    source[at] = at;
  }
}

void sift_down(ListingRow* rows, uint32_t root, uint32_t count, RowComparator compare,
               const void* context) {
  for (;;) {
    uint32_t child = 2 * root + 1;
    if (child >= count) return;
    if (child + 1 < count && compare(&rows[child + 1], &rows[child], context) > 0) ++child;
    if (compare(&rows[child], &rows[root], context) <= 0) return;
    ListingRow spare = rows[root];
    rows[root] = rows[child];
    rows[child] = spare;
    root = child;
  }
}

int compare_by_order(const ListingRow* a, const ListingRow* b, const void* context) {
  return compare_rows_by(static_cast<const char*>(context), a, b);
}

// An order with its compiled form: stream rows keep the full comparison, which places them
// after their file's row.
struct OrderContext {
  const char* order;
  CompiledOrder compiled;
};

int compare_by_compiled_order(const ListingRow* a, const ListingRow* b, const void* context) {
  const OrderContext* order = static_cast<const OrderContext*>(context);
  if (a->parent || b->parent) return compare_rows_by(order->order, a, b);
  return compare_rows_compiled(order->compiled, a, b);
}

// The steps that equal complete keys leave to decide: those after the folder mark and the name
// that the key covers. False when the compiled order does not begin with them.
bool plan_tie_break(const OrderKeyPlan& plan, const CompiledOrder& order, TieBreak* tie) {
  int from = 0;
  if (plan.folders_first) {
    if (order.count < 1 || order.steps[0].key != SORT_KEY_DIRECTORY) return false;
    from = 1;
  }
  if (order.count <= from || order.steps[from].key != SORT_KEY_NAME) return false;
  *tie = {&order, from + 1, false, false, {nullptr, nullptr}};
  for (int i = tie->from; i < order.count; ++i)
    if (order.steps[i].key == SORT_KEY_PATH) tie->wants_ranks = true;
  return true;
}

// Makes the sort entries of rows: their keys, flags and tie words.
struct EntryMaker {
  const ListingRow* rows;
  const OrderKeyPlan* plan;
  const TieWords* words;
  SortEntry* entries;
  uint8_t* flags;
  SortEntry* buffer;  // the key sort's buffer, or nullptr

  // What the making of a part of the entries found.
  struct Made {
    bool all_keyed;       // every row got a key
    bool shows_path;      // some row has a path text before its name: only such rows get a rank
    uint32_t by_rank;     // entries whose tie word waits for the ranks (TieWords::BY_RANK)
    uint32_t tally[256];  // the keys' first bytes
  };

  // The entries of rows [begin, end). The same entries of the buffer are written once a page,
  // so that the threads that make the entries also take the buffer's first-touch faults
  // instead of the sort's single thread.
  void make(uint32_t begin, uint32_t end, Made* made) const {
    if (buffer) {
      constexpr size_t PAGE_STEP = 4096;
      char* from = reinterpret_cast<char*>(buffer + begin);
      char* to = reinterpret_cast<char*>(buffer + end);
      for (char* at = from; at < to; at += PAGE_STEP) *at = 0;
    }
    bool all_keyed = true;
    bool shows_path = false;
    uint32_t by_rank = 0;
    uint8_t name_at = slot_span_position(NAME);
    uint8_t extension_at = slot_span_position(EXTENSION);
    uint8_t path_at = slot_span_position(PATH);
    for (uint32_t i = begin; i < end; ++i) {
      const ListingRow* row = &rows[i];
      OrderKey key = 0;
      bool complete = false;
      uint8_t keyed = 0;
      const FieldSpan& name = row_span_at(row, name_at);
      const FieldSpan& path = row_span_at(row, path_at);
      shows_path |= path.start != EMPTY_SPAN && name.start != EMPTY_SPAN && path.start < name.start;
      if (plan && row_order_key_of(*plan, row, name, &key, &complete)) {
        keyed = KEY_MADE | (complete ? KEY_COMPLETE : 0);
        if (name_ends_row(row, row_span_at(row, extension_at))) keyed |= NAME_ENDS_ROW;
        if (path_is_empty(path, name)) keyed |= NO_PATH;
      } else {
        all_keyed = false;
      }
      flags[i] = keyed;
      ++made->tally[static_cast<uint64_t>(key >> 64) >> 56];
      uint32_t word = words->of_flags[keyed];
      by_rank += word == TieWords::BY_RANK;
      entries[i] = {static_cast<uint64_t>(key >> 64), static_cast<uint64_t>(key), i, word};
    }
    made->all_keyed = all_keyed;
    made->shows_path = shows_path;
    made->by_rank = by_rank;
  }
};

// The entries of all rows, made in parts on threads of their own where processors are there
// and the rows are many (each row's entry depends on that row alone); `made` sums up the
// parts.
void make_entries_at_once(const EntryMaker& maker, uint32_t count, EntryMaker::Made* made) {
  constexpr uint32_t MOST_PARTS = 4;
  uint32_t parts = 1u << parallel_levels();
  if (count < parts * PARALLEL_PART) parts = 1;
  std::thread helpers[MOST_PARTS - 1];
  EntryMaker::Made others[MOST_PARTS - 1] = {};
  uint32_t started = 0;
  uint32_t part_size = count / parts;
  for (uint32_t part = 1; part < parts; ++part) {
    uint32_t begin = part * part_size;
    uint32_t end = part + 1 == parts ? count : begin + part_size;
    EntryMaker::Made* own = &others[part - 1];
    try {
      helpers[part - 1] = std::thread([&maker, begin, end, own] { maker.make(begin, end, own); });
    } catch (const std::system_error&) {
      maker.make(begin, end, own);
    }
    ++started;
  }
  maker.make(0, parts == 1 ? count : part_size, made);
  for (uint32_t i = 0; i < started; ++i)
    if (helpers[i].joinable()) helpers[i].join();
  for (uint32_t part = 1; part < parts; ++part) {
    const EntryMaker::Made& other = others[part - 1];
    made->all_keyed = made->all_keyed && other.all_keyed;
    made->shows_path = made->shows_path || other.shows_path;
    made->by_rank += other.by_rank;
    for (int value = 0; value < 256; ++value) made->tally[value] += other.tally[value];
  }
}

// Gives the entries whose tie word waits for their rank the word of their rank, or 0 where
// the paths got no ranks.
void fill_ranked_words(SortEntry* entries, uint32_t count, const TieWords& words) {
  for (uint32_t i = 0; i < count; ++i)
    if (entries[i].tie == TieWords::BY_RANK)
      entries[i].tie = words.tie->ranked ? words.ranked_word(entries[i].row) : 0;
}

// Copies the entries (made in row order) into `to` in the order of their rows' path ranks,
// descending under `descending`, rows without a rank first and rows of one rank in row order.
// The key sort keeps the order of the entries that its keys do not tell apart, so rows with
// equal keys come to their comparison in the order of their tie words, and the comparison
// sort of such a part finds it (nearly) in order. False, with nothing done, without memory.
bool order_by_path_ranks(const SortEntry* from, SortEntry* to, uint32_t count,
                         const PathRanks& ranks, bool descending) {
  uint32_t top = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (ranks.depth[i] != 0 && ranks.rank[i] > top) top = ranks.rank[i];
  // Place 0 for the rows without a rank, then one place per rank.
  auto* next =
      static_cast<uint32_t*>(counted_alloc((static_cast<size_t>(top) + 2) * sizeof(uint32_t)));
  if (!next) return false;
  auto place_of = [&ranks, top, descending](uint32_t row) -> uint32_t {
    if (ranks.depth[row] == 0) return 0;
    return 1 + (descending ? top - ranks.rank[row] : ranks.rank[row]);
  };
  std::memset(next, 0, (static_cast<size_t>(top) + 2) * sizeof(uint32_t));
  for (uint32_t i = 0; i < count; ++i) ++next[place_of(i)];
  uint32_t at = 0;
  for (uint32_t place = 0; place < top + 2; ++place) {
    uint32_t size = next[place];
    next[place] = at;
    at += size;
  }
  for (uint32_t i = 0; i < count; ++i) to[next[place_of(from[i].row)]++] = from[i];
  counted_free(next);
  return true;
}

// What the sorts of the entries share, and their start.
struct SortPlan {
  const ListingRow* rows;
  const uint8_t* flags;
  RowComparator compare;
  const void* context;
  bool reversed;
  bool tie_negated;
  SortEntry* scratch;
  const TieBreak* tie;

  template <bool BY_INDEX>
  void keyed(SortEntry* entries, uint32_t count, bool parallel, unsigned levels,
             const uint32_t* first_byte_tally) const {
    EntrySort<true, BY_INDEX> sort = {rows,     flags,       compare, context,
                                      reversed, tie_negated, scratch, tie};
    sort.sort_keyed(entries, count, parallel ? 1u << levels : 1u, first_byte_tally);
  }
  template <bool ALL_KEYED, bool BY_INDEX>
  void merged(SortEntry* entries, uint32_t count, bool parallel, unsigned levels) const {
    EntrySort<ALL_KEYED, BY_INDEX> sort = {rows,     flags,       compare, context,
                                           reversed, tie_negated, scratch, tie};
    sort.run(entries, count, parallel, levels);
  }
};

// The memory of a sort: a large block when it holds many entries (few page faults to fill),
// else a heap block. `mapped` is the large block's size, 0 for the heap.
struct SortArray {
  SortEntry* entries;
  size_t mapped;
};
constexpr size_t LARGE_SORT_ARRAY = 1024 * 1024;

SortArray allocate_sort_array(size_t bytes) {
  if (bytes < LARGE_SORT_ARRAY) return {static_cast<SortEntry*>(counted_alloc(bytes)), 0};
  size_t mapped = large_block_size(bytes);
  return {static_cast<SortEntry*>(counted_map_large(mapped)), mapped};
}

void release_sort_array(const SortArray& array) {
  if (array.mapped > 0)
    counted_unmap_large(array.entries, array.mapped);
  else
    counted_free(array.entries);
}

// The merge sort of entries; false when the memory for them is not available.
bool sort_entries(ListingRow* rows, uint32_t count, RowComparator compare, const void* context,
                  const OrderKeyPlan* plan, TieBreak* tie) {
  // One block holds the entries, then the buffer, then the flags. Keyed entries sort through a
  // buffer of them all; the merge sort needs half the entries, and a few more for the halves
  // that are sorted at once.
  size_t bytes = static_cast<size_t>(count) * sizeof(SortEntry);
  size_t half = bytes / 2 + 4 * sizeof(SortEntry);
  bool full_buffer = plan != nullptr;
  SortArray block = allocate_sort_array(bytes + (full_buffer ? bytes : half) + count);
  if (!block.entries && full_buffer) {
    full_buffer = false;
    block = allocate_sort_array(bytes + half + count);
  }
  if (!block.entries) return false;
  SortEntry* entries = block.entries;
  SortEntry* scratch = entries + count;
  auto* flags = reinterpret_cast<uint8_t*>(scratch) + (full_buffer ? bytes : half);
  TieWords words = plan_tie_words(tie);
  EntryMaker maker = {rows, plan, &words, entries, flags, full_buffer ? scratch : nullptr};
  EntryMaker::Made made = {};
  make_entries_at_once(maker, count, &made);
  bool every_row_keyed = made.all_keyed;
  // Paths are ranked once the rows show some; with ranks the entries go to the key sort in
  // the order of their ranks (the entries and the buffer change places).
  if (tie && tie->wants_ranks && made.shows_path)
    tie->ranked = rank_row_paths(rows, count, &tie->ranks);
  if (made.by_rank > 0) fill_ranked_words(entries, count, words);
  bool by_ranks = full_buffer && tie && tie->ranked;
  if (by_ranks) {
    if (order_by_path_ranks(entries, scratch, count, tie->ranks, words.path_negated))
      std::swap(entries, scratch);
    else
      by_ranks = false;
  }
  bool all_keyed = plan != nullptr && every_row_keyed;
  bool reversed = plan && plan->reversed;
  // Only a compiled order compares without side effects (traces, messages): it alone may
  // compare on several threads.
  bool parallel = compare == compare_by_compiled_order;
  unsigned levels = parallel ? parallel_levels() : 0;
  SortPlan sort = {rows, flags, compare, context, reversed, words.path_negated, scratch, tie};
  if (all_keyed && full_buffer)
    by_ranks ? sort.keyed<true>(entries, count, parallel, levels, made.tally)
             : sort.keyed<false>(entries, count, parallel, levels, made.tally);
  else if (all_keyed)  // without a full buffer, so never by ranks
    sort.merged<true, false>(entries, count, parallel, levels);
  else
    by_ranks ? sort.merged<false, true>(entries, count, parallel, levels)
             : sort.merged<false, false>(entries, count, parallel, levels);
  // The scratch is done with: it holds the permutation while the rows move.
  static_assert(sizeof(SortEntry) / 2 >= sizeof(uint32_t), "room for the permutation");
  apply_order(rows, entries, count, reinterpret_cast<uint32_t*>(scratch));
  release_sort_array(block);
  return true;
}

}  // namespace

void heap_sort_rows(ListingRow* rows, uint32_t count, RowComparator compare, const void* context) {
  if (count < 2) return;
  for (uint32_t i = count / 2; i-- > 0;) sift_down(rows, i, count, compare, context);
  for (uint32_t end = count - 1; end > 0; --end) {
    ListingRow spare = rows[0];
    rows[0] = rows[end];
    rows[end] = spare;
    sift_down(rows, 0, end, compare, context);
  }
}

void sort_rows_with(ListingRow* rows, uint32_t count, RowComparator compare, const void* context) {
  if (count < 2) return;
  if (!sort_entries(rows, count, compare, context, nullptr, nullptr))
    heap_sort_rows(rows, count, compare, context);
}

void sort_rows_by_order(ListingRow* rows, uint32_t count, const char* order) {
  if (count < 2) return;
  // Rows whose keys differ are ordered by their keys alone, without reading the rows.
  OrderKeyPlan plan = plan_order_keys(order);
  const OrderKeyPlan* keys = plan.usable ? &plan : nullptr;
  OrderContext context = {order, compile_order(order)};
  if (context.compiled.usable) {
    TieBreak tie = {};
    bool tie_usable = keys && plan_tie_break(plan, context.compiled, &tie);
    if (!sort_entries(rows, count, compare_by_compiled_order, &context, keys,
                      tie_usable ? &tie : nullptr))
      heap_sort_rows(rows, count, compare_by_compiled_order, &context);
    if (tie.ranked) release_path_ranks(&tie.ranks);
    return;
  }
  if (!sort_entries(rows, count, compare_by_order, order, keys, nullptr))
    heap_sort_rows(rows, count, compare_by_order, order);
}

void sort_listing_rows(ListingRow* rows, uint32_t count) {
  sort_rows_by_order(rows, count, g_settings.sort_order);
}
