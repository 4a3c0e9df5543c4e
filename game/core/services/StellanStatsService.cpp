/*
 * Turns gameplay signals into statistics events and hands them to a buffering client. Prepare
 * subscribes to money gains, near misses and scene loads, while driven metres and the end of a
 * race arrive as direct calls. Distance and near misses pile up in race counters until the race is
 * reported as one event, then start again from zero. Career progress is compared with the last
 * level sent, so repeated saves stay silent. The instance pointer and the run tally live in
 * application-wide state, outside the service object.
 */
#include "game/core/services/StellanStatsService.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/cloud/stats/GooglePlayStatsService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/PlayerDistanceTracker.h"
#include "game/core/services/ServiceContext.h"
#include "game/modes/CareerManagerService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/run/Tarn_PlayerHandler.h"

namespace tarn {

using authcloudsave::GooglePlayStatsService;
using authcloudsave::StatEvent;

namespace {
// Dispose clears only the pointer; the tally keeps its counts and goes on from them if another
// service is prepared.
struct StatsInstance {
  StellanStatsService* instance = nullptr;
  StatsRunTally tally;
};

StatsInstance& State() { return engine::Statics<StatsInstance>(); }

// Metres to one decimal, halves to even (1234.25 -> 1234.2, 1234.75 -> 1234.8); the
// default rounding mode breaks ties to even.
double RoundToTenth(float meters) { return std::nearbyint(static_cast<double>(meters) * 10.0) / 10.0; }
}  // namespace

StellanStatsService::StellanStatsService() : _stats(std::make_unique<GooglePlayStatsService>()) {}
StellanStatsService::~StellanStatsService() = default;

StellanStatsService* StellanStatsService::Instance() { return State().instance; }
const StatsRunTally& StellanStatsService::RunTally() { return State().tally; }

void StellanStatsService::Prepare() {
  State().instance = this;
  // The client's results change nothing here: a failed flush keeps its events.
  _flushSucceeded = _stats->FlushSucceeded().Subscribe([](const authcloudsave::StatFlushResult&) {});
  _flushFailed = _stats->FlushFailed().Subscribe([](const authcloudsave::StatsError&) {});
  _stats->Initialize(authcloudsave::StatsServiceOptions{});
  _moneyEarned = FirebaseAnalytic::OnGameplayMoneyEarned().Subscribe(
      [this](AddMoneyType source, int amount) { OnGameplayMoneyEarned(source, amount); });
  _nearMiss = Tarn_PlayerHandler::OnNearMiss().Subscribe(
      [this](Tarn_PlayerHandler*, int, int) { ++_raceNearMisses; });
  // A scene load drops whatever an unfinished race had gathered, so an abandoned race adds nothing
  // to the next one, and it opens reporting again.
  _sceneLoaded = engine::SceneManager::sceneLoaded().Subscribe([this](engine::Scene, engine::LoadSceneMode) {
    ResetRaceCounters();
    _raceReported = false;
    TryReportProgress();
  });
  engine::GameObject* go = engine::GameObject::Create(PlayerDistanceTracker::ObjectName);
  _distanceTracker = go->AddComponent<PlayerDistanceTracker>();
  engine::DontDestroyOnLoad(go);
}

void StellanStatsService::Initialize() {}

// The order matters. Gameplay subscriptions end first, so no new event comes in during the
// shutdown. The tracker is flushed while the client still exists, and the flush-result
// subscriptions are dropped only after the client is disposed. The instance pointer goes last, so
// code reached from the final flush still finds the service.
void StellanStatsService::Dispose() {
  _moneyEarned.Reset();
  _nearMiss.Reset();
  _sceneLoaded.Reset();
  _careerSave.Reset();
  _careerModel.reset();
  FlushTracker();
  _stats->Dispose();
  _flushSucceeded.Reset();
  _flushFailed.Reset();
  if (PlayerDistanceTracker* tracker = _distanceTracker.Get()) engine::Destroy(tracker->gameObject());
  _distanceTracker = nullptr;
  auto& slot = State().instance;
  // Another service may have run Prepare since; its pointer must stay.
  if (slot == this) slot = nullptr;
}

void StellanStatsService::OnApplicationPaused() {
  FlushTracker();
  _stats->Flush(nullptr);
}

void StellanStatsService::OnApplicationResumed() {}

void StellanStatsService::NotifyRaceCompleted(bool isWinner) {
  // The first call wins. Later ones are ignored until a scene load or NotifyPlayerVehicleSpawned
  // clears the flag.
  if (_raceReported) return;
  _raceReported = true;
  // Must come before the distance is read below, so that metres the tracker still holds belong to
  // this race.
  FlushTracker();
  StatEvent event(RaceCompletedEvent);
  event.Add("distance", RoundToTenth(_raceDistanceMeters))
      .Add("nearMisses", _raceNearMisses)
      .Add("isWinner", isWinner)
      .Add("mode", ToString(AdditionalParamsService::CurrentMode()));
  _stats->Record(std::move(event));
  ++State().tally.raceCompleted;
  ResetRaceCounters();
  TryReportProgress();
  _stats->Flush(nullptr);
}

void StellanStatsService::AddDistanceMeters(float meters) {
  // Written as a negation so that NaN is turned away as well; a single NaN would spoil the sum for
  // the rest of the race.
  if (!(meters > 0.0F)) return;
  _raceDistanceMeters += meters;
  if (StellanAchievementsService* achievements = StellanAchievementsService::Instance())
    achievements->AddDistanceMeters(meters);
}

void StellanStatsService::ResetRaceCounters() {
  _raceDistanceMeters = 0.0F;
  _raceNearMisses = 0;
}

void StellanStatsService::TryReportProgress() {
  CareerManagerService* career = ServiceContext::CareerManagerService();
  const std::shared_ptr<CareerProgressModel> model = career != nullptr ? career->ProgressModel : nullptr;
  if (!model) return;
  // An expired or replaced model compares unequal, which moves the save subscription to the
  // current one. The weak pointer keeps the service from holding an old model alive.
  if (_careerModel.lock() != model) {
    _careerModel = model;
    _careerSave = model->OnSave.Subscribe([this] { TryReportProgress(); });
  }
  const int level = model->CurrentLevel();
  // The field starts at -1, so the first level seen is sent. With level 3 first, further saves at
  // 3 send nothing and level 4 sends the next event.
  if (level == _lastReportedProgress) return;
  _lastReportedProgress = level;
  _stats->Record(std::move(StatEvent(ProgressUpdateEvent).Add("currentProgress", level)));
  ++State().tally.progressUpdate;
}

void StellanStatsService::OnGameplayMoneyEarned(AddMoneyType source, int amount) {
  if (amount <= 0) return;
  // Money from other sources is neither recorded nor tallied.
  if (source != AddMoneyType::InGame && source != AddMoneyType::Career && source != AddMoneyType::TLE) return;
  _stats->Record(std::move(StatEvent(MoneyEarnedEvent).Add("amount", amount)));
  ++State().tally.moneyEarned;
}

void StellanStatsService::FlushTracker() {
  if (PlayerDistanceTracker* tracker = _distanceTracker.Get()) tracker->Flush();
}

}  // namespace tarn
