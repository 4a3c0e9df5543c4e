#include "game/scene/run/Linker.h"

#include "engine/core/Application.h"

namespace tarn {

namespace {
struct LinkerState {
  engine::Ref<Linker> instance;
};
}  // namespace

Linker* Linker::GetInstance() {
  LinkerState& state = engine::Statics<LinkerState>();
  if (Linker* cached = state.instance.Get()) return cached;
  // A registry whose scene was unloaded is destroyed with it, so the handle reads
  // empty and the next scene's registry is found.
  state.instance = engine::FindObjectOfType<Linker>(true);
  return state.instance.Get();
}

}  // namespace tarn
