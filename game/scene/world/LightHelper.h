#pragma once

// Authoring data kept with a map's lamps: which renderer and material slot shows each
// lamp's colour. Nothing in play reads it.

#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace tarn::engine {
class MeshRenderer;
}

namespace tarn {

struct LightData {
  engine::Ref<engine::MeshRenderer> meshData;
  int index = 0;
  engine::Color color = engine::Color::white();
};

class LightHelper : public engine::Component {
 public:
  std::vector<LightData> lights;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
