#pragma once

// Bullet's memory comes from size-class pools of the process (BulletMemory.cpp): a block
// Bullet frees is kept for its next allocation of that size, so a step that makes and
// drops broadphase entries, pair caches or contact arrays, as a body entering and leaving
// the world does, reuses blocks instead of asking the heap; an empty class is refilled a
// slab of blocks at a time, so a world that grows asks the heap seldom. Bullet's results
// never depend on where its blocks are, so a run is the same bit for bit.

namespace tarn::engine::detail {

// True once the pools serve Bullet; they are installed as the program loads, before any
// Bullet object exists (a block must be freed by the allocator that made it).
bool BulletMemoryPooled();

}  // namespace tarn::engine::detail
