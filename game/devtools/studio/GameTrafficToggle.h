#pragma once

// Turns the road traffic of the scene on and off: the toggle shows whether the
// traffic manager's container of cars is active and switches it. In a scene without a
// registry or a traffic manager the toggle shows off and cannot be used; the check is
// made again whenever the active scene changes.

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace tarn::engine::ui {
class Toggle;
}

namespace tarn {

class GameTrafficToggle : public engine::Component {
 public:
  engine::Ref<engine::ui::Toggle> _toggle;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Check();
  void Switch(bool on);

  std::uint64_t toggleListener_ = 0;
  engine::Subscription sceneChanged_;
};

}  // namespace tarn
