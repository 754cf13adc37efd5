// Heap blocks as the allocator reports them.
#pragma once
#include <cstddef>

// The real size of an allocated block (may exceed the size requested); 0 for no block.
size_t allocated_block_size(void* block);
