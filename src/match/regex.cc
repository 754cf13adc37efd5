#include "match/regex.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "control/ascii.h"

void (*regex_timer_hook)(bool start) = nullptr;

namespace {

constexpr int32_t UNBOUNDED = 0x7FFFFFFF;

// ASCII-only case folding of a text byte; bytes from 128 up are returned unchanged.
unsigned char fold(unsigned char c) {
  return static_cast<unsigned char>(ascii_upper(static_cast<char>(c)));
}

// A set of byte values, one bit each.
struct ByteSet {
  uint64_t word[4];
};

bool has(const ByteSet& s, unsigned c) {
  return ((s.word[c >> 6] >> (c & 63)) & 1) != 0;
}
void add(ByteSet& s, unsigned c) {
  s.word[c >> 6] |= uint64_t{1} << (c & 63);
}

// Adds the text bytes equal to `value` after case folding. A code of 0 or above 255 names no
// byte of a text and adds nothing; codes 128 to 255 add that byte.
void add_literal(ByteSet& s, unsigned value) {
  if (value == 0 || value > 255) return;
  unsigned upper = fold(static_cast<unsigned char>(value));
  add(s, upper);
  if (upper >= 'A' && upper <= 'Z') add(s, upper - 'A' + 'a');
}

// Adds every byte value from `low` to `high` (both at most 255), a word at a time.
void add_range(ByteSet& s, unsigned low, unsigned high) {
  for (unsigned w = low >> 6; w <= high >> 6; ++w) {
    unsigned from = w == low >> 6 ? low & 63 : 0;
    unsigned to = w == high >> 6 ? high & 63 : 63;
    uint64_t upto = to == 63 ? ~uint64_t{0} : (uint64_t{1} << (to + 1)) - 1;
    s.word[w] |= upto & ~((uint64_t{1} << from) - 1);
  }
}

enum AtomKind { ATOM_END_OF_PATTERN, ATOM_END_ANCHOR, ATOM_CHAR, ATOM_ERROR };

// One atom with its quantifier, as read from the pattern text.
struct Atom {
  AtomKind kind;
  ByteSet accepts;    // the text bytes the atom matches; NUL, the end of a text, never
  int32_t min_count;  // quantifier bounds; an atom without quantifier has 1 and 1
  int32_t max_count;
  const char* where;  // ATOM_ERROR: the place of the error
  const char* next;   // ATOM_CHAR: the pattern after the atom and its quantifier
};

// Reads a set after its "[". The backslash is an ordinary member here; a "-" after a member
// starts a range whose end is the next character, whatever it is. Members and range ends are
// folded before they are entered; the text byte is folded before it is looked up. Returns the
// place after the closing "]", or null when the set is not closed.
const char* read_set(const char* p, ByteSet& accepts) {
  bool negate = false;
  if (*p == '^') {
    negate = true;
    ++p;
  }
  ByteSet members = {};
  int last = -1;  // the last member, for a range start; 256 after a range that ended at 255
  for (;;) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0) return nullptr;
    if (c == ']') break;
    if (c == '-' && last >= 0) {
      unsigned char end = static_cast<unsigned char>(p[1]);
      if (end == 0) return nullptr;
      int high = fold(end);
      int low = last > 255 ? last : fold(static_cast<unsigned char>(last));
      if (low <= 255)
        add_range(members, static_cast<unsigned>(low),
                  static_cast<unsigned>(high < low ? low : high));
      last = high + 1;
      p += 2;
      continue;
    }
    last = fold(c);
    add(members, static_cast<unsigned>(last));
    ++p;
  }
  // A text byte is looked up folded: a lower-case letter takes the bit of its capital, and a
  // lower-case member (entered as the inside of a range) is never found.
  constexpr uint64_t CAPITALS = uint64_t{0x3FFFFFF} << ('A' - 64);
  constexpr uint64_t SMALL = uint64_t{0x3FFFFFF} << ('a' - 64);
  accepts = members;
  accepts.word[1] = (members.word[1] & ~SMALL) | ((members.word[1] & CAPITALS) << ('a' - 'A'));
  if (negate)
    for (uint64_t& w : accepts.word) w = ~w;
  accepts.word[0] &= ~uint64_t{1};  // NUL ends the text and is never matched
  return p + 1;
}

// Reads an escape after its backslash. Returns the place after it, or null for an unknown
// escape or a backslash at the end of the pattern.
const char* read_escape(const char* p, ByteSet& accepts) {
  char c = *p;
  switch (c) {
    case '.':
    case '[':
    case '\\':
      add_literal(accepts, static_cast<unsigned char>(c));
      return p + 1;
    case 't':
      add_literal(accepts, '\t');
      return p + 1;
    case 'd':
      add_range(accepts, '0', '9');
      return p + 1;
    case 'D':
      add_range(accepts, 1, '0' - 1);
      add_range(accepts, '9' + 1, 255);
      return p + 1;
    default:
      break;
  }
  if (c < '0' || c > '7') return nullptr;
  unsigned value = 0;
  for (int digits = 0; digits < 3 && *p >= '0' && *p <= '7'; ++digits, ++p)
    value = value * 8 + static_cast<unsigned>(*p - '0');
  add_literal(accepts, value);
  return p;
}

// Reads decimal digits, saturating at UNBOUNDED. Sets `seen` when there was at least one.
const char* read_count(const char* p, int32_t& count, bool& seen) {
  int64_t value = 0;
  seen = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    seen = true;
    value = value * 10 + (*p - '0');
    if (value > UNBOUNDED) value = UNBOUNDED;
  }
  count = static_cast<int32_t>(value);
  return p;
}

// Reads the optional quantifier and its lazy mark into `atom`. Returns the place after them, or
// null for a malformed "{...}". Greedy and lazy forms give the same yes/no answer, so the lazy
// mark is read and passed over.
const char* read_quantifier(const char* p, Atom& atom) {
  atom.min_count = 1;
  atom.max_count = 1;
  switch (*p) {
    case '*':
      atom.min_count = 0;
      atom.max_count = UNBOUNDED;
      break;
    case '+':
      atom.max_count = UNBOUNDED;
      break;
    case '?':
      atom.min_count = 0;
      break;
    case '{': {
      bool seen_min = false;
      bool seen_max = false;
      p = read_count(p + 1, atom.min_count, seen_min);
      atom.max_count = UNBOUNDED;
      if (*p == ',') {
        p = read_count(p + 1, atom.max_count, seen_max);
        if (!seen_max) atom.max_count = UNBOUNDED;
      }
      if (*p != '}') return nullptr;
      break;
    }
    default:
      return p;
  }
  ++p;
  if (*p == '?') ++p;
  return p;
}

// Reads the atom at `p` and its quantifier.
void read_atom(const char* p, Atom& atom) {
  atom.accepts = {};
  atom.where = p;
  const char* after = p + 1;
  switch (*p) {
    case 0:
      atom.kind = ATOM_END_OF_PATTERN;
      return;
    case '$':
      atom.kind = p[1] == 0 ? ATOM_END_ANCHOR : ATOM_ERROR;
      return;
    case '^':
    case '+':
    case '?':
      atom.kind = ATOM_ERROR;
      return;
    case '.':
      add_range(atom.accepts, 1, 255);
      break;
    case '[':
      after = read_set(p + 1, atom.accepts);
      break;
    case '\\':
      after = read_escape(p + 1, atom.accepts);
      break;
    default:
      add_literal(atom.accepts, static_cast<unsigned char>(*p));
      break;
  }
  const char* next = after != nullptr ? read_quantifier(after, atom) : nullptr;
  atom.kind = next != nullptr ? ATOM_CHAR : ATOM_ERROR;
  atom.next = next;
  if (next == nullptr && after != nullptr) atom.where = after;
}

// The set of text positions (0 to REGEX_TEXT_LIMIT) at which matching can go on.
constexpr int POSITION_WORDS = (REGEX_TEXT_LIMIT + 1) / 64;
static_assert((REGEX_TEXT_LIMIT + 1) % 64 == 0, "positions fill whole words");

struct Positions {
  uint64_t word[POSITION_WORDS];
};

bool test(const Positions& s, int64_t q) {
  return ((s.word[q >> 6] >> (q & 63)) & 1) != 0;
}
void set(Positions& s, int64_t q) {
  s.word[q >> 6] |= uint64_t{1} << (q & 63);
}

// Fills `to` with every position q that some position p of `from` (first to last, both set)
// reaches through the quantified atom: min <= q - p <= max and every text byte in [p, q) is
// accepted by the atom. Positions run to `limit`. Returns false when `to` stays empty.
//
// One sweep over q suffices: the best start for q is the largest p of `from` with p <= q - min;
// if it fails (a rejected byte after it, or more than max bytes away), every smaller p does too.
bool advance(const Positions& from, int64_t first, int64_t last, const Atom& atom,
             const unsigned char* text, int64_t limit, Positions& to) {
  if (atom.max_count < atom.min_count || first + atom.min_count > limit) return false;
  std::memset(to.word, 0, static_cast<size_t>(limit / 64 + 1) * sizeof(uint64_t));
  bool any = false;
  int64_t best = -1;
  int64_t rejected = first - 1;  // the last byte before q that the atom does not accept
  for (int64_t q = first; q <= limit; ++q) {
    if (q > first && !has(atom.accepts, text[q - 1])) rejected = q - 1;
    int64_t candidate = q - atom.min_count;
    if (candidate >= first && test(from, candidate)) best = candidate;
    bool reached = best > rejected && best >= q - atom.max_count;
    if (reached) {
      set(to, q);
      any = true;
    } else if (candidate >= last) {
      break;  // no start is left to come, and the best one has died for good
    }
  }
  return any;
}

// Lowest and highest set position of `s` up to `limit`; false when there is none.
bool bounds(const Positions& s, int64_t limit, int64_t& first, int64_t& last) {
  first = -1;
  last = -1;
  for (int64_t w = 0; w <= limit / 64; ++w) {
    if (s.word[w] == 0) continue;
    if (first < 0) first = w * 64 + std::countr_zero(s.word[w]);
    last = w * 64 + 63 - std::countl_zero(s.word[w]);
  }
  return first >= 0;
}

// Runs `pattern` over `text` (of `length` bytes) from every start position in [0, starts_end] at
// once (a start of 0 only when starts_end is 0). Returns 0 on a match, else one plus the offset of
// the atom at which the positions ran out or of the syntax error.
int run(const char* text, int64_t length, const char* pattern, int64_t starts_end) {
  const unsigned char* subject = reinterpret_cast<const unsigned char*>(text);
  int64_t limit = length < REGEX_TEXT_LIMIT ? length : REGEX_TEXT_LIMIT;
  if (starts_end > limit) starts_end = limit;
  Positions buffers[2];
  Positions* now = &buffers[0];
  Positions* after = &buffers[1];
  std::memset(now->word, 0, static_cast<size_t>(limit / 64 + 1) * sizeof(uint64_t));
  for (int64_t q = 0; q <= starts_end; ++q) set(*now, q);
  int64_t first = 0;
  int64_t last = starts_end;
  for (const char* p = pattern;;) {
    Atom atom;
    read_atom(p, atom);
    int place = static_cast<int>(atom.where - pattern) + 1;
    switch (atom.kind) {
      case ATOM_END_OF_PATTERN:
        return 0;
      case ATOM_END_ANCHOR:
        return length <= limit && test(*now, length) ? 0 : place;
      case ATOM_ERROR:
        return place;
      case ATOM_CHAR:
        break;
    }
    if (!advance(*now, first, last, atom, subject, limit, *after)) return place;
    Positions* swap = now;
    now = after;
    after = swap;
    bounds(*now, limit, first, last);
    p = atom.next;
  }
}

}  // namespace

int regex_step(const char* subject, const char* pattern) {
  if (subject != nullptr)
    return run(subject, static_cast<int64_t>(std::strlen(subject)), pattern, 0);
  for (const char* p = pattern;;) {
    Atom atom;
    read_atom(p, atom);
    if (atom.kind == ATOM_ERROR) return static_cast<int>(atom.where - pattern) + 1;
    if (atom.kind != ATOM_CHAR) return 0;
    p = atom.next;
  }
}

bool regex_pattern_valid(const char* pattern) {
  return regex_step(nullptr, pattern) == 0;
}

int regex_match(const char* name, const char* pattern) {
  if (regex_timer_hook != nullptr) regex_timer_hook(true);
  int64_t length = static_cast<int64_t>(std::strlen(name));
  int result = pattern[0] == '^' ? run(name, length, pattern + 1, 0)
                                 : run(name, length, pattern, length == 0 ? 0 : length - 1);
  if (regex_timer_hook != nullptr) regex_timer_hook(false);
  return result == 0 ? 1 : 0;
}
