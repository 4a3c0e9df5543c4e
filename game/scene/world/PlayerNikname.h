#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace tarn::engine {
class Camera;
struct Template;
namespace ui {
class WorldText;
}
}  // namespace tarn::engine

namespace tarn::platform::mp {
class NetworkView;
}

namespace tarn {

// The name plate over another player's car in online play: a world text with the
// nickname of whoever controls the car, turned towards the camera after every frame.
// The local player's car, a car without a network view and every car offline get none.
class PlayerNikname : public engine::Component {
 public:
  static constexpr const char* PlateTemplatePath = "UI/[PlayerNikname]";
  static constexpr float PlateHeight = 2.2f;  // m above the car's origin

  const engine::Template* _nicknameObject = nullptr;  // the plate
  engine::Ref<engine::ui::WorldText> nicknameText;    // null while no plate was made
  engine::Ref<platform::mp::NetworkView> currentView;
  engine::Ref<engine::Camera> _camera;  // taken on first need

  // Registers the plate template once per application and puts the component on a car.
  static PlayerNikname* AddTo(engine::GameObject* car);
  // The material every plate draws with; the HUD fades its "_FaceColor" to hide them.
  static const engine::MaterialPtr& PlateMaterial();

  void Awake() override;
  void LateUpdate() override;
};

}  // namespace tarn
