// The text of the fragments column: "_" followed by the "cluster x count" pairs of /_:P or by the
// number of runs, in a counted buffer that grows in steps of 64 bytes.
#pragma once
#include <cstdint>

struct FragmentText {
  char* text;         // counted
  uint32_t capacity;  // bytes
  uint32_t length;    // characters
};

constexpr uint32_t FRAGMENT_TEXT_STEP = 64;

// Starts the text as "_" in a buffer of 64 bytes.
void start_fragment_text(FragmentText* fragments);
// Appends "<lcn>x<clusters>," (the cluster as an unsigned 64-bit number), enlarging the buffer by
// 64 bytes until the text and 3 more characters fit. Ends the run when memory is exhausted.
void append_fragment_pair(FragmentText* fragments, uint64_t lcn, uint64_t clusters);
// Removes a trailing ",".
void end_fragment_pairs(FragmentText* fragments);
void release_fragment_text(FragmentText* fragments);
