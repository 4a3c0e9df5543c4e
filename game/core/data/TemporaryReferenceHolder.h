#pragma once

#include "engine/core/Object.h"

namespace tarn {

// An engine object that only holds a reference to another one, handed out from a
// pool of the current application.
class TemporaryReferenceHolder final : public engine::Object {
 public:
  static constexpr int DefaultCapacity = 10;
  static constexpr int MaxSize = 10000;

  TemporaryReferenceHolder();

  // A holder from the pool (made when the pool is empty), with no target and marked
  // as never saved.
  static TemporaryReferenceHolder* Get();
  // Clears the target and returns the holder to the pool; a holder beyond the pool's
  // size is destroyed. Releasing one that is already in the pool throws
  // std::logic_error.
  static void Release(TemporaryReferenceHolder* instance);

  engine::Ref<engine::Object> target;
};

}  // namespace tarn
