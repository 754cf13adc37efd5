/*
 * Wraps heap and large-page allocation so that g_memory follows each block made, grown or freed.
 * Heap blocks are counted by the allocator's own block size, large ones by their rounded size, and
 * a release must subtract the same amount that was added.
 */
#include "control/memory.h"

#include <cstdlib>
#include <cstring>

#include "control/console_output.h"
#include "control/failure.h"
#include "platform/memory.h"

MemoryAccount g_memory = {0, 0};

static void note_growth(uint64_t added) {
  g_memory.current += added;
  if (g_memory.current >= g_memory.peak) g_memory.peak = g_memory.current;
}

void* counted_alloc(size_t size) {
  void* block = std::malloc(size);
  if (block) note_growth(allocated_block_size(block));
  return block;
}

void* counted_alloc_zeroed(size_t size) {
  void* block = size ? counted_alloc(size) : nullptr;
  if (!block) {
    std::fputs("Out of memory\n", message_stream());
    fatal_exit();
  }
  std::memset(block, 0, size);
  return block;
}

char* counted_strdup(const char* text) {
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(counted_alloc_zeroed(length + 1));
  std::memcpy(copy, text, length);
  return copy;
}

void* counted_realloc(void* block, size_t size) {
  // Read before the realloc, which may free the old block.
  uint64_t old_size = allocated_block_size(block);
  void* moved = std::realloc(block, size);
  if (!moved) return nullptr;
  uint64_t new_size = allocated_block_size(moved);
  // Subtracted before the new size is added, so the peak does not count both blocks together.
  g_memory.current -= old_size;
  note_growth(new_size);
  return moved;
}

void counted_free(void* block) {
  if (!block) return;
  g_memory.current -= allocated_block_size(block);
  std::free(block);
}

size_t large_block_size(size_t size) {
  size_t unit = large_block_unit();
  // With a unit of 4096, 5000 becomes 8192 and 4096 stays 4096.
  return (size + unit - 1) / unit * unit;
}

void* counted_map_large(size_t size) {
  size_t rounded = large_block_size(size);
  void* block = map_large_block(rounded);
  if (block) note_growth(rounded);
  return block;
}

void* counted_grow_large(void* block, size_t old_size, size_t size) {
  size_t rounded = large_block_size(size);
  // The request still fits the block, so its size and the account stay as they were.
  if (rounded <= old_size) return block;
  void* grown = grow_large_block(block, old_size, rounded);
  if (!grown) return nullptr;
  g_memory.current -= old_size;
  note_growth(rounded);
  return grown;
}

void counted_unmap_large(void* block, size_t size) {
  if (!block) return;
  g_memory.current -= size;
  unmap_large_block(block, size);
}
