#pragma once

// The game's achievements: what the player does (races, play time, tuned and owned
// cars, online sessions, money, distance, near misses, career wins) is counted into the
// progress store, always, and reported to the game services only while the player is
// signed in and after the platform's list of completed achievements was read, so
// nothing earned offline or before sign-in is lost and nothing confirmed is sent again.
// A tick every 60 s while signed in (2 s while not) retries what did not reach the
// platform; an error inside one tick is logged and the next tick runs.

#include <cstdint>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/IService.h"
#include "game/cloud/achievements/AchievementProgressStore.h"
#include "game/cloud/achievements/GooglePlayAchievementsService.h"

namespace tarn {

class CareerProgressModel;
class Tarn_PlayerHandler;

class StellanAchievementsService : public IService {
  TARN_SERVICE_TYPE(StellanAchievementsService)

 public:
  static constexpr std::string_view IdMapResourcePath = "AchievementsIdMap";
  static constexpr int CurrentBackfillVersion = 1;
  static constexpr float TickIntervalSeconds = 60.0F;
  static constexpr float SignInPollIntervalSeconds = 2.0F;
  static constexpr int MaxRemoteStateLoadAttempts = 3;

  StellanAchievementsService();
  ~StellanAchievementsService() override;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The live service: set in Prepare, cleared in Dispose.
  static StellanAchievementsService* Instance();

  // Focus handling of the game start-up tells the service when play stops and resumes.
  virtual void OnApplicationPaused();
  virtual void OnApplicationResumed();
  // A run ended with a counted finish; once per scene.
  virtual void NotifyRaceFinished();
  // The player bought tuning for a car.
  virtual void NotifyCarTuned(std::string_view carId);
  // Driven metres of the player's car; fractions carry over.
  virtual void AddDistanceMeters(float meters);
  // Re-reads the achievement progress after cloud progress was applied.
  void ReloadFromPrefs();

  const AchievementProgressStore& Store() const { return _store; }
  // The keys the platform confirmed since the last sign-in.
  const std::set<std::string, std::less<>>& SyncedUnlocks() const { return _syncedUnlocks; }
  authcloudsave::IAchievementsService& Client() { return *_achievements; }
  bool RemoteStateLoaded() const { return _remoteStateLoaded; }

  DebugLogger Logger = IService::Create<StellanAchievementsService>();

 private:
  std::shared_ptr<authcloudsave::AchievementsConfig> BuildConfig() const;
  void BindCareerModel();
  void RunBackfill();
  void EvaluateCounter(AchievementCounter counter);
  void EvaluateAll();
  void EvaluateOwnedCars();
  static bool OwnsEveryGameplayCar(const std::vector<std::string>& owned);
  void Grant(std::string_view key);
  void PushPendingUnlocks();
  void LoadRemoteState();
  void ForgetRemoteState();
  void PushProgress();
  void ReportCounter(AchievementCounter counter);
  void CountPlayTime();
  void Tick();
  engine::Task<> TickLoop(std::stop_token token, std::weak_ptr<bool> live);
  static const std::string* CareerOpponentOf(int level);

  void OnMoneyEarned(AddMoneyType type, int amount);
  void OnNearMiss();
  void OnModeSet(ModeType mode);

  std::unique_ptr<authcloudsave::IAchievementsService> _achievements;
  AchievementProgressStore _store;
  std::set<std::string, std::less<>> _syncedUnlocks;
  std::set<AchievementCounter> _countersAwaitingProgressPush;
  std::vector<AchievementCounter> _pushBuffer;
  std::shared_ptr<authcloudsave::AchievementsConfig> _config;
  std::shared_ptr<CareerProgressModel> _careerModel;
  double _playTimeAccumulatorSeconds = 0;
  float _playTimeAnchor = 0;
  float _distanceRemainderMeters = 0;
  bool _raceCountedInScene = false;
  bool _disposed = false;
  bool _remoteStateLoaded = false;
  bool _remoteStateLoading = false;
  int _remoteStateLoadAttempts = 0;
  bool _wasSignedIn = false;

  std::vector<engine::Subscription> _gameEvents;
  std::vector<engine::Subscription> _careerEvents;
  std::stop_source _stop;
  // Client answers that come after Dispose (or after the service is gone) are dropped.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tarn
