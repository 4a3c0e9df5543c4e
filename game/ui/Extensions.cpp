/*
 * Holds the non-template parts of small helpers for random picks, layer masks and bounds.
 */
#include "game/ui/Extensions.h"

#include <cstdint>

#include "engine/core/Application.h"
#include "game/core/data/Utils.h"

namespace tarn {

namespace {
struct SharedRandomState {
  engine::SystemRandom random;
};
}  // namespace

// The count must be above zero; GetRandomElementOrDefault returns early for an empty sequence.
int IEnumerableExtensions::NextSharedIndex(int count) {
  return engine::Statics<SharedRandomState>().random.Next(count);
}

bool LayersExtensions::ContainsLayer(engine::LayerMask layerMask, int layerIndex) {
  // Index 35 gives bit 3. Index -1 stays -1 after the remainder, and the mask with 31 turns it
  // into bit 31.
  const unsigned bit = static_cast<unsigned>(layerIndex % 32) & 31U;
  return ((static_cast<std::uint32_t>(layerMask.value) >> bit) & 1U) != 0U;
}

glm::vec3 BoundsExtensions::GetRandomPoint(const engine::Bounds& bounds) {
  return Utils::GetRandomValue(bounds.center - bounds.extents, bounds.center + bounds.extents);
}

}  // namespace tarn
