#pragma once

#include "game/base/IService.h"

namespace tarn {

// Play statistics for the game-services platform.
class StellanStatsService : public IService {
  TARN_SERVICE_TYPE(StellanStatsService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The live service: set in Prepare, cleared in Dispose.
  static StellanStatsService* Instance();

  // Focus handling of the game start-up tells the service when play stops and resumes.
  virtual void OnApplicationPaused();
  virtual void OnApplicationResumed();
  // A race ended; `winner` when the player won it.
  virtual void NotifyRaceCompleted(bool /*winner*/) {}

  DebugLogger Logger = IService::Create<StellanStatsService>();
};

}  // namespace tarn
