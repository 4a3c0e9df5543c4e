/*
 * Runs the timed event mode in which the player collects items along the road, from set-up to the
 * result panel. Prepare picks up the configuration and settings, OnActivated connects the timer
 * and interface, and Spawn then fills the road pieces one after another. Items are paid into the
 * event score through CommitCollectedItems, both when the app goes to the background and at the
 * end. A crash or an exit leads through EndGameplay to ShowFinalPanel. The flag _isRunFinished,
 * set there, stops a set-up still in progress and any later payment.
 */
#include "game/events/modes/CollectionTLEModeController.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"
#include "engine/localization/Localization.h"
#include "engine/text/Format.h"
#include "engine/ui/Text.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/StellanStatsService.h"
#include "game/events/TleService.h"
#include "game/events/modes/EventModeScene.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/EventTimer.h"
#include "game/events/room/EventVisibleObjects.h"
#include "game/events/room/EventtemsCollectorManager.h"
#include "game/events/ui/FinishPanel.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_RoadPooling.h"

namespace tarn {

// ---- the final panel ----

FinishPanel* CollectionTLEFinalPanel::MainPanel() const { return _mainPanel.Get(); }

// Reports the finished race and shows the result. It adds no score itself: the mode has paid the
// items before this call, and the earned points are worked out again here for display.
void CollectionTLEFinalPanel::Show(TLEType eventId, int initialScore, int collectedItems, int scorePerItem) {
  if (StellanAchievementsService* achievements = StellanAchievementsService::Instance())
    achievements->NotifyRaceFinished();
  if (StellanStatsService* stats = StellanStatsService::Instance()) stats->NotifyRaceCompleted(false);
  // Kept for the two buttons, which pass the count on to the gameplay handler after this call has
  // returned.
  _collectedItems = collectedItems;
  const std::string itemsColor = engine::ColorUtility::ToHtmlStringRGB(_itemsCountColor);
  const std::string pointsColor = engine::ColorUtility::ToHtmlStringRGB(_pointsPerItemColor);
  if (engine::ui::RichText* text = _collectedItemsCount.Get())
    text->SetText(
        engine::FormatString("{0}: <color=#{1}>{2}</color>",
                             engine::Localization::GetTranslation("Pumpkins_Collected", "Collected items"),
                             itemsColor, collectedItems));
  if (engine::ui::RichText* text = _scorePerItemText.Get())
    text->SetText(engine::FormatString(" <color=#{0}>1x</color> = <color=#{1}>{2} pts.</color>", itemsColor,
                                       pointsColor, scorePerItem));
  gameObject()->SetActive(true);
  // Multiplied in 64 bits and then capped, as in CommitCollectedItems, so that the displayed
  // points do not wrap around. 50 items at 10 points show 500.
  const std::int64_t points = static_cast<std::int64_t>(collectedItems) * scorePerItem;
  const int earned = static_cast<int>(std::min<std::int64_t>(points, std::numeric_limits<int>::max()));
  if (FinishPanel* panel = _mainPanel.Get())
    panel->Show(
        eventId, earned, initialScore, [this] { OnContinue(); }, [this] { OnMainMenu(); });
}

void CollectionTLEFinalPanel::Hide() {
  if (FinishPanel* panel = _mainPanel.Get()) panel->Hide();
}

// The buttons are switched off only once Restart has accepted, so the player can still choose
// something when it refuses.
void CollectionTLEFinalPanel::OnContinue() {
  Tarn_GamePlayHandler* gameplay = EventGamePlayHandler();
  if (gameplay == nullptr) return;
  gameplay->AnalyticEventRestart(_collectedItems);
  if (gameplay->Restart(true, false))
    if (FinishPanel* panel = _mainPanel.Get()) panel->DeactivateButtons();
}

// Here the buttons go first, so a second press cannot ask for the main menu or a restart while the
// run is being left.
void CollectionTLEFinalPanel::OnMainMenu() {
  if (FinishPanel* panel = _mainPanel.Get()) panel->DeactivateButtons();
  if (Tarn_GamePlayHandler* gameplay = EventGamePlayHandler()) gameplay->DefaultMainMenu(_collectedItems);
}

// ---- the mode's interface ----

void CollectionTLEUIController::Awake() {
  // The interface stays hidden until Initialize brings the mode's configuration.
  if (engine::GameObject* root = _uiRoot.Get()) root->SetActive(false);
}

EventTimer* CollectionTLEUIController::Timer() const { return _timer.Get(); }

void CollectionTLEUIController::Initialize(std::shared_ptr<CollectTLEConfig> config) {
  _config = std::move(config);
  if (engine::GameObject* root = _uiRoot.Get()) root->SetActive(true);
}

engine::Task<> CollectionTLEUIController::SpawnAndInitializeRoutine(
    float gameDuration, std::vector<EventItemSpawner*> itemSpawners) {
  // The paths are copied into locals before the first wait, so the later steps do not depend on
  // what _config holds by then. Without a configuration they are empty.
  const std::string counterPath = _config ? _config->collectedItemsCounterPrefabPath : std::string();
  const std::string key = _config ? _config->targetItemLocalizationKey : std::string();
  const std::string timerPath = _config ? _config->timerPrefabPath : std::string();
  if (EventtemsCollectorManager* counter = _collectItemsViewer.Get())
    co_await counter->Init(
        std::vector<engine::Ref<EventItemSpawner>>(itemSpawners.begin(), itemSpawners.end()), counterPath,
        key);
  if (EventTimer* timer = _timer.Get()) co_await timer->Init(gameDuration, timerPath);
  // A run that already ended made and showed its panel: it stays shown.
  if (!_finalPanel)
    if (CollectionTLEFinalPanel* panel = EnsureFinalPanel()) panel->Hide();
}

// Creates the panel at the first request and returns the same one afterwards. Both the set-up and
// an early end of the run call it, whichever comes first. The result is null without a
// configuration or when the template cannot be loaded, so callers check it.
CollectionTLEFinalPanel* CollectionTLEUIController::EnsureFinalPanel() {
  if (CollectionTLEFinalPanel* panel = _finalPanel.Get()) return panel;
  if (!_config) return nullptr;
  const engine::Template* prefab = engine::Resources::LoadTemplate(_config->finalPanelPrefabPath);
  if (prefab == nullptr) {
    TLEModeBase::Logger().Error(
        engine::FormatString("Missing final panel template {0}", _config->finalPanelPrefabPath), this);
    return nullptr;
  }
  engine::GameObject* parent = _finalPanelRoot.Get();
  engine::GameObject* go = engine::Instantiate(*prefab, parent != nullptr ? parent->transform() : nullptr);
  _finalPanel = go != nullptr ? go->GetComponent<CollectionTLEFinalPanel>() : nullptr;
  return _finalPanel.Get();
}

// ---- the mode ----

bool CollectionTLEModeController::ValidateConfig(const ITLEModeConfig* config) {
  if (dynamic_cast<const CollectTLEConfig*>(config) != nullptr) return true;
  Logger().Error(engine::FormatString("TLE Config type mismatch! Required type {0}, actual type {1}.",
                                      "CollectTLEConfig", config != nullptr ? config->TypeName() : "null"),
                 this);
  return false;
}

// Checks that the event carries collection settings and raises values that are too small to their
// minimum. The corrections are written into the event's settings object itself, which Prepare
// later asks the same event for.
bool CollectionTLEModeController::ValidateData(ITLE* data) {
  auto* event = dynamic_cast<TLEEvent*>(data);
  std::shared_ptr<ITleSettings> settings = event != nullptr ? event->CachedSettings() : nullptr;
  auto* collection = dynamic_cast<CollectionTLESettings*>(settings.get());
  if (collection == nullptr) {
    Logger().Error(engine::FormatString("TLE Settings type mismatch! Required type {0}, actual type {1}.",
                                        "CollectionTLESettings", "EmptyTLESettings"),
                   this);
    return false;
  }
  // A remote length that is not a number would never run out.
  if (!std::isfinite(collection->Time)) {
    // NaN has to be caught here, because it compares false with everything and would pass the
    // MIN_TIME test below.
    Logger().Warning("The collection run's length is not a finite number; the shortest run is used.", this);
    collection->Time = MIN_TIME;
  }
  if (collection->Time < MIN_TIME) collection->Time = MIN_TIME;
  if (collection->minTrafficDistance < MIN_TRAFFIC_DISTANCE)
    collection->minTrafficDistance = MIN_TRAFFIC_DISTANCE;
  return true;
}

// Fetches the typed views of the configuration and settings that the later steps use. Both are raw
// pointers: CurrentConfig and _settingsHolder keep the objects alive and must not be released
// before them. If either has the wrong type, the rest is skipped, and OnActivated does nothing as
// well.
void CollectionTLEModeController::Prepare() {
  _config = dynamic_cast<CollectTLEConfig*>(CurrentConfig.get());
  if (auto* event = dynamic_cast<TLEEvent*>(CurrentData)) _settingsHolder = event->CachedSettings();
  _settings = dynamic_cast<CollectionTLESettings*>(_settingsHolder.get());
  if (_config == nullptr || _settings == nullptr) return;
  AdditionalParamsService::SetNoDamage(_settings->isPlayerCanCrash);
  if (Linker* linker = Linker::Instance())
    if (LineTrafficManager* traffic = linker->LineTrafficManager.Get())
      traffic->SetMinDistanceBetweenCars(static_cast<float>(_settings->minTrafficDistance));
  const std::string& car = _config->customCarId.ID();
  if (!car.empty()) {
    SpecialCarKey = car;
    // Ownership is noted before the run, so that TrySelectSpecialCar leaves the player's choice
    // alone when the car was already theirs.
    _isCarWasUnlocked = CarsOpenController::IsCarOwned(car);
  }
}

// An item is worth at least one point, also when the setting is absent, zero or negative.
int CollectionTLEModeController::ScorePerItem() const {
  return _settings != nullptr && _settings->scorePerItem >= 2 ? _settings->scorePerItem : 1;
}

// Lists the road pieces that exist at this moment. References that no longer resolve are left out,
// and the list is empty without a linker or pool.
std::vector<RoadPathLinker*> CollectionTLEModeController::Roads() const {
  std::vector<RoadPathLinker*> roads;
  const Linker* linker = Linker::Instance();
  const Tarn_RoadPooling* pool = linker != nullptr ? linker->Tarn_RoadPooling.Get() : nullptr;
  if (pool == nullptr) return roads;
  for (const engine::Ref<RoadPathLinker>& ref : pool->Roads())
    if (RoadPathLinker* road = ref.Get()) roads.push_back(road);
  return roads;
}

// Adds up the spawners' counts over the whole run, including items that have been paid already.
// CommitCollectedItems works out what is new.
int CollectionTLEModeController::GetCollectedItems() const {
  std::int64_t collected = 0;
  for (const RoadPathLinker* road : Roads())
    if (const EventItemSpawner* spawner = road->Spawner()) collected += spawner->CollectedCount();
  return static_cast<int>(std::min<std::int64_t>(collected, std::numeric_limits<int>::max()));
}

// Pays only the items collected since the last payment. If 12 were paid at a pause and the total
// is now 20, the difference of 8 at 5 points each adds 40. Returns false when there is nothing
// new. Without the service it also returns false and leaves _committedItems as it was, so those
// items can still be paid later.
bool CollectionTLEModeController::CommitCollectedItems(int collected) {
  const int delta = collected - _committedItems;
  TleService* service = ServiceContext::TleService();
  if (delta <= 0 || service == nullptr) return false;
  // Moved forward before AddScore, whose listeners may run inside the call; a second payment
  // started from there finds nothing left.
  _committedItems = collected;
  // In 64 bits: a large remote points-per-item must not wrap the product.
  const std::int64_t points = static_cast<std::int64_t>(delta) * ScorePerItem();
  service->AddScore(CurrentEventID,
                    static_cast<int>(std::min<std::int64_t>(points, std::numeric_limits<int>::max())),
                    TLEPointEarnType::Race);
  return true;
}

// Secures the points when the app is paused, loses focus or quits, since it may not come back.
// These events can follow each other closely; the second one finds no new items and causes no
// further upload. Once the run is finished, ShowFinalPanel has already paid everything.
void CollectionTLEModeController::CommitRunProgress() {
  if (!IsActive || _isRunFinished || _settings == nullptr) return;
  if (CommitCollectedItems(GetCollectedItems())) ProgressCloudSyncService::FlushNow();
}

void CollectionTLEModeController::OnApplicationPause(bool paused) {
  if (paused) CommitRunProgress();
}

void CollectionTLEModeController::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) CommitRunProgress();
}

void CollectionTLEModeController::OnApplicationQuit() { CommitRunProgress(); }

void CollectionTLEModeController::OnActivated() {
  // A run that ended before the car existed has shown its result already.
  if (_config == nullptr || _settings == nullptr || _isRunFinished) return;
  CollectionTLEUIController* ui = _uiController.Get();
  // Connected before Spawn sets the timer up, so the end of the time cannot be missed.
  if (ui != nullptr)
    if (EventTimer* timer = ui->Timer()) _timeEnd = timer->OnTimeEnd.Subscribe([this] { OnTimeEnd(); });
  _roadReset = Tarn_FixFloatingOrigin::OnResetRoad().Subscribe(
      [this](const glm::vec3& offset) { OnRoadReset(offset); });
  TagPlayerCarForPickUps();
  Linker* linker = Linker::Instance();
  if (linker != nullptr)
    if (Tarn_UIGamePlayPanel* hud = linker->Tarn_UIGameplayPanel.Get()) {
      hud->SetStatsPanelState(false);
      // The car may not exist yet, in which case the panel is left without being activated.
      if (Tarn_GamePlayHandler* gameplay = EventGamePlayHandler();
          gameplay != nullptr && gameplay->Player() != nullptr)
        hud->Activate(gameplay->Player());
    }
  if (!_config->backgroundClip.empty())
    if (engine::AudioClipPtr clip = engine::AudioClip::Load(_config->backgroundClip))
      Tarn_CreateAudioSource::NewAudioSource(gameObject(), clip->name, 0, 0, 0.4F, clip, true, true, false);
  // Must come before the coroutine, which reads the paths for the counter, timer and final panel
  // from this configuration.
  if (ui != nullptr) ui->Initialize(std::dynamic_pointer_cast<CollectTLEConfig>(CurrentConfig));
  // Spawn uses _config and _settings without checking them; the test at the top of this method
  // covers that.
  engine::StartCoroutine(*this, Spawn());
}

// Prepares one road piece at a time and waits for each. The run can end during any of these waits,
// so the flag is looked at again before every piece and once more before the interface is built.
// The spawners found are passed on to the item counter.
engine::Task<> CollectionTLEModeController::Spawn() {
  std::vector<EventItemSpawner*> spawners;
  for (RoadPathLinker* road : Roads()) {
    if (_isRunFinished) co_return;
    if (EventVisibleObjects* objects = road->VisibleObjects())
      co_await objects->Init(_config->customSceneObjects, _config->questTypeForSceneObjects);
    if (EventItemSpawner* spawner = road->Spawner()) {
      co_await spawner->Init(_config->availableItems);
      spawners.push_back(spawner);
    }
  }
  // An end that came while the road was being dealt has shown its panel already.
  if (_isRunFinished) co_return;
  if (CollectionTLEUIController* ui = _uiController.Get())
    co_await ui->SpawnAndInitializeRoutine(_settings->Time, std::move(spawners));
}

// Both callbacks capture this, so they are dropped when the mode is switched off.
void CollectionTLEModeController::OnDeactivated() {
  _roadReset.Reset();
  _timeEnd.Reset();
}

void CollectionTLEModeController::OnRoadReset(const glm::vec3& offset) { ResetItems(); }

// Called when the road is moved back towards the origin. Only the first piece in the pool has its
// spawner reset, while the physics objects are reset through the pool.
void CollectionTLEModeController::ResetItems() {
  const std::vector<RoadPathLinker*> roads = Roads();
  if (!roads.empty())
    if (EventItemSpawner* spawner = roads.front()->Spawner()) spawner->ResetItem();
  if (Linker* linker = Linker::Instance())
    if (Tarn_RoadPooling* pool = linker->Tarn_RoadPooling.Get()) pool->ResetPhysicObjects();
}

// Running out of time is handled as the player leaving, so the clean-up and the panel are left to
// OnPlayerExit and not started here.
void CollectionTLEModeController::OnTimeEnd() {
  Tarn_GamePlayHandler* gameplay = EventGamePlayHandler();
  if (gameplay != nullptr && gameplay->Player() != nullptr) gameplay->ExitPlayer(gameplay->Player());
}

void CollectionTLEModeController::OnPlayerCrashed() {
  EndGameplay();
  ShowFinalPanel();
}

void CollectionTLEModeController::OnPlayerExit() {
  EndGameplay();
  ShowFinalPanel();
}

void CollectionTLEModeController::TrySelectSpecialCar() {
  // The event's car is selected only if the player did not own it when the run was prepared and
  // the event's score has reached its target.
  if (_isCarWasUnlocked || _config == nullptr || _config->customCarId.ID().empty()) return;
  const TleService* service = ServiceContext::TleService();
  if (service == nullptr || !service->IsEventComplete(CurrentEventID)) return;
  if (CarSelectedHandlerService* selected = ServiceContext::CarSelectedHandlerService())
    selected->SelectCar(_config->customCarId.ID());
}

// Stops what could still change the run: the road callback, the timer and the spawners. It comes
// before ShowFinalPanel in both endings.
void CollectionTLEModeController::EndGameplay() {
  _roadReset.Reset();
  if (CollectionTLEUIController* ui = _uiController.Get())
    if (EventTimer* timer = ui->Timer()) timer->Stop();
  TrySelectSpecialCar();
  // ShowFinalPanel reads the spawners' counts after this, so Deactivate must leave CollectedCount
  // as it is.
  for (RoadPathLinker* road : Roads())
    if (EventItemSpawner* spawner = road->Spawner()) spawner->Deactivate();
}

// Takes effect once per run, even if a crash and an exit are both reported. The items are paid
// before the panel is requested, so the points are not lost when no panel can be made.
void CollectionTLEModeController::ShowFinalPanel() {
  if (_isRunFinished) return;
  const int collected = GetCollectedItems();
  CommitCollectedItems(collected);
  _isRunFinished = true;
  // An end before the set-up made the panel makes it now, so the run still shows its result.
  CollectionTLEUIController* ui = _uiController.Get();
  // True when the run ended before OnActivated handed over the configuration, without which
  // EnsureFinalPanel returns null.
  if (ui != nullptr && !ui->HasConfig())
    ui->Initialize(std::dynamic_pointer_cast<CollectTLEConfig>(CurrentConfig));
  CollectionTLEFinalPanel* panel = ui != nullptr ? ui->EnsureFinalPanel() : nullptr;
  if (panel == nullptr) return;
  // Receives the total of the run, not just the last payment: with 12 items paid at a pause and 8
  // at the end, the panel shows 20, counted up from the initial score.
  panel->Show(CurrentEventID, InitialiScore, collected, ScorePerItem());
}

}  // namespace tarn
