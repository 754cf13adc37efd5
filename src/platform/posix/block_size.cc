/*
 * Reports a malloc block's usable bytes, possibly more than were requested.
 */
#include <malloc.h>

#include "platform/memory.h"

size_t allocated_block_size(void* block) {
  return block ? malloc_usable_size(block) : 0;
}
