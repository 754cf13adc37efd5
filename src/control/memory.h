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

// Blocks for stores of many megabytes (the collected rows, their texts, the sort's entries):
// counted like the others, mapped in large pages, sized in multiples of large_block_size(1).
// The size rounded up to what a large block takes.
size_t large_block_size(size_t size);
// A zero-filled block of large_block_size(size) bytes; nullptr on failure.
void* counted_map_large(size_t size);
// The block of `old_size` bytes grown to large_block_size(size), contents kept, perhaps moved;
// nullptr on failure (the old block stays valid). `old_size` is what an earlier call gave.
void* counted_grow_large(void* block, size_t old_size, size_t size);
// Releases a large block of `size` bytes (as given when it was made); nothing for nullptr.
void counted_unmap_large(void* block, size_t size);
