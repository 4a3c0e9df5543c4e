#pragma once

// "[Developer]": the object that carries the developer overlays, windows and the car
// physics editor, made before the first scene with the developer switch on and kept
// across loads. Its hooks also put the developer components on the scenes that carry
// them (a career race, the room client's callback object) and show the "Dev" button.

#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/devtools/developer/DeveloperAttachments.h"

namespace tarn::engine {
class Application;
}

namespace tarn {

class DeveloperObject {
 public:
  DeveloperObject() = delete;

  static constexpr std::string_view NAME = "[Developer]";

  // Start-up and scene-load hooks; each does nothing without the developer switch.
  static void InstallHooks(engine::Application& app);

  // Makes "[Developer]" with its parts and runs the Developer (and RegionWindow) rows.
  // Made once: a second call returns the first's parts.
  static const DeveloperParts& Build();
  // Its parts; null before Build.
  static const DeveloperParts* Parts();
};

// On "[Developer]": once a second of real time, gives a new career race and a new room
// client's callback object their developer components, and shows the main menu's quest
// developer panel.
class DeveloperPlacesWatcher : public engine::Component {
 public:
  static constexpr float CheckInterval = 1.0F;  // s, unscaled

  void Update() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  float _nextCheck = 0.0F;
  engine::Ref<engine::GameObject> _careerRace;
  engine::Ref<engine::GameObject> _roomCallbacks;
  engine::Ref<engine::GameObject> _questPanel;
};

}  // namespace tarn
