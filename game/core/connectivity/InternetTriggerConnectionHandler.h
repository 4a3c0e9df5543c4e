#pragma once

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/net/WebRequest.h"
#include "game/base/GameSections.h"

namespace tarn {

// The moments that need internet. Remote configuration may replace the list (through
// FakeInternetConnectionHandler); the list lives in the current application.
class InternetTriggerConnectionHandler {
 public:
  static const std::vector<TriggersEnum>& triggersEnums();

  static bool CheckTrigger(TriggersEnum kind);
  // True when `kind` needs internet and the connection-failed panel had to be shown
  // because there is none; the caller then stops its action.
  static bool CheckTriggerWithWarning(TriggersEnum kind);
  static void SetTriggers(std::vector<TriggersEnum> triggers);
};

// Scene component: applies the remote trigger list each time remote configuration
// completes, while it is enabled.
class FakeInternetConnectionHandler : public engine::Component {
 public:
  // The enabled component of the current application, or null.
  static FakeInternetConnectionHandler* instance();
  // Instance present and its flag set.
  static bool IsInternetDisable();

  bool isInternetDisable = false;
  std::shared_ptr<InternetConnectionTrigger> internecConnectionTrigger;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Logs the last section as JSON (a developer aid).
  void GetJson();

 private:
  void OnRemoteComplete();
  engine::Subscription completeSubscription_;
};

// Scene component kept for old scenes: probes one plain-HTTP address on its first
// frame, on focus changes and pauses, and every frame once a minute of game time has
// passed until a probe completes. Its flag is read by no other code.
class InternetConnectionHandler : public engine::Component {
 public:
  static constexpr const char* ProbeUrl = "http://www.google.com/";

  static bool InternetConnection();

  float timeUpdate = 60.0F;
  float currentTimeUpdate = 0.0F;

  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;

 private:
  void StartProbe();
  void PollProbe();
  std::unique_ptr<engine::WebRequest> request_;
};

}  // namespace tarn
