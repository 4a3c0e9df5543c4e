#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/base/TraceData.h"
#include "game/core/services/FirstSessionService.h"

namespace tarn {

// Would start a career race straight from the main menu for a Career first session.
// The session kind is always None today, so normal play never takes that path.
class FirstStartController : public engine::Component {
 public:
  // Adds the controller to every build of the main-menu scene.
  static void InstallMenuObject();

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

  // The career race of the current stage: offline room, the career's map.
  void StartCareerSession();

  FirstSessionType firstSessionType = FirstSessionType::None;
  // The maps by name and scene; the map list of the traces service when left empty.
  std::vector<TraceSettings> traceData;

  // The first map of the list whose name is the map of the career's current level.
  TraceSettings* FindCareerMap();

  static constexpr float LoadPanelSeconds = 2.0F;
  static constexpr int NetworkRate = 20;
};

}  // namespace tarn
