#pragma once

// A wearable item that a gift box leaves behind (in this build a Santa hat). Its object
// carries a trigger tagged "Gift"; a car with item places picks it up.

#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace tarn::engine {
class MeshRenderer;
}

namespace tarn {

// The kind of a wearable item.
enum class Type { SantaHat = 0 };

class PickItem : public engine::Component {
 public:
  static constexpr const char* ColorProperty = "_BaseColor";

  tarn::Type Type = tarn::Type::SantaHat;
  engine::Ref<engine::MeshRenderer> _renderer;
  int _mainMaterialIndex = 0;  // the material whose colour changes
  int _index = 0;              // the current colour in `colors`
  std::vector<engine::Color> colors;

  // The next colour of the cycle, on the renderer's own copy of its materials. Without
  // colours, or with a material index outside the renderer, the colour stays (logged).
  void ChangeColor();

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
