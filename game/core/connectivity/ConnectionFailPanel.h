#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// The app-wide "no connection" panel, a component of its template "[ConnectionFailPanel]".
class ConnectionFailPanel : public engine::Component {
 public:
  static constexpr const char* TemplatePath = "[ConnectionFailPanel]";
  // Under the loading screen's canvas, over every scene's own.
  static constexpr int CanvasSortingOrder = 90;
  // Registers the panel's template: a canvas holding the panel (a "Blocker" shade, the
  // notice, "Retry" and "Close"), hidden until shown.
  static void RegisterTemplate();

  engine::Event<> OnHide;
  // The object shown or hidden.
  engine::GameObject* panel = nullptr;

  void Awake() override;

  void ShowDisconnect();
  // Shows the panel when there is no connection; true when it did.
  bool ShowInternetDisconnect();
  // Before a rewarded ad: shows the panel when there is neither a connection nor a
  // ready rewarded ad; true when it did.
  bool ShowChekReward();
  void Hide();

  bool IsShown() const;
};

}  // namespace tarn
