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

void* Allocate(std::size_t size) {
  const int c = ClassOf(size);
  if (c >= 0) {
    Pools& pools = ThePools();
    const std::lock_guard lock(pools.mutex);
    if (void* block = pools.free[static_cast<std::size_t>(c)]) {
      std::memcpy(&pools.free[static_cast<std::size_t>(c)], block, sizeof(void*));
      return block;
    }
  }
  const std::size_t bytes = c >= 0 ? std::size_t{16} << static_cast<unsigned>(c) : size;
  auto* raw =
      static_cast<unsigned char*>(std::malloc(kHeader + bytes));  // NOLINT(cppcoreguidelines-no-malloc)
  if (raw == nullptr) return nullptr;
  const std::uint32_t tag = c >= 0 ? static_cast<std::uint32_t>(c) : kOutsideClasses;
  std::memcpy(raw, &tag, sizeof tag);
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
