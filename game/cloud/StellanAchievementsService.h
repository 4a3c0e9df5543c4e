#pragma once

#include "game/core/IService.h"

namespace tarn {

// Achievements of the game-services platform.
class StellanAchievementsService : public IService {
  TARN_SERVICE_TYPE(StellanAchievementsService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The live service: set in Prepare, cleared in Dispose.
  static StellanAchievementsService* Instance();

  // Focus handling of the game start-up tells the service when play stops and resumes.
  virtual void OnApplicationPaused();
  virtual void OnApplicationResumed();
  // A race or run has ended; the achievements client counts it.
  virtual void NotifyRaceFinished() {}

  DebugLogger Logger = IService::Create<StellanAchievementsService>();
};

}  // namespace tarn
