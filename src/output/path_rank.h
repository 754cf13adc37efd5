// Ranks of the rows' paths, so that a sort compares two paths by two numbers. A recursive
// listing repeats the same names in many folders: those rows tie on their keys and names and
// are then ordered by their paths.
#pragma once
#include <cstdint>

struct ListingRow;

// Per row: the rank of its path (the text between its path and name slots) among the
// listing's paths in the name order, and the path's number of backslashes (0: the row has no
// rank, because it has no path that ends with a backslash).
struct PathRanks {
  uint32_t* rank;
  uint32_t* depth;
};

// Fills `ranks` for the `count` rows in the ASCII or numeric name order of the settings and
// returns true; returns false (nothing allocated) in another name order mode, when the rows
// hold fewer than two different paths, or without memory.
bool rank_row_paths(const ListingRow* rows, uint32_t count, PathRanks* ranks);
void release_path_ranks(PathRanks* ranks);

// Compares rows `a` and `b` (indices) by the path key, into `result` (-1 or 1), when their
// ranks can tell. The path key compares the whole text from the path on, so the ranks decide
// only when the paths differ before either ends: both ranked, of equal depth (of different
// depths one may be the start of the other) and of different ranks (equal paths leave the
// decision to the names). Otherwise false, and the caller compares the texts.
inline bool compare_path_ranks(const PathRanks& ranks, uint32_t a, uint32_t b, int* result) {
  uint32_t depth = ranks.depth[a];
  if (depth == 0 || depth != ranks.depth[b]) return false;
  uint32_t x = ranks.rank[a];
  uint32_t y = ranks.rank[b];
  if (x == y) return false;
  *result = x < y ? -1 : 1;
  return true;
}
