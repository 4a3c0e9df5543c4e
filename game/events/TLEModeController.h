#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/DebugLogger.h"
#include "game/scene/run/IModeInitializer.h"

namespace tarn {

class ITLE;
class OldTLEModeController;
class ITLEModeConfig;
class TLEConfigs;
class TleService;
class Tarn_GamePlayHandler;

// The base of the event modes. Prepare checks the event data and the configuration
// (each failure logged) and only then lets the mode set itself up.
class TLEModeBase : public engine::Component {
 public:
  std::string SpecialCarKey;  // when set, the player races this car instead of the selected one
  bool IsActive = false;
  TLEType CurrentEventID = TLEType::None;
  ITLE* CurrentData = nullptr;
  std::shared_ptr<ITLEModeConfig> CurrentConfig;
  int InitialiScore = 0;
  static DebugLogger Logger();

  virtual void OnPlayerCrashed() {}
  virtual void OnPlayerExit() {}
  virtual void OnActivated() = 0;
  virtual void OnDeactivated() {}
  virtual void Prepare() {}
  virtual bool ValidateConfig(const ITLEModeConfig* config) { return true; }
  virtual bool ValidateData(ITLE* data) { return true; }

  void Prepare(ITLE* data, std::shared_ptr<ITLEModeConfig> config);
  // The checks passed and the mode set itself up.
  bool IsPrepared() const { return _prepared; }
  void Run();
  void Stop();

 private:
  bool _prepared = false;
};

// The event modes that serve some event types.
struct ModeByTLEType {
  engine::Ref<TLEModeBase> _mode;
  std::vector<TLEType> _availableTypes;
  TLEModeBase* Mode() const { return _mode.Get(); }
};

// The event entry point of a driving scene: prepares the mode of the event chosen in
// the menu, spawns the player's car and runs the mode once the car exists.
class TLEModeController : public engine::Component, public IModeInitializer {
 public:
  engine::Ref<OldTLEModeController> _oldBehaviour;
  std::vector<ModeByTLEType> _availableModes;

  bool IsAvailable(ModeType mode) override { return mode == ModeType::TLE; }
  void PrepareMode() override;
  void StartMode() override;
  void StopMode() override;

  // The event's analytics id; false while none runs.
  bool TrytGetAnalyticsTLEID(int& id) const;
  void EventRestartGame(int tleItems);

  TLEModeBase* CurrentMode() const { return _currentMode.Get(); }
  TLEType CurrentTLEMode() const { return _currentTLEMode; }

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void PlayerCrashed();
  void PlayerExit();
  engine::Task<> WaitForPlayer();

  engine::Ref<Tarn_GamePlayHandler> _gameplayHandler;
  TleService* _service = nullptr;
  TLEConfigs* _tleConfigs = nullptr;
  engine::Ref<TLEModeBase> _currentMode;
  TLEType _currentTLEMode = TLEType::None;
  engine::Subscription _died, _exit;
};

}  // namespace tarn
