#include "engine/physics/internal/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tarn::engine::detail {
namespace {

// Bullet's aligned allocator asks this for raw blocks and aligns inside them itself.
// Each block carries its size class in a header that keeps malloc's 16-byte alignment.
constexpr std::size_t kHeader = 16;
constexpr int kClasses = 13;                    // 16 B, 32 B, ... 64 KiB
constexpr std::uint32_t kOutsideClasses = ~0U;  // larger: straight to the heap and back

// The pools belong to the process, not to an application, as the heap they stand in front
// of does: every world and every other Bullet object of the process shares them.
struct Pools {
  std::mutex mutex;
  std::array<void*, kClasses> free{};  // each free block's first word links the next
};

Pools& ThePools() {
  // Never destroyed: Bullet objects of static lifetime in a program may still be freed at exit.
  static Pools* const pools = new Pools;
  return *pools;
}

int ClassOf(std::size_t size) {
  std::size_t capacity = 16;
  for (int c = 0; c < kClasses; ++c, capacity <<= 1U)
    if (size <= capacity) return c;
  return -1;
}

// A class's empty list is refilled with a slab of blocks from one heap allocation, about
// this many bytes of them (at least one block): a world that grows by a contact pair or
// a body at a time then asks the heap once in a slab's worth of blocks, not at each. The
// blocks never go back to the heap, as none did before: the pools only ever grow.
constexpr std::size_t kSlabBytes = std::size_t{16} << 10U;

void* Take(Pools& pools, std::size_t c) {
  void* block = pools.free[c];
  if (block != nullptr) std::memcpy(&pools.free[c], block, sizeof(void*));
  return block;
}

void Refill(Pools& pools, std::size_t c) {
  const std::size_t bytes = std::size_t{16} << c;
  const std::size_t stride = kHeader + bytes;
  const std::size_t count = bytes >= kSlabBytes ? 1 : kSlabBytes / bytes;
  auto* slab =
      static_cast<unsigned char*>(std::malloc(stride * count));  // NOLINT(cppcoreguidelines-no-malloc)
  if (slab == nullptr) return;
  const auto tag = static_cast<std::uint32_t>(c);
  // Linked last to first, so the slab's blocks are handed out in address order.
  for (std::size_t i = count; i-- > 0;) {
    unsigned char* raw = slab + i * stride;
    std::memcpy(raw, &tag, sizeof tag);
    void* block = raw + kHeader;
    std::memcpy(block, &pools.free[c], sizeof(void*));
    pools.free[c] = block;
  }
}

void* Allocate(std::size_t size) {
  const int c = ClassOf(size);
  if (c >= 0) {
    const auto index = static_cast<std::size_t>(c);
    Pools& pools = ThePools();
    const std::lock_guard lock(pools.mutex);
    if (void* block = Take(pools, index)) return block;
    Refill(pools, index);
    return Take(pools, index);
  }
  auto* raw =
      static_cast<unsigned char*>(std::malloc(kHeader + size));  // NOLINT(cppcoreguidelines-no-malloc)
  if (raw == nullptr) return nullptr;
  std::memcpy(raw, &kOutsideClasses, sizeof kOutsideClasses);
  return raw + kHeader;
}

void Release(void* block) {
  if (block == nullptr) return;
  unsigned char* raw = static_cast<unsigned char*>(block) - kHeader;
  std::uint32_t tag = 0;
  std::memcpy(&tag, raw, sizeof tag);
  if (tag == kOutsideClasses) {
    std::free(raw);  // NOLINT(cppcoreguidelines-no-malloc)
    return;
  }
  Pools& pools = ThePools();
  const std::lock_guard lock(pools.mutex);
  std::memcpy(block, &pools.free[tag], sizeof(void*));
  pools.free[tag] = block;
}

// As the program loads, before any Bullet object is made.
const bool gInstalled = [] {
  btAlignedAllocSetCustom(&Allocate, &Release);
  return true;
}();

}  // namespace

bool BulletMemoryPooled() { return gInstalled; }

}  // namespace tarn::engine::detail
