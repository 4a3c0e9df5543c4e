#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn {

// Scene components that raise first-session funnel events set in the editor.
class FIrstSessionBase : public engine::Component {
 public:
  void SendAnalytic(FirstSessionEventType type);
};

// Sends its funnel step on every click while enabled.
class FirstSessionButton : public FIrstSessionBase {
 public:
  FirstSessionEventType type = FirstSessionEventType::None;
  // The button it listens to; its own object's when none is set.
  engine::Ref<engine::ui::Button> _button;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t _listener = 0;
};

// Sends a one-time funnel step (once per install) on a click.
class FirebaseEventForFirstEvent : public engine::Component {
 public:
  FirstSession _firstSession = FirstSession::Start_Video;
  engine::Ref<engine::ui::Button> _button;

  void Awake() override;
  void OnDestroy() override;

 private:
  std::uint64_t _listener = 0;
};

}  // namespace tarn
