// Bullet's blocks come from the process's size-class pools, each class refilled a slab of
// blocks at a time: every block must still be aligned as Bullet asked, apart from every
// other one in use, and a freed block must serve the next allocation of its class.

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/physics/internal/BulletMemory.h"

namespace tarn::engine {
namespace {

TEST(BulletMemoryTest, BlocksOfEveryClassAreAlignedApartAndReusedOnceFreed) {
  ASSERT_TRUE(detail::BulletMemoryPooled());
  struct Case {
    std::size_t size;
    int alignment;
    int count;  // more than a slab holds for the small classes
  };
  const Case cases[] = {{1, 16, 3000},  {24, 16, 2000}, {100, 16, 500},
                        {800, 64, 100}, {5000, 16, 20}, {70000, 16, 3}};  // the last beyond every class
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
    std::vector<void*> blocks;
    for (int i = 0; i < c.count; ++i) {
      void* p = btAlignedAlloc(c.size, c.alignment);
      ASSERT_NE(p, nullptr);
      const auto at = reinterpret_cast<std::uintptr_t>(p);
      EXPECT_EQ(at % static_cast<std::uintptr_t>(c.alignment), 0U);
      std::memset(p, i & 0xFF, c.size);  // the whole block is the caller's
      blocks.push_back(p);
      spans.emplace_back(at, at + c.size);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(static_cast<unsigned char*>(blocks[static_cast<std::size_t>(i)])[c.size - 1], i & 0xFF);

    // A freed block of a pooled class is the next one handed out (its list is last in, first out).
    void* last = blocks.back();
    btAlignedFree(last);
    void* again = btAlignedAlloc(c.size, c.alignment);
    if (c.size < 60000) {
      EXPECT_EQ(again, last);
    }
    blocks.back() = again;
    for (void* p : blocks) btAlignedFree(p);
  }
}

}  // namespace
}  // namespace tarn::engine
