#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "control/memory.h"
#include "platform/memory.h"

namespace {

bool all_zero(const char* bytes, size_t size) {
  for (size_t i = 0; i < size; i += 4096)
    if (bytes[i] != 0 || bytes[i + 4095] != 0) return false;
  return true;
}

void fill_pattern(char* bytes, size_t size) {
  for (size_t i = 0; i < size; i += 4096) bytes[i] = static_cast<char>(i / 4096 + 1);
}

bool has_pattern(const char* bytes, size_t size) {
  for (size_t i = 0; i < size; i += 4096)
    if (bytes[i] != static_cast<char>(i / 4096 + 1)) return false;
  return true;
}

// A block grows in place or moves; either way it keeps its bytes, its new part is zero and it
// starts on a unit boundary.
TEST(LargeBlocks, GrowKeepsTheContentsInPlaceAndWhenMoved) {
  const size_t unit = large_block_unit();
  for (bool blocked : {false, true}) {
    auto* block = static_cast<char*>(map_large_block(unit));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % unit, 0u);
    EXPECT_TRUE(all_zero(block, unit));
    fill_pattern(block, unit);
    // A mapping right after the block leaves no room to grow in place.
    void* guard = nullptr;
    if (blocked) {
      guard = mmap(block + unit, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
                   -1, 0);
      ASSERT_NE(guard, MAP_FAILED);
    }
    auto* grown = static_cast<char*>(grow_large_block(block, unit, 3 * unit));
    ASSERT_NE(grown, nullptr) << blocked;
    if (blocked) {
      EXPECT_NE(grown, block);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % unit, 0u) << blocked;
    EXPECT_TRUE(has_pattern(grown, unit)) << blocked;
    EXPECT_TRUE(all_zero(grown + unit, 2 * unit)) << blocked;
    unmap_large_block(grown, 3 * unit);
    if (guard) munmap(guard, 4096);
  }
}

// Large blocks count in the program's memory by their rounded size, and come off again.
TEST(LargeBlocks, CountedBlocksAreAccountedByTheirRoundedSize) {
  const size_t unit = large_block_size(1);
  EXPECT_EQ(large_block_size(unit), unit);
  EXPECT_EQ(large_block_size(unit + 1), 2 * unit);
  uint64_t before = g_memory.current;
  void* block = counted_map_large(unit + 1);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(g_memory.current, before + 2 * unit);
  void* grown = counted_grow_large(block, 2 * unit, 2 * unit + 5);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(g_memory.current, before + 3 * unit);
  EXPECT_GE(g_memory.peak, g_memory.current);
  counted_unmap_large(grown, 3 * unit);
  EXPECT_EQ(g_memory.current, before);
}

}  // namespace
