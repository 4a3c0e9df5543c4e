/*
 * Runs the endless sequence of duels: draw an opponent, wait out the restart time, spawn its bot,
 * count down while the cars are close, then let the strategy decide. GetRandomData begins each
 * round, and Tick carries it forward. The strategies read the cars and data from the model and
 * report back through PlayerWin or PlayerFailed, which adjust the stored difficulty and begin the
 * next round. Level and results counter live in the preferences, so they survive the session.
 */
#include "game/modes/hunting/HuntingProgressModel.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/device/Random.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/modes/hunting/HuntingBot.h"
#include "game/modes/hunting/HuntingScreens.h"
#include "game/player/PrefsWriteRule.h"
#include "game/scene/road/LinesData.h"
#include "game/traffic/LineTrafficManager.h"

namespace tarn {

namespace {

constexpr int kTopLevel = static_cast<int>(Difficulty::Mythic);
constexpr PrefsWriteRule::Options kSynchronised{.synchronised = true};

}  // namespace

// Health is not held at zero, so listeners can receive a slightly negative value on the last hit.
void HuntingHealthBar::TakeDamage(float amount) {
  CurrentHealth -= amount;
  OnHealthChanged.Invoke(CurrentHealth, MaxHealth);
}

void DamageHuntStrategy::Prepare() { _model->CreateHealthBars(); }

void DamageHuntStrategy::Process(float deltaTime) {
  HuntingHealthBar* player = _model->PlayerHealthBar();
  HuntingHealthBar* bot = _model->BotHealthBar();
  const HuntingBot* car = _model->CurrentBot();
  const engine::Transform* playerCar = _model->PlayerPosition();
  const HuntingBotData* data = _model->CurrentHuntingBotData();
  if (player == nullptr || bot == nullptr || car == nullptr || playerCar == nullptr || data == nullptr)
    return;
  const float playerZ = playerCar->position().z;
  const float botZ = car->ForwardPosition();
  // The leading car is never hurt, and within the distance neither is. With a limit of 20 m, the
  // player at 100 and the bot at 130, the player loses DamageTick * deltaTime: 10 per second over
  // 0.02 s takes 0.2.
  if (std::abs(playerZ - botZ) > data->DistanceToTakeDamage) {
    HuntingHealthBar* behind = playerZ < botZ ? player : bot;
    behind->TakeDamage(behind->DamageTick * deltaTime);
  }
  // The player is tested first, so two empty bars count as a defeat.
  if (player->IsLoose())
    _model->PlayerFailed();
  else if (bot->IsLoose())
    _model->PlayerWin();
}

void DistanceHuntStrategy::Process(float /*deltaTime*/) {
  const HuntingBot* car = _model->CurrentBot();
  const engine::Transform* playerCar = _model->PlayerPosition();
  const HuntingBotData* data = _model->CurrentHuntingBotData();
  if (car == nullptr || playerCar == nullptr || data == nullptr) return;
  // The player wins by pulling away, as in the damage duel where the car behind loses.
  const float lead = playerCar->position().z - car->ForwardPosition();
  // A lead of exactly DistanceToWin does not end the duel. At 50 m, a lead of 51 wins and -51
  // loses.
  if (std::abs(lead) <= data->DistanceToWin) return;
  if (lead > 0.0f)
    _model->PlayerWin();
  else
    _model->PlayerFailed();
}

HuntingProgressModel::HuntingProgressModel(std::vector<HuntingBotData> datas, HuntingBotsPath paths,
                                           engine::Transform* player, LineTrafficManager* traffic)
    : _datas(std::move(datas)),
      _lineTrafficManager(traffic),
      _player(player),
      _huntingBotsPath(std::move(paths)) {
  if (_datas.empty()) engine::Debug::LogWarning("[Hunting] no opponent data: no bot comes");
  GetRandomData();
}

HuntingProgressModel::~HuntingProgressModel() { DestroyBot(); }

// Clamps only what it returns and leaves the preference as it is: a stored 9 is read as 5, a
// stored -1 as 0.
int HuntingProgressModel::StoredLevel(int fallback) const {
  const int stored = engine::PlayerPrefs::GetInt(DifficultyKey, fallback);
  if (stored >= 0 && stored <= kTopLevel) return stored;
  engine::Debug::LogWarning("[Hunting] stored difficulty " + std::to_string(stored) +
                            " is outside 0-5: clamped");
  return std::clamp(stored, 0, kTopLevel);
}

// Resets the whole round: it destroys the old bot and may replace the strategy, so callers do it
// last, when nothing needs the finished duel any more.
void HuntingProgressModel::GetRandomData() {
  if (_hasData) DestroyBot();
  _isHunting = false;
  _isBotSpawned = false;
  huntingFinishVariant = HuntingFinishVariant::None;
  if (_datas.empty()) {
    _isBotSpawned = true;  // nothing to spawn
    return;
  }
  _currentData = _datas[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(_datas.size())))];
  _hasData = true;
  // The counter is read from the preferences once; later rounds go on with the one in memory.
  if (!_counterLoaded) LoadDifficultyCounter();
  if (engine::PlayerPrefs::HasKey(DifficultyKey))
    ProgressCloudSyncService::RegisterKey(DifficultyKey, PreferenceCloudSyncValueType::Int);
  // Read again each round, so a level changed by the last result applies to the next opponent.
  // Without a stored level the present one stays.
  _difficulty = static_cast<tarn::Difficulty>(StoredLevel(static_cast<int>(_difficulty)));
  _timeToStartHunting = 0;
  // The wait applies to the first bot as well as to later ones.
  _timeToStartSpawnBot = _currentData.RestartTime;
  switch (_currentData.HuntType) {
    case HuntType::Damaged:
      _currentStrategy = std::make_shared<DamageHuntStrategy>(this);
      _currentUIstrategy = std::make_shared<DamageHuntUIStrategy>(this);
      break;
    case HuntType::Distance:
      _currentStrategy = std::make_shared<DistanceHuntStrategy>(this);
      _currentUIstrategy = std::make_shared<DistanceHuntUIStrategy>(this);
      break;
    case HuntType::Career:
      // If this kind is drawn first there is no strategy at all, and StartTrigger then never
      // starts a duel.
      break;  // no rule of its own: the previous one stays
  }
}

void HuntingProgressModel::Tick(float deltaTime) {
  // The spawn event is answered synchronously, so a new bot can already be present for the check
  // below in the same tick.
  BotAISpawn(deltaTime);
  if (!_currentBot) return;
  StartTrigger(deltaTime);
  if (_isHunting && _currentStrategy) {
    const std::shared_ptr<IHuntLogic> rule = _currentStrategy;  // a result replaces it
    rule->Process(deltaTime);
  }
}

void HuntingProgressModel::BotAISpawn(float deltaTime) {
  if (_isBotSpawned) return;
  _timeToStartSpawnBot -= deltaTime;
  if (_timeToStartSpawnBot <= 0.0f) SpawnBot();
}

void HuntingProgressModel::SpawnBot() {
  if (!_hasData) return;
  // Set before the event, so a handler that fails to deliver a bot is not asked again on every
  // tick.
  _isBotSpawned = true;
  OnSpawnBot.Invoke(_huntingBotsPath.GetPath(_currentData.BotType));
}

void HuntingProgressModel::SetCurrentBot(const engine::Template& botTemplate) {
  const engine::Transform* player = _player.Get();
  if (!_hasData || player == nullptr) return;
  std::vector<engine::Ref<LinesData>> lanes;
  if (LineTrafficManager* traffic = _lineTrafficManager.Get()) lanes = traffic->Lines();
  // Without a usable lane the bot appears at x and y 0. Its z is relative to the player: at 200
  // with a SpawnDistance of 60 it spawns at 260.
  glm::vec3 at{0.0f, 0.0f, player->position().z + _currentData.SpawnDistance};
  if (!lanes.empty()) {
    const LinesData* lane =
        lanes[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(lanes.size())))].Get();
    if (lane != nullptr) {
      at.x = lane->Origin().x;
      at.y = lane->Origin().y;
    }
  }
  engine::GameObject* spawned = engine::Instantiate(botTemplate, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  auto* bot = spawned->GetComponent<HuntingBot>();
  if (bot == nullptr) {
    engine::Debug::LogError("[Hunting] the bot template has no HuntingBot: no duel for this opponent");
    // The object has no driver, so it is removed instead of being left standing on the road.
    engine::Destroy(spawned);
    return;
  }
  // The order matters from here on. Prepare may build health bars, which take the bot's transform
  // from _currentBot, and the traffic logic copies the lanes that Initialize stores.
  _currentBot = bot;
  if (_currentStrategy) _currentStrategy->Prepare();
  bot->Initialize(_currentData, _difficulty, lanes);
  bot->SetMovementLogic(std::make_unique<TrafficBotMovementLogic>(bot, _currentData.DefaultMovementSettings));
}

// Hides the countdown panel once on the way out; later calls are silent until the zone is entered
// again.
void HuntingProgressModel::LeaveZone() {
  if (!_isInPreparationZone) return;
  _isInPreparationZone = false;
  OnPreHuntProgressChanged.Invoke(0.0f, false);
}

void HuntingProgressModel::StartTrigger(float deltaTime) {
  const HuntingBot* bot = _currentBot.Get();
  const engine::Transform* player = _player.Get();
  if (_isHunting || bot == nullptr || player == nullptr) {
    LeaveZone();
    return;
  }
  const float gap = std::abs(player->position().z - bot->ForwardPosition());
  // Reached only outside a duel, since a running one returned above. An opponent left too far
  // behind or ahead is replaced without counting as a win or a loss.
  if (gap > DistanceToDestroyCar) {
    LeaveZone();
    GetRandomData();
    return;
  }
  if (!_currentStrategy) return;  // an opponent without a rule only drives along
  if (gap <= _currentData.DistanceToShowPanel) {
    _isInPreparationZone = true;
    _timeToStartHunting += deltaTime;
    const float needed = _currentData.TimeToStartHunting;
    // With 3 s needed, 1.5 s gives 0.5. A needed time of 0 reports full progress instead of
    // dividing by zero, and the duel starts in the same tick.
    OnPreHuntProgressChanged.Invoke(needed > 0.0f ? engine::Clamp01(_timeToStartHunting / needed) : 1.0f,
                                    true);
    if (_timeToStartHunting >= needed) {
      StartHunting();
      _isInPreparationZone = false;
      OnPreHuntProgressChanged.Invoke(1.0f, false);
    }
  } else if (_isInPreparationZone) {
    _isInPreparationZone = false;
    // The seconds must be spent in one stretch: leaving the panel distance discards what was
    // gathered.
    _timeToStartHunting = 0;
    OnPreHuntProgressChanged.Invoke(0.0f, false);
  }
}

void HuntingProgressModel::StartHunting() {
  _isHunting = true;
  // Listeners run before the bot changes over, so during this event it still has its traffic
  // logic.
  OnHuntStart.Invoke();
  if (HuntingBot* bot = _currentBot.Get())
    bot->SetMovementLogic(
        std::make_unique<RaceBotMovementLogic>(bot, _currentData, _difficulty, DuelStartSpeed));
}

// Both cars start with the same health and the same damage rate. The bars are made anew for each
// spawned bot, which drops the previous pair together with its listeners.
void HuntingProgressModel::CreateHealthBars() {
  _playerHealthBar = std::make_unique<HuntingHealthBar>();
  _botHealthBar = std::make_unique<HuntingHealthBar>();
  for (HuntingHealthBar* bar : {_playerHealthBar.get(), _botHealthBar.get()}) {
    bar->CurrentHealth = _currentData.MaxHealth;
    bar->MaxHealth = _currentData.MaxHealth;
    bar->DamageTick = _currentData.DamageTick;
  }
  _playerHealthBar->Target = _player.Get();
  if (HuntingBot* bot = _currentBot.Get()) _botHealthBar->Target = bot->transform();
  _botHealthBar->IsBot = true;
}

void HuntingProgressModel::PlayerWin() {
  // Cleared before the events, so a PlayerExit called from a handler returns early and cannot
  // report a second result.
  _isHunting = false;
  huntingFinishVariant = HuntingFinishVariant::Win;
  OnExit.Invoke(huntingFinishVariant);
  OnCompleted.Invoke();
  _difficultyCounter.Win();
  // SaveDifficulty resets and stores the counter itself, so only the other branch has to save it.
  if (_difficultyCounter.Wins() >= ChangeDifficultyOffset)
    SaveDifficulty(true);
  else
    SaveDifficultyCounter();
  // Last, because it destroys the bot and sets the finish variant back to None, which the handlers
  // above may still need.
  GetRandomData();
}

// Mirrors PlayerWin, counting towards a lower level.
void HuntingProgressModel::PlayerFailed() {
  _isHunting = false;
  huntingFinishVariant = HuntingFinishVariant::Loose;
  OnExit.Invoke(huntingFinishVariant);
  OnFailed.Invoke();
  _difficultyCounter.Lose();
  if (_difficultyCounter.Loses() >= ChangeDifficultyOffset)
    SaveDifficulty(false);
  else
    SaveDifficultyCounter();
  GetRandomData();
}

// Abandoning a duel touches neither the level nor the counter, and no new opponent is drawn.
void HuntingProgressModel::PlayerExit(HuntingFinishVariant variant) {
  if (!_isHunting) return;
  _isHunting = false;
  huntingFinishVariant = variant;
  OnExit.Invoke(variant);
}

void HuntingProgressModel::RaceFinish() { OnExit.Invoke(huntingFinishVariant); }

void HuntingProgressModel::DestroyBot() {
  if (HuntingBot* bot = _currentBot.Get()) engine::Destroy(bot->gameObject());
  _currentBot.Reset();
}

void HuntingProgressModel::LoadDifficultyCounter() {
  // Set before parsing, so unreadable data is not tried and logged again each round.
  _counterLoaded = true;
  _difficultyCounter = {};
  if (!engine::PlayerPrefs::HasKey(DifficultyCounterKey)) return;
  ProgressCloudSyncService::RegisterKey(DifficultyCounterKey, PreferenceCloudSyncValueType::String);
  // Parsed into a separate value, so text that fails halfway cannot leave a partly filled counter.
  DiferenceDifficulty read;
  try {
    engine::JsonUtility::FromJsonOverwrite(engine::PlayerPrefs::GetString(DifficultyCounterKey), read);
  } catch (const std::exception&) {
    engine::Debug::LogWarning("[Hunting] the stored results in a row do not parse: counted from zero");
    return;
  }
  if (read.wins < 0 || read.loses < 0) {
    engine::Debug::LogWarning("[Hunting] the stored results in a row are negative: counted from zero");
    return;
  }
  _difficultyCounter = read;
}

void HuntingProgressModel::SaveDifficultyCounter() {
  PrefsWriteRule::WriteString(DifficultyCounterKey, engine::JsonUtility::ToJson(_difficultyCounter),
                              kSynchronised);
}

void HuntingProgressModel::SaveDifficulty(bool up) {
  // A missing level counts as 0, so the first step up stores 1.
  const int level = StoredLevel(0);
  // The ends hold: a step up from 5 stays at 5 and a step down from 0 stays at 0. The counter
  // starts over in those cases too.
  const int next = up ? std::min(level + 1, kTopLevel) : std::max(level - 1, 0);
  PrefsWriteRule::WriteInt(DifficultyKey, next, kSynchronised);
  _difficultyCounter.Reset();
  SaveDifficultyCounter();
}

}  // namespace tarn
