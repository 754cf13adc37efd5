// Sort keys made once per row for the orders that begin with the name: two rows whose keys
// differ compare as their keys do, so that most comparisons of a sort read no row.
#pragma once
#include <cstdint>

struct FieldSpan;
struct ListingRow;

// A shortcut for sorting by the orders that begin, after an optional R, with N or GN in the
// ASCII or numeric name mode: each row gets a 128-bit key from its folder mark and the start of
// its name, such that two rows whose keys differ compare as their keys do (the other way round
// under R). Equal keys decide nothing. Not usable while tracing.
struct OrderKeyPlan {
  bool usable;
  bool reversed;       // the order begins with R
  bool folders_first;  // G before N
  int mode;            // the name order mode
};
OrderKeyPlan plan_order_keys(const char* order);

// The key of a row under a usable plan; false when the row has none (a stream row, a short
// comparison bound, a name whose start is too long to encode). `complete`, when given, is set
// to whether the key encodes the whole name to its end: two rows with equal complete keys
// compare equal on the folder mark and the name, the keys that the plan covers.
__extension__ typedef unsigned __int128 OrderKey;
bool row_order_key(const OrderKeyPlan& plan, const ListingRow* row, OrderKey* key,
                   bool* complete = nullptr);
// The same for a caller that has read the row's name span already.
bool row_order_key_of(const OrderKeyPlan& plan, const ListingRow* row, const FieldSpan& name,
                      OrderKey* key, bool* complete);
