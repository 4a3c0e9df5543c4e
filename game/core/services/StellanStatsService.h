#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/IService.h"

namespace tarn {

namespace authcloudsave {
class GooglePlayStatsService;
}
class CareerProgressModel;
class PlayerDistanceTracker;

// What the statistics service recorded in this application, by event; it outlasts the
// service, so a summary written after shutdown counts the last flush too.
struct StatsRunTally {
  int raceCompleted = 0;
  int progressUpdate = 0;
  int moneyEarned = 0;
  int Total() const { return raceCompleted + progressUpdate + moneyEarned; }
};

// Play statistics for the game-services platform: one "raceCompleted" per race (its
// distance, near misses, result and mode), one "progressUpdate" per change of the
// career level and one "moneyEarned" per money gain earned in play, buffered by the
// statistics client and flushed after each race and when the application loses focus.
class StellanStatsService : public IService {
  TARN_SERVICE_TYPE(StellanStatsService)

 public:
  static constexpr const char* RaceCompletedEvent = "raceCompleted";
  static constexpr const char* MoneyEarnedEvent = "moneyEarned";
  static constexpr const char* ProgressUpdateEvent = "progressUpdate";

  StellanStatsService();
  ~StellanStatsService() override;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The live service: set in Prepare, cleared in Dispose.
  static StellanStatsService* Instance();
  static const StatsRunTally& RunTally();

  // Focus handling of the game start-up tells the service when play stops and resumes.
  virtual void OnApplicationPaused();
  virtual void OnApplicationResumed();
  // A mode's result screen: reports the race once; `isWinner` when the player won it.
  virtual void NotifyRaceCompleted(bool isWinner);
  // Metres the player's car drove (nothing for 0 or less); the achievements get them too.
  void AddDistanceMeters(float meters);
  // A new race may be reported.
  void NotifyPlayerVehicleSpawned() { _raceReported = false; }
  void ResetRaceCounters();

  // What the service holds, for tests.
  const authcloudsave::GooglePlayStatsService& Stats() const { return *_stats; }
  float RaceDistanceMeters() const { return _raceDistanceMeters; }
  int RaceNearMisses() const { return _raceNearMisses; }

  DebugLogger Logger = IService::Create<StellanStatsService>();

 private:
  void TryReportProgress();
  void OnGameplayMoneyEarned(AddMoneyType source, int amount);
  void FlushTracker();

  std::unique_ptr<authcloudsave::GooglePlayStatsService> _stats;
  engine::Ref<PlayerDistanceTracker> _distanceTracker;
  std::weak_ptr<CareerProgressModel> _careerModel;
  float _raceDistanceMeters = 0.0F;  // m
  int _raceNearMisses = 0;
  bool _raceReported = false;
  int _lastReportedProgress = -1;

  engine::Subscription _flushSucceeded, _flushFailed;
  engine::Subscription _moneyEarned, _nearMiss, _sceneLoaded, _careerSave;
};

}  // namespace tarn
