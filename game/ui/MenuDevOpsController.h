#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/core/boot/ScriptInitialize.h"

namespace tarn {

class DevOpsEventButtonPosition;

// Places the active seasonal quest's event button in the main menu when the menu
// starts, and again whenever the quests are rebuilt. The quest debug buttons call Init
// after they changed the quests.
class MenuDevOpsController : public ScriptInitialize {
 public:
  engine::Ref<DevOpsEventButtonPosition> _devOpsEventButtonPosition;

  // The button of the first quest of the list that is active now and has a record.
  void Init();

  void ScriptStart() override { Init(); }
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Rebuild();

  engine::Subscription _reinit;
};

}  // namespace tarn
