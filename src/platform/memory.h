// Heap blocks as the allocator reports them, and large blocks for stores of many megabytes.
#pragma once
#include <cstddef>

// The real size of an allocated block (may exceed the size requested); 0 for no block.
size_t allocated_block_size(void* block);

// A large block is mapped in large pages where the system has them, so that first touching a
// store of megabytes costs one page fault per large page instead of one per small page. Its
// size is a multiple of the unit; it is not counted by allocated_block_size.
size_t large_block_unit();
// A new large block of `size` bytes (a multiple of the unit), zero-filled; nullptr on failure.
void* map_large_block(size_t size);
// The block grown from `old_size` to `new_size` bytes (multiples of the unit) with its contents
// kept, perhaps at another address; nullptr on failure, the old block being unchanged then.
void* grow_large_block(void* block, size_t old_size, size_t new_size);
// Releases a large block of `size` bytes; nothing for nullptr.
void unmap_large_block(void* block, size_t size);
