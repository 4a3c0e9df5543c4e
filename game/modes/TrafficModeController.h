#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/scene/run/IModeInitializer.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"

namespace tarn {

class Tarn_UIGameOverPanel;
class Tarn_UIGamePlayPanel;

// Free roam on a traffic map, offline and online: it starts the drive, binds the road
// HUD to the spawned car and hands a crash or an exit, with the run's four money sums,
// to the road modes' game-over panel. The first end of a run is the only one handled.
class TrafficModeController : public engine::Component, public IModeInitializer {
 public:
  engine::Ref<Tarn_GamePlayHandler> _gameplayHandler;
  engine::Ref<Tarn_UIGamePlayPanel> _gameplayPanel;
  engine::Ref<Tarn_UIGameOverPanel> _gameOverPanel;

  bool IsAvailable(ModeType mode) override;
  void PrepareMode() override {}
  void StartMode() override;
  // Drops the run's subscriptions; harmless when repeated.
  void StopMode() override;

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void PlayerSpawned(Tarn_PlayerHandler* player);
  void RunEnded(Tarn_PlayerHandler* player, const RunScores& scores);

  engine::Subscription _spawned, _died, _exited;
};

}  // namespace tarn
