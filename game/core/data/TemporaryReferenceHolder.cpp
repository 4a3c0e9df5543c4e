/*
 * Keeps a per-application pool of reference holders. Get reuses a waiting holder or makes one, and
 * Release puts it back or destroys it. Both work on the same pool state, which owns a holder even
 * while a caller is using it.
 */
#include "game/core/data/TemporaryReferenceHolder.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/Application.h"

namespace tarn {

namespace {

// The holders of one application: `all` owns every holder alive, `free` lists the
// ones waiting in the pool.
struct TemporaryReferenceHolderPool {
  TemporaryReferenceHolderPool() { free.reserve(TemporaryReferenceHolder::DefaultCapacity); }
  // Owning through unique_ptr keeps each holder's address fixed when this vector grows, so the raw
  // pointers in `free` and with callers stay valid.
  std::vector<std::unique_ptr<TemporaryReferenceHolder>> all;
  std::vector<TemporaryReferenceHolder*> free;
};

}  // namespace

TemporaryReferenceHolder::TemporaryReferenceHolder() : engine::Object("TemporaryReferenceHolder") {}

TemporaryReferenceHolder* TemporaryReferenceHolder::Get() {
  auto& pool = engine::Statics<TemporaryReferenceHolderPool>();
  TemporaryReferenceHolder* holder = nullptr;
  if (!pool.free.empty()) {
    holder = pool.free.back();
    pool.free.pop_back();
  } else {
    pool.all.push_back(std::make_unique<TemporaryReferenceHolder>());
    holder = pool.all.back().get();
  }
  // Reset on both paths, so a reused holder starts out like a new one.
  holder->target = nullptr;
  holder->SetHideFlags(engine::HideFlags::DontSave);
  return holder;
}

void TemporaryReferenceHolder::Release(TemporaryReferenceHolder* instance) {
  if (instance == nullptr) return;
  auto& pool = engine::Statics<TemporaryReferenceHolderPool>();
  // Checked before anything changes: a holder listed twice would later be handed to two callers at
  // once.
  if (std::find(pool.free.begin(), pool.free.end(), instance) != pool.free.end())
    throw std::logic_error("Trying to release an object that has already been released to the pool.");
  instance->target = nullptr;
  if (pool.free.size() < static_cast<std::size_t>(MaxSize)) {
    pool.free.push_back(instance);
    return;
  }
  // Dropping the owning entry destroys the holder, so the caller's pointer dangles from here on.
  std::erase_if(pool.all, [instance](const auto& owned) { return owned.get() == instance; });
}

}  // namespace tarn
