/*
 * Runs an elimination race against bots, in which the ranking at each checkpoint decides who drops
 * out. Prepare reads the configuration, the saved streaks and the stage; OnActivated then spawns
 * opponents and places checkpoints, and a countdown leads to BeginRace. From there FixedUpdate
 * turns movement into checkpoint crossings and CheckpointEntered ranks the racers. Win, Lose, a
 * crash or an exit ends in GameOver, which awards the points. _players holds the standing and
 * _lastZ the position last seen for the same slot, so a change of order in one must be matched in
 * the other.
 */
#include "game/events/modes/RaceTLEModeController.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/physics/Rigidbody.h"
#include "engine/text/Format.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/StellanStatsService.h"
#include "game/events/TleService.h"
#include "game/events/ui/RaceTLEUIController.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/career/MarkerController.h"
#include "game/remote/sections/TleSections.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/RaceLeaderboardController.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/ai/AICarBase.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

namespace {

// One non-finite or negative field fails the whole record, while zero is accepted. The finiteness
// test is needed because NaN < 0 is false and would let NaN through.
bool Finite(const MovementSettings& m) {
  for (const float v : {m.MaxAllowedSpeed, m.Acceleration, m.Deceleration, m.MaxRayDistance,
                        m.LaneChangeSpeed, m.SteeringIntensity, m.VelocityLerpCoef, m.LaneChangeCooldown})
    if (!std::isfinite(v) || v < 0) return false;
  return true;
}

bool Finite(const HardBotSettings& h) {
  for (const float v : {h.DistanceToCatchUp, h.MaxCatchUpSpeedMultiplier, h.CatchUpAccelerationMultiplier,
                        h.MinCatchMultiplierSmoothing, h.MaxCatchMultiplierSmoothing, h.MaxDistanceToCatchUp})
    if (!std::isfinite(v) || v < 0) return false;
  return true;
}

// The last resort of ChooseTier. Both lists need the same length, since checkpoints and opponents
// are created only up to the shorter one: here three of each.
StageSettings BuiltInTier() {
  StageSettings tier;
  tier.checkpointPositions = {750, 1500, 2250};
  tier.opponentsDifficulties = {Difficulty::Story, Difficulty::Story, Difficulty::Story};
  tier.opponentsSpawnOffsetZ = 5;
  tier.minTrafficDistance = 100;
  return tier;
}

void SetVelocity(engine::Rigidbody* body, const glm::vec3& velocity) {
  if (body != nullptr) body->SetVelocity(velocity);
}

}  // namespace

bool RaceTLEModeController::ValidateConfig(const ITLEModeConfig* config) {
  if (dynamic_cast<const RaceTLEConfig*>(config) != nullptr) return true;
  Logger().Error(engine::FormatString("TLE Config type mismatch! Required type {0}, actual type {1}.",
                                      "RaceTLEConfig", config != nullptr ? config->TypeName() : "null"),
                 this);
  return false;
}

bool RaceTLEModeController::ValidateData(ITLE* data) {
  auto* event = dynamic_cast<TLEEvent*>(data);
  std::shared_ptr<ITleSettings> settings = event != nullptr ? event->CachedSettings() : nullptr;
  if (dynamic_cast<RaceTLESettings*>(settings.get()) != nullptr) return true;
  Logger().Error(engine::FormatString("TLE Settings type mismatch! Required type {0}, actual type {1}.",
                                      "RaceTLESettings", "EmptyTLESettings"),
                 this);
  return false;
}

void RaceTLEModeController::Prepare() {
  _config = dynamic_cast<RaceTLEConfig*>(CurrentConfig.get());
  // The shared pointer is kept as a member because _settings is a raw pointer to the same object
  // and could dangle without it.
  if (auto* event = dynamic_cast<TLEEvent*>(CurrentData)) _settingsHolder = event->CachedSettings();
  _settings = dynamic_cast<RaceTLESettings*>(_settingsHolder.get());
  if (_config == nullptr || _settings == nullptr) return;

  _balance.clear();
  _hasBalance = false;
  TLERaceBalance* balance = nullptr;
  if (ServiceContext::TryGetRemoteConfig(balance) && balance != nullptr && balance->availableDifficulties) {
    // Set even if every bot in the remote list is then dropped, which is why GetBotSettings also
    // checks that _balance is not empty.
    _hasBalance = true;
    for (const RaceTLE::BotSettings& bot : *balance->availableDifficulties) {
      if (!Finite(bot.movementSettings) || !Finite(bot.hardModeSettings)) {
        Logger().Warning("A race bot record with a non-finite or negative value is dropped.", this);
        continue;
      }
      _balance.push_back(bot);
    }
  }
  AdditionalParamsService::SetNoDamage(_settings->isPlayerCanCrash);

  const DataContainer* save = CurrentData->SaveData();
  _currentDifficultyIndex = _winsStreak = _loseStreak = 0;
  save->Get(KEY_ADDITIONAL_DIFFICULTY, _currentDifficultyIndex);
  save->Get(KEY_WINS_STREAK, _winsStreak);
  save->Get(KEY_LOSE_STREAK, _loseStreak);
  // Clamped before ChooseTier reads it. The tier picked here stays for the whole run, so a
  // difficulty change at the finish applies from the next Prepare.
  _currentDifficultyIndex = std::clamp(_currentDifficultyIndex, 0, MaxDifficulty);
  _currentStageSettings = ChooseTier();

  if (Linker* linker = Linker::Instance())
    if (LineTrafficManager* traffic = linker->LineTrafficManager.Get()) {
      traffic->SetMinDistanceBetweenCars(static_cast<float>(_currentStageSettings.minTrafficDistance));
      traffic->SetNearBotCheckOffset({0.0F, 0.0F, 10.0F});
    }
  _config->Initialize();
  if (RaceTLEUIController* ui = _uiController.Get()) ui->Initialize(_config);
  _isInitialized = true;
}

// Takes the first non-empty list: the event's settings, then the configuration's defaults, then
// the built-in stage. An index past the end uses the last entry, so 3 over three stages reads
// entry 2.
StageSettings RaceTLEModeController::ChooseTier() const {
  std::vector<StageSettings> tiers;
  if (_settings != nullptr) tiers = _settings->availiableDifficulties;
  if (tiers.empty() && _config != nullptr) tiers = _config->_defaultDifficultyTiers;
  if (tiers.empty()) return BuiltInTier();
  const int index = std::clamp(_currentDifficultyIndex, 0, static_cast<int>(tiers.size()) - 1);
  return tiers[static_cast<std::size_t>(index)];
}

// The remote balance wins over the configuration. In either source a difficulty without its own
// record falls back to the first one; with no records at all the settings are default-built.
RaceTLE::BotSettings RaceTLEModeController::GetBotSettings(Difficulty difficulty) const {
  if (_hasBalance && !_balance.empty()) {
    for (const RaceTLE::BotSettings& bot : _balance)
      if (bot.difficulty == difficulty) return bot;
    return _balance.front();
  }
  if (_config != nullptr) {
    const auto& table = _config->AvailableDifficulties();
    if (const auto it = table.find(difficulty); it != table.end()) return it->second;
    if (!_config->_availableDifficulties.empty()) return _config->_availableDifficulties.front();
  }
  return {};
}

void RaceTLEModeController::OnActivated() {
  if (!_isInitialized) return;
  Linker* linker = Linker::Instance();
  Tarn_GamePlayHandler* gameplay = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
  Tarn_PlayerHandler* player = gameplay != nullptr ? gameplay->Player() : nullptr;
  CarRoot* car = linker != nullptr ? linker->localPlayer.Get() : nullptr;
  if (car == nullptr) {
    Logger().Error("The race has no player car.", this);
    return;
  }
  if (player != nullptr) SetVelocity(player->rigid.Get(), glm::vec3(0.0F));
  // Must precede SpawnOpponents, which places the bots relative to _playerCar and gives their
  // drivers its transform.
  _playerCar = car->gameObject()->AddComponent<RaceTLEPlayer>();
  _initialPosition = _playerCar->Position();
  if (linker != nullptr)
    if (Tarn_UIGamePlayPanel* hud = linker->Tarn_UIGameplayPanel.Get()) {
      hud->SetStatsPanelState(false);
      if (player != nullptr) hud->Activate(player);
    }
  if (linker != nullptr)
    if (MainUIController* mainUi = linker->MainUIController.Get())
      _paused = mainUi->OnGamePaused.Subscribe([this] {
        // A running ramp would keep raising the time scale during the pause, so it is stopped and
        // its handle cleared.
        if (_timeScaleTween.IsActive()) _timeScaleTween.Kill();
        _timeScaleTween = {};
      });
  _shift =
      Tarn_FixFloatingOrigin::OnResetRoad().Subscribe([this](const glm::vec3& offset) { OnShift(offset); });
  for (const engine::Ref<engine::GameObject>& go : _sceneObjectsToDeactivate)
    if (engine::GameObject* o = go.Get()) o->SetActive(false);
  for (const engine::Ref<engine::GameObject>& go : _sceneObjectsToActivate)
    if (engine::GameObject* o = go.Get()) o->SetActive(true);

  SetUpRace(*_playerCar, SpawnOpponents());
  engine::StartCoroutine(*this, StartWhenLoaded());

  if (!_config->_backgroundClipPath.empty())
    if (engine::AudioClipPtr clip = engine::AudioClip::Load(_config->_backgroundClipPath))
      Tarn_CreateAudioSource::NewAudioSource(gameObject(), clip->name, 0, 0, _config->_backgroundClipVolume,
                                             clip, true, true, false);
}

// Stores the start before PlaceCheckpoints measures from it, and lists the opponents before
// BuildRoster appends the player. Three opponents are thus initialized with 0 to 2 and the player
// with 3.
void RaceTLEModeController::SetUpRace(RaceTLEPlayer& player, const std::vector<RaceTLEPlayer*>& opponents) {
  _playerCar = &player;
  _initialPosition = player.Position();
  PlaceCheckpoints();
  _players.clear();
  for (RaceTLEPlayer* opponent : opponents) _players.emplace_back(opponent);
  BuildRoster();
}

// Stage positions are distances from the start: with the player at z = 20, checkpoints at 750,
// 1500 and 2250 stand at 770, 1520 and 2270, and the last one becomes the finish. An empty stage
// places none and leaves the finish as it was.
void RaceTLEModeController::PlaceCheckpoints() {
  const StageSettings& tier = _currentStageSettings;
  const std::size_t n = std::min(tier.checkpointPositions.size(), tier.opponentsDifficulties.size());
  if (n == 0) return;
  _targetPosition = _initialPosition + static_cast<float>(tier.checkpointPositions[n - 1]);
  const engine::Template* prefab = engine::Resources::LoadTemplate(_config->_checkpointPrefabPath);
  // Short lists are allowed: a missing offset counts as 0 and a missing scale as 1. Unlike z, x
  // and y do not follow the player's start.
  const float x = !_config->_checkpointSpawnOffset.empty() ? _config->_checkpointSpawnOffset[0] : 0.0F;
  const float y = _config->_checkpointSpawnOffset.size() > 1 ? _config->_checkpointSpawnOffset[1] : 0.0F;
  const float sx = !_config->_checkpointScale.empty() ? _config->_checkpointScale[0] : 1.0F;
  const float sy = _config->_checkpointScale.size() > 1 ? _config->_checkpointScale[1] : 1.0F;
  for (std::size_t i = 0; i < n; ++i) {
    engine::GameObject* go = nullptr;
    if (prefab != nullptr) {
      go = engine::Instantiate(
          *prefab, glm::vec3(x, y, _initialPosition + static_cast<float>(tier.checkpointPositions[i])),
          glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
    } else {
      go = engine::GameObject::Create("Checkpoint");
      go->transform()->SetPosition(
          {x, y, _initialPosition + static_cast<float>(tier.checkpointPositions[i])});
      go->AddComponent<FloatingOriginTracker>();
    }
    Checkpoint* checkpoint = go->GetComponent<Checkpoint>();
    if (checkpoint == nullptr) checkpoint = go->AddComponent<Checkpoint>();
    // Numbered from 1, so the index compares directly with a racer's PassedCheckpoints; the second
    // argument marks the finish.
    checkpoint->Initialize(static_cast<int>(i) + 1, i + 1 == n);
    go->transform()->SetLocalScale({sx, sy, 0.0F});
    _checkpoints.emplace_back(checkpoint);
    _checkpointBindings.push_back(checkpoint->OnCarEnterTrigger.Subscribe(
        [this](Checkpoint* cp, RaceTLEPlayer* racer) { CheckpointEntered(cp, racer); }));
  }
  if (RaceTLEUIController* ui = _uiController.Get())
    if (RaceTLEGameplayUI* hud = ui->GameplayUI())
      hud->InitializeCheckpoints(tier.checkpointPositions, static_cast<int>(n));
}

// Markers are used in turn: with three of them, opponent 4 takes marker 1. Without markers the
// opponent gets a plain name such as Bot_4 and no icon. The index must not be negative.
RacePlayerVisualData RaceTLEModeController::GetOpponentVisualData(int index) const {
  static const std::vector<BotType> kNone;
  const std::vector<BotType>& markers = _config != nullptr ? _config->_opponentMarkersData : kNone;
  if (markers.empty()) return {engine::FormatString("Bot_{0}", index), nullptr};
  const BotType type = markers[static_cast<std::size_t>(index) % markers.size()];
  const std::shared_ptr<MarkerData> icons = MarkerData::Load();
  return {engine::Localization::GetTranslation(ToString(type), engine::FormatString("Bot_{0}", index)),
          icons ? icons->GetIcon(type) : nullptr};
}

// Entry i of the stage's difficulties decides opponent i. One whose template or car component is
// missing is logged and skipped, so the result can be shorter than the stage's list.
std::vector<RaceTLEPlayer*> RaceTLEModeController::SpawnOpponents() {
  std::vector<RaceTLEPlayer*> spawned;
  const StageSettings& tier = _currentStageSettings;
  const std::size_t n = std::min(tier.checkpointPositions.size(), tier.opponentsDifficulties.size());
  Linker* linker = Linker::Instance();
  LineTrafficManager* traffic = linker != nullptr ? linker->LineTrafficManager.Get() : nullptr;
  std::vector<const LinesData*> lanes;
  if (traffic != nullptr)
    for (const engine::Ref<LinesData>& line : traffic->Lines())
      if (const LinesData* lane = line.Get()) lanes.push_back(lane);
  const std::vector<std::string>& paths = _config->_availableOpponentPrefabs;
  if (lanes.empty() || paths.empty()) {
    Logger().Error("The race has no lanes or no opponent templates: no opponents race.", this);
    return spawned;
  }
  const float playerZ = _playerCar->Position();
  for (std::size_t i = 0; i < n; ++i) {
    const RaceTLE::BotSettings bot = GetBotSettings(tier.opponentsDifficulties[i]);
    // Extra opponents share the last lane, while templates wrap around: with two of each, opponent
    // 2 uses lane 1 and template 0.
    const LinesData* lane = lanes[std::min(i, lanes.size() - 1)];
    const glm::vec3 at{lane->Origin().x, OpponentSpawnHeight, playerZ + tier.opponentsSpawnOffsetZ};
    const engine::Template* prefab = engine::Resources::LoadTemplate(paths[i % paths.size()]);
    engine::GameObject* go =
        prefab != nullptr ? engine::Instantiate(*prefab, at, glm::quat(1.0F, 0.0F, 0.0F, 0.0F)) : nullptr;
    AICarBase* car = go != nullptr ? go->GetComponent<AICarBase>() : nullptr;
    if (car == nullptr) {
      Logger().Error("No opponent car at " + paths[i % paths.size()], this);
      if (go != nullptr) engine::Destroy(go);
      continue;
    }
    auto driver = std::make_unique<HuntingBotCareer>(car, _playerCar->transform(), bot.movementSettings);
    // Hard mode has to be set before the move below, which hands the driver to the car and leaves
    // this pointer null.
    if (bot.useHardMode) driver->SetHardMode(bot.hardModeSettings);
    car->Initialized(std::move(driver));
    auto* racer = go->AddComponent<RaceTLEPlayer>();
    if (traffic != nullptr) traffic->AddBot(car->transform());
    racer->ApplyVisualData(GetOpponentVisualData(static_cast<int>(i)));
    spawned.push_back(racer);
  }
  return spawned;
}

// Names are applied before the entries are built, because an entry takes the racer's ID and Name
// at that point. The player enters the leaderboard but gets no element from CreatePlayerElement.
void RaceTLEModeController::BuildRoster() {
  _playerCar->ApplyVisualData({AdditionalParamsService::Nickname(), nullptr});
  _players.emplace_back(_playerCar.Get());
  std::vector<PlayerEntry> entries;
  RaceTLEGameplayUI* hud = _uiController ? _uiController->GameplayUI() : nullptr;
  for (std::size_t i = 0; i < _players.size(); ++i) {
    RaceTLEPlayer* racer = _players[i].Get();
    if (racer == nullptr) continue;
    racer->Initialize(static_cast<int>(i));
    const bool isPlayer = racer == _playerCar.Get();
    entries.emplace_back(racer->ID, racer->Name, racer->transform(), isPlayer);
    if (!isPlayer && hud != nullptr) hud->CreatePlayerElement(racer, Progress(racer));
  }
  // Slot i belongs to racer i of _players; a dead reference keeps its slot at 0 so the pairing
  // holds.
  _lastZ.assign(_players.size(), 0.0F);
  for (std::size_t i = 0; i < _players.size(); ++i)
    if (const RaceTLEPlayer* racer = _players[i].Get()) _lastZ[i] = racer->Position();
  if (hud != nullptr)
    if (RaceLeaderboardController* board = hud->RaceLeaderboard()) board->Initialize(entries);
  if (engine::GameObject* debug = _debugDifficultyText.Get()) debug->SetActive(false);
}

// Waits frame by frame until the load screen is gone, then freezes time for the countdown. Without
// a HUD nothing would call back, so the race begins at once.
engine::Task<> RaceTLEModeController::StartWhenLoaded() {
  if (const LoadScreen* screen = LoadScreen::Instance())
    while (screen != nullptr && screen->IsVisible()) {
      co_await engine::NextFrame();
      screen = LoadScreen::Instance();
    }
  engine::Time::SetTimeScale(0.0F);
  RaceTLEGameplayUI* hud = _uiController ? _uiController->GameplayUI() : nullptr;
  if (hud != nullptr) {
    hud->StartCountdown(CountdownSeconds, [this] { BeginRace(); });
  } else {
    BeginRace();
  }
}

void RaceTLEModeController::BeginRace() {
  // Started before the IsActive check: StartWhenLoaded froze time, and a mode deactivated during
  // the countdown would otherwise leave it at 0.
  _timeScaleTween =
      engine::Tweens::To<float>([] { return engine::Time::timeScale(); },
                                [](float v) { engine::Time::SetTimeScale(v); }, 1.0F, TimeScaleRamp)
          .SetEase(engine::Ease::Linear)
          .SetUpdate(true)
          .OnComplete([] { engine::Time::SetTimeScale(1.0F); });
  if (!IsActive) return;
  Linker* linker = Linker::Instance();
  Tarn_GamePlayHandler* gameplay = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
  if (Tarn_PlayerHandler* player = gameplay != nullptr ? gameplay->Player() : nullptr)
    SetVelocity(player->rigid.Get(), {0.0F, 0.0F, gameplay->minimumSpeed});
  if (RaceTLEGameplayUI* hud = _uiController ? _uiController->GameplayUI() : nullptr) {
    if (RaceLeaderboardController* board = hud->RaceLeaderboard()) board->Show();
    hud->ShowRaceProgress();
  }
  // Fresh positions are taken right before _racing opens FixedUpdate, so movement from before the
  // start is not counted as a crossing.
  for (std::size_t i = 0; i < _players.size(); ++i)
    if (const RaceTLEPlayer* racer = _players[i].Get()) _lastZ[i] = racer->Position();
  _racing = true;
  _updateRoutine = engine::StartCoroutine(*this, ProgressRoutine());
}

// Share of the way from start to finish: with 20 and 2270, z = 1145 gives 1125 / 2250 = 0.5. It is
// not clamped, so a racer behind the start is negative. The minimum divisor of 1 prevents a
// division by zero.
float RaceTLEModeController::Progress(const RaceTLEPlayer* racer) const {
  if (racer == nullptr) return 0.0F;
  return (racer->Position() - _initialPosition) / std::max(_targetPosition - _initialPosition, 1.0F);
}

engine::Task<> RaceTLEModeController::ProgressRoutine() {
  // Has no end of its own; StopUpdate cancels it from GameOver or OnDeactivated.
  for (;;) {
    RaceTLEGameplayUI* hud = _uiController ? _uiController->GameplayUI() : nullptr;
    for (const engine::Ref<RaceTLEPlayer>& ref : _players) {
      RaceTLEPlayer* racer = ref.Get();
      if (racer == nullptr || !racer->IsActive || hud == nullptr) continue;
      if (racer == _playerCar.Get()) {
        hud->UpdateRaceProgress(Progress(racer));
      } else {
        hud->UpdatePlayerProgress(racer, Progress(racer));
      }
    }
    co_await engine::NextFrame();
  }
}

// Sweeps each racer's path since the last step against the checkpoint planes, so a fast car cannot
// jump over one between steps. Crossings are collected first and then sorted by when in the step
// they happened.
void RaceTLEModeController::FixedUpdate() {
  if (!_racing || _isGameOver) return;
  struct Crossing {
    float fraction;
    std::size_t racer;
    std::size_t checkpoint;
  };
  std::vector<Crossing> crossings;
  for (std::size_t i = 0; i < _players.size(); ++i) {
    const RaceTLEPlayer* racer = _players[i].Get();
    if (racer == nullptr) continue;
    const float from = _lastZ[i];
    const float to = racer->Position();
    // Updated before the filters below, so a racer that is inactive or reversing does not build up
    // a long stretch to be swept later.
    _lastZ[i] = to;
    if (!racer->IsActive || !(to > from)) continue;
    for (std::size_t c = 0; c < _checkpoints.size(); ++c) {
      const Checkpoint* checkpoint = _checkpoints[c].Get();
      if (checkpoint == nullptr) continue;
      const float plane = checkpoint->PlaneZ();
      // A plane belongs to the step that reaches it, not to the next, so stopping exactly on it
      // counts once. Going from 748 to 752 with the plane at 750 gives 0.5; going from 749 to 753
      // gives 0.25, which is earlier.
      if (from < plane && to >= plane) crossings.push_back({(plane - from) / (to - from), i, c});
    }
  }
  std::stable_sort(crossings.begin(), crossings.end(),
                   [](const Crossing& a, const Crossing& b) { return a.fraction < b.fraction; });
  for (const Crossing& crossing : crossings) {
    // Handling a crossing can end the race through Win or Lose; the rest of the step is then
    // ignored.
    if (_isGameOver) break;
    Checkpoint* checkpoint = _checkpoints[crossing.checkpoint].Get();
    RaceTLEPlayer* racer = _players[crossing.racer].Get();
    if (checkpoint != nullptr && racer != nullptr) checkpoint->OnCarEnterTrigger.Invoke(checkpoint, racer);
  }
}

void RaceTLEModeController::OnShift(const glm::vec3& offset) {
  // The world moves under the race: its start, finish and last positions move with it.
  _initialPosition += offset.z;
  _targetPosition += offset.z;
  // Without this the jump itself would look like travel and could be taken for a crossing in the
  // next FixedUpdate.
  for (float& z : _lastZ) z += offset.z;
}

// Ranks by checkpoints passed, then by z, with dead references last. Two dead references compare
// as false both ways, which std::sort needs for a valid ordering.
void RaceTLEModeController::SortPlayers() {
  std::sort(_players.begin(), _players.end(),
            [](const engine::Ref<RaceTLEPlayer>& a, const engine::Ref<RaceTLEPlayer>& b) {
              const RaceTLEPlayer* x = a.Get();
              const RaceTLEPlayer* y = b.Get();
              if (x == nullptr || y == nullptr) return x != nullptr;
              if (x->PassedCheckpoints != y->PassedCheckpoints)
                return x->PassedCheckpoints > y->PassedCheckpoints;
              return x->Position() > y->Position();
            });
  // The last positions follow their racers.
  _lastZ.resize(_players.size());
  for (std::size_t i = 0; i < _players.size(); ++i)
    if (const RaceTLEPlayer* racer = _players[i].Get()) _lastZ[i] = racer->Position();
}

// With four racers the losing zero-based rank is 4 - k: rank 3 at checkpoint 1, rank 2 at
// checkpoint 2 and rank 1 at checkpoint 3. Losing is tested before winning, so a player who comes
// second at the third and last checkpoint loses.
void RaceTLEModeController::CheckpointEntered(Checkpoint* checkpoint, RaceTLEPlayer* racer) {
  if (!IsActive || _isGameOver || checkpoint == nullptr || racer == nullptr || !racer->IsActive) return;
  // A checkpoint counts once per racer: reaching number 2 again with two already passed is
  // ignored.
  if (racer->PassedCheckpoints >= checkpoint->Index) return;
  racer->OnCheckpointPassed();
  const bool isPlayer = racer == _playerCar.Get();
  if (isPlayer)
    if (RaceTLEGameplayUI* hud = _uiController ? _uiController->GameplayUI() : nullptr)
      hud->MarkCheckpointPassed(checkpoint->Index - 1);
  SortPlayers();
  const int n = static_cast<int>(_players.size());
  const int k = racer->PassedCheckpoints;
  int i = 0;
  while (i < n && _players[static_cast<std::size_t>(i)].Get() != racer) ++i;
  const bool lastThrough = i == n - k;
  if (isPlayer) {
    if (lastThrough) {
      Lose();
    } else if (k >= static_cast<int>(_checkpoints.size())) {
      Win();
    }
  } else if (lastThrough) {
    DeactivateRacer(*racer);
  }
}

// The racer stays in _players with IsActive false; removing it would change the count from which
// CheckpointEntered derives the losing rank.
void RaceTLEModeController::DeactivateRacer(RaceTLEPlayer& racer) {
  if (RaceTLEGameplayUI* hud = _uiController ? _uiController->GameplayUI() : nullptr)
    if (RaceLeaderboardController* board = hud->RaceLeaderboard()) board->DeactivatePlayer(racer.ID);
  racer.IsActive = false;
  racer.gameObject()->SetActive(false);
}

// A streak that reaches its threshold moves the difficulty one step and restarts both counts, so
// with a threshold of 3 the next step takes three more wins. A threshold of 0 or missing settings
// turns that direction off.
void RaceTLEModeController::AdjustDifficulty() {
  const int wins = _settings != nullptr ? _settings->winsForIncreaseDifficulty : 0;
  const int losses = _settings != nullptr ? _settings->loseForDecreaseDifficulty : 0;
  if (wins > 0 && _winsStreak >= wins) {
    _currentDifficultyIndex = std::min(_currentDifficultyIndex + 1, MaxDifficulty);
    _winsStreak = _loseStreak = 0;
  } else if (losses > 0 && _loseStreak >= losses) {
    _currentDifficultyIndex = std::max(_currentDifficultyIndex - 1, 0);
    _winsStreak = _loseStreak = 0;
  }
}

void RaceTLEModeController::SetStreaks(int index, int wins, int losses) {
  _currentDifficultyIndex = index;
  _winsStreak = wins;
  _loseStreak = losses;
}

void RaceTLEModeController::WriteSaves() {
  if (CurrentData == nullptr || CurrentData->SaveData() == nullptr) return;
  DataContainer* save = CurrentData->SaveData();
  save->Set(KEY_ADDITIONAL_DIFFICULTY, _currentDifficultyIndex);
  save->Set(KEY_WINS_STREAK, _winsStreak);
  save->Set(KEY_LOSE_STREAK, _loseStreak);
}

void RaceTLEModeController::Win() {
  if (_isGameOver) return;
  ++_winsStreak;
  _loseStreak = 0;
  // May reset the streaks, so the save has to come after it. GameOver then sets the flag that
  // blocks a second result.
  AdjustDifficulty();
  WriteSaves();
  GameOver();
}

void RaceTLEModeController::Lose() {
  if (_isGameOver) return;
  _winsStreak = 0;
  ++_loseStreak;
  AdjustDifficulty();
  WriteSaves();
  GameOver();
}

// A crash is ranked by checkpoints passed, not by distance: with three others, a player who passed
// one goes to index 3 - 1 = 2, third place. GameOver is called directly, so the streaks and the
// saved difficulty do not change.
void RaceTLEModeController::OnPlayerCrashed() {
  if (_isGameOver || !_playerCar) return;
  const auto it = std::find_if(_players.begin(), _players.end(), [this](const engine::Ref<RaceTLEPlayer>& r) {
    return r.Get() == _playerCar.Get();
  });
  if (it == _players.end()) return;
  _players.erase(it);
  const int at = std::max(0, static_cast<int>(_players.size()) - _playerCar->PassedCheckpoints);
  _players.insert(_players.begin() + at, _playerCar);
  GameOver();
}

// Leaving puts the player last whatever was passed, and like a crash it does not touch the
// streaks.
void RaceTLEModeController::OnPlayerExit() {
  if (_isGameOver || !_playerCar) return;
  const auto it = std::find_if(_players.begin(), _players.end(), [this](const engine::Ref<RaceTLEPlayer>& r) {
    return r.Get() == _playerCar.Get();
  });
  if (it == _players.end()) return;
  _players.erase(it);
  _players.push_back(_playerCar);
  GameOver();
}

void RaceTLEModeController::GameOver() {
  if (_isGameOver) return;
  // Set before anything else, so a callback raised while the player is being deactivated cannot
  // enter the ending again.
  _isGameOver = true;
  _racing = false;
  Linker* linker = Linker::Instance();
  if (Tarn_GamePlayHandler* gameplay = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr)
    if (Tarn_PlayerHandler* player = gameplay->Player()) player->Deactivate();
  _checkpointBindings.clear();
  for (const engine::Ref<RaceTLEPlayer>& ref : _players)
    if (RaceTLEPlayer* racer = ref.Get(); racer != nullptr && racer->IsActive) DeactivateRacer(*racer);
  StopUpdate();
  // The place is zero-based in the order the caller left: second place reads scoreForPlace[1], and
  // a place beyond the list earns 0 points.
  _finalPlace = 0;
  while (_finalPlace < static_cast<int>(_players.size()) &&
         _players[static_cast<std::size_t>(_finalPlace)].Get() != _playerCar.Get())
    ++_finalPlace;
  if (StellanStatsService* stats = StellanStatsService::Instance())
    stats->NotifyRaceCompleted(_finalPlace == 0);
  static const std::vector<int> kNoPoints;
  const std::vector<int>& places = _settings != nullptr ? _settings->scoreForPlace : kNoPoints;
  _earnedPoints =
      _finalPlace < static_cast<int>(places.size()) ? places[static_cast<std::size_t>(_finalPlace)] : 0;
  if (TleService* service = ServiceContext::TleService())
    service->AddScore(CurrentEventID, _earnedPoints, TLEPointEarnType::Race);
  Logger().Log(engine::FormatString("Race of {0} over: place {1}, {2} points", ToString(CurrentEventID),
                                    _finalPlace + 1, _earnedPoints),
               this);
  if (RaceTLEUIController* ui = _uiController.Get())
    ui->ShowFinishPanel(CurrentEventID, _earnedPoints, InitialiScore, _finalPlace, _players);
}

void RaceTLEModeController::StopUpdate() {
  if (_updateRoutine) engine::StopCoroutine(*this, _updateRoutine);
  _updateRoutine = {};
}

// Stops the per-frame and per-step work only; the pause and shift subscriptions stay until
// OnDestroy.
void RaceTLEModeController::OnDeactivated() {
  StopUpdate();
  _racing = false;
}

// The subscribed lambdas capture this, so they must be released before the object goes away.
void RaceTLEModeController::OnDestroy() {
  _paused.Reset();
  _shift.Reset();
  _checkpointBindings.clear();
}

}  // namespace tarn
