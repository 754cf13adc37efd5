// Counted allocation: every block of the program's own data passes through these, so that the
// current and peak amounts are known (the peak is reported by the statistics).
#pragma once
#include <cstddef>
#include <cstdint>

struct MemoryAccount {
  uint64_t current;
  uint64_t peak;
};
extern MemoryAccount g_memory;

// Allocates `size` bytes and counts the block; nullptr on failure (the caller decides).
void* counted_alloc(size_t size);
// Allocates and zero-fills; a failure or a size of 0 prints "Out of memory" and ends the run.
void* counted_alloc_zeroed(size_t size);
// A counted, zero-terminated copy of `text` (ends the run when memory is exhausted).
char* counted_strdup(const char* text);
// Reallocates and counts the difference; nullptr on failure (the old block stays valid).
void* counted_realloc(void* block, size_t size);
// Releases a counted block; nothing for nullptr.
void counted_free(void* block);
