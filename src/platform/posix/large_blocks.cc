#include <sys/mman.h>

#include <cstdint>

#include "platform/memory.h"

namespace {

// The size of a transparent huge page on the usual 4 KiB-page systems; a block aligned to it
// is filled by whole large pages when the kernel gives them to regions that ask for them.
constexpr size_t LARGE_PAGE = 2 * 1024 * 1024;

void* map_anonymous(size_t size) {
  void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return at == MAP_FAILED ? nullptr : at;
}

// `size` bytes of fresh address space starting on a large-page boundary: mapped with one unit
// more, then the ends that fall outside the aligned range given back.
char* map_aligned(size_t size) {
  auto* mapped = static_cast<char*>(map_anonymous(size + LARGE_PAGE));
  if (mapped == nullptr) return nullptr;
  auto address = reinterpret_cast<uintptr_t>(mapped);
  size_t head = ((address + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1)) - address;
  if (head > 0) munmap(mapped, head);
  munmap(mapped + head + size, LARGE_PAGE - head);  // never empty: head < LARGE_PAGE
  char* block = mapped + head;
  // Only a hint: without large pages the block is filled by small ones.
  madvise(block, size, MADV_HUGEPAGE);
  return block;
}

}  // namespace

size_t large_block_unit() {
  return LARGE_PAGE;
}

void* map_large_block(size_t size) {
  return size == 0 ? nullptr : map_aligned(size);
}

void* grow_large_block(void* block, size_t old_size, size_t new_size) {
  if (block == nullptr) return map_large_block(new_size);
  // In place when the address space after the block is free: nothing moves.
  void* grown = mremap(block, old_size, new_size, 0);
  if (grown != MAP_FAILED) return grown;
  // Else into a new aligned range: the pages move with their page tables, no byte is copied.
  char* target = map_aligned(new_size);
  if (target == nullptr) return nullptr;
  grown = mremap(block, old_size, old_size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
  if (grown == MAP_FAILED) {
    munmap(target, new_size);
    return nullptr;
  }
  return target;
}

void unmap_large_block(void* block, size_t size) {
  if (block != nullptr) munmap(block, size);
}
