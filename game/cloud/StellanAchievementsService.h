#pragma once

#include <string_view>

#include "game/base/IService.h"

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
  // The player finished a race first.
  virtual void NotifyRaceFinished() {}
  // The player bought tuning for a car.
  // pending: the achievements of tuned cars
  virtual void NotifyCarTuned(std::string_view carId) {}
  // Metres the player's car drove, from the statistics service.
  // pending: the distance achievements
  virtual void AddDistanceMeters(float /*meters*/) {}
  // Re-reads the achievement progress after cloud progress was applied.
  void ReloadFromPrefs();

  DebugLogger Logger = IService::Create<StellanAchievementsService>();
};

}  // namespace tarn
