#pragma once

#include "engine/core/Event.h"
#include "game/base/IService.h"

namespace tarn {

// The kind of first session a new player gets.
enum class FirstSessionType { None = 0, Career = 1 };

// Holds the session kind and announces it on every completion of remote
// configuration. The announcement is what the main-scene service waits for. No rule
// picks Career for any player, so the kind is always None and the first-start
// controller's career race is kept but never taken.
class FirstSessionService : public IService {
  TARN_SERVICE_TYPE(FirstSessionService)

 public:
  static constexpr std::string_view FirstOpenKey = "FirstOpen";

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // Raises OnSessionTypeDefined.
  void InitializeRemote();
  FirstSessionType SessionType() const { return sessionType; }
  // False exactly during the very first launch (read at Prepare, before start-up
  // creates the key).
  static bool FirstOpen();

  // Raised once the type of this session is known (after remote configuration).
  engine::Event<> OnSessionTypeDefined;
  DebugLogger Logger = IService::Create<FirstSessionService>();

 private:
  FirstSessionType sessionType = FirstSessionType::None;
  engine::Subscription _remoteComplete;
};

}  // namespace tarn
