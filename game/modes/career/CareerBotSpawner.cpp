/*
 * Places the opponent of a career race and announces it. Prepare reads the level, stage and remote
 * settings; Initialize then collects the lanes and loads the bot template those settings call for;
 * SetPlayer takes the player's car and spawns the bot ahead of it through Init. The remote switch
 * picks between an AI car and the fallback bot, and Init passes the resulting transform on through
 * BotSpawn and then OnRaceReady. When no bot could be made, neither event is raised, so the race
 * does not start.
 */
#include "game/modes/career/CareerBotSpawner.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/career/CareerBotData.h"
#include "game/modes/hunting/HuntingBotsPath.h"
#include "game/remote/sections/CareerSections.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/ai/TrafficBotController.h"

namespace tarn {

namespace {

const CareerManagerService* CareerService() { return ServiceContext::CareerManagerService(); }

}  // namespace

void CareerBotSpawner::Prepare() {
  if (AdditionalParamsService::CurrentMode() != ModeType::Career) {
    for (const engine::Ref<engine::GameObject>& blocker : showBlocker)
      if (engine::GameObject* go = blocker.Get()) go->SetActive(false);
    return;
  }
  // Where the career stands is the career manager's, whatever the remote section says.
  if (const CareerManagerService* career = CareerService(); career != nullptr && career->ProgressModel) {
    _level = career->ProgressModel->CurrentLevel();
    _stage = career->ProgressModel->CurrentStage();
    // A copy is kept, so changes made to the career's list after this point do not reach this
    // race.
    if (const auto& bots = career->CareerBotSettingsData()) _dataConfig = bots->GetBotSettings(_level);
  } else {
    engine::Debug::LogError("[CareerBotSpawner] no career progress: level 0 stage 0 is raced", this);
  }

  CareerBotsSettings* section = nullptr;
  if (!ServiceContext::TryGetRemoteConfig(section) || section == nullptr ||
      !section->careerBotsSettings_cfg) {
    // Counted as remote bots off, so the level's fallback bot races.
    engine::Debug::LogError("Remote config CareerBotsSettings not valid", this);
    _remoteCareerBotsSettings = {};
    return;
  }
  _remoteCareerBotsSettings.ChangeSettingRemote(*section->careerBotsSettings_cfg);
}

void CareerBotSpawner::Initialize() {
  for (const engine::Ref<engine::GameObject>& blocker : showBlocker)
    if (engine::GameObject* go = blocker.Get()) go->SetActive(true);

  // Cleared first so that a repeated call does not list the lanes twice. Missing lines are
  // skipped, so indexes count the lanes found, in the traffic manager's order.
  _lane.clear();
  if (Linker* linker = Linker::Instance())
    if (LineTrafficManager* traffic = linker->LineTrafficManager.Get())
      for (const engine::Ref<LinesData>& line : traffic->Lines())
        if (LinesData* lane = line.Get()) _lane.emplace_back(lane->transform());

  if (!RemoteBotsOn()) {
    _botAILogic = BotAILogic::Career;
    _prefabVariantTemplate = engine::Resources::LoadTemplate(_dataConfig.Path);
    if (_prefabVariantTemplate == nullptr)
      engine::Debug::LogError("[CareerBotSpawner] no fallback bot at '" + _dataConfig.Path + "'", this);
    return;
  }

  // Reset so that a character without a remote entry has no complexity settings rather than those
  // of an earlier call; the first matching entry wins.
  _huntingBotSettingsData = {};
  for (const HuntingBotSettingsData& entry : _remoteCareerBotsSettings.CareerStageBotSettings) {
    if (entry.BotType != _dataConfig.Type) continue;
    _huntingBotSettingsData = entry;
    break;
  }
  CheckComplexity();
  const std::string path = huntingBotsPath ? huntingBotsPath->GetPath(_dataConfig.Type) : std::string();
  _aiCarBaseTemplate = engine::Resources::LoadTemplate(path);
  if (_aiCarBaseTemplate == nullptr)
    engine::Debug::LogError("[CareerBotSpawner] no AI car at '" + path + "'", this);
  _botAILogic = BotAILogic::Hunting;
}

void CareerBotSpawner::CheckComplexity() const {
  const std::size_t stages = _dataConfig.CareerStages.size();
  const std::size_t given = _huntingBotSettingsData.ComplexitySettings.size();
  // With 5 stages and 3 settings this logs even at stage 1, since stages 3 and 4 would lack their
  // own speeds. It only reports; the spawn goes on.
  if (given >= stages && static_cast<std::size_t>(_stage) < given) return;
  engine::Debug::LogError("[CareerBotSpawner] " + ToString(_dataConfig.Type) + " has " +
                              std::to_string(given) + " complexity settings for " + std::to_string(stages) +
                              " stages: the stages beyond keep the character's own driving",
                          this);
}

// Lanes and templates must be ready by now, because the bot is spawned within this call.
void CareerBotSpawner::SetPlayer(engine::Transform* player) {
  _playerCar = player;
  Init();
}

MovementSettings CareerBotSpawner::GetMovmentSettings() {
  const BotData data = huntingBotDatas ? huntingBotDatas->GetBotData(_dataConfig.Type) : BotData{};
  // Starts from the character's own values and replaces three of them when the stage has an entry.
  // With 3 entries, stage 2 is overridden and stage 3 keeps the character's speed, acceleration
  // and deceleration.
  MovementSettings settings = data.RaceMovementSettings;
  const auto& complexity = _huntingBotSettingsData.ComplexitySettings;
  if (_stage >= 0 && static_cast<std::size_t>(_stage) < complexity.size()) {
    const ComplexitySettings& stage = complexity[static_cast<std::size_t>(_stage)];
    settings.MaxAllowedSpeed = stage.MaxAllowedSpeed;
    settings.Acceleration = stage.Acceleration;
    settings.Deceleration = stage.Deceleration;
  }
  movementSettings = settings;
  return settings;
}

engine::Transform* CareerBotSpawner::SpawnAICar(const glm::vec3& at) {
  if (_aiCarBaseTemplate == nullptr) return nullptr;
  engine::GameObject* spawned =
      engine::Instantiate(*_aiCarBaseTemplate, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  AICarBase* car = spawned->GetComponent<AICarBase>();
  if (car == nullptr) {
    engine::Debug::LogError("[CareerBotSpawner] the AI car template has no AICarBase: no bot races", this);
    // The instance already exists, so it is removed rather than left on the road without a driver.
    engine::Destroy(spawned);
    return nullptr;
  }
  _aiCarBasePrefab = car;
  if (_botAILogic == BotAILogic::Hunting) {
    auto hunting = std::make_unique<HuntingBotCareer>(car, _playerCar.Get(), GetMovmentSettings());
    // Hard mode is set before the move below, which gives the behaviour to the car and leaves this
    // pointer empty.
    if (_remoteCareerBotsSettings.IsHardModeAviliable) hunting->SetHardMode(GetHardBotSettings());
    car->Initialized(std::move(hunting));
  } else {
    car->Initialized(std::make_unique<CareerBot>(car));
  }
  return car->transform();
}

engine::Transform* CareerBotSpawner::SpawnFallback(const glm::vec3& at) {
  engine::GameObject* spawned =
      engine::Instantiate(*_prefabVariantTemplate, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  TrafficBotController* bot = spawned->GetComponent<TrafficBotController>();
  if (bot == nullptr) {
    engine::Debug::LogError(
        "[CareerBotSpawner] the fallback template has no TrafficBotController: no bot races", this);
    engine::Destroy(spawned);
    return nullptr;
  }
  _prefabVariant = bot;
  bot->SetLines(_lane, SpawnLane);
  // The stage is read now: the career may have moved on since the race was prepared.
  int stage = _stage;
  if (const CareerManagerService* career = CareerService(); career != nullptr && career->ProgressModel)
    stage = career->ProgressModel->CurrentStage();
  // The stage is fresh but the stage list is the one copied in Prepare, so the index is checked
  // against that level's own stages.
  if (stage >= 0 && static_cast<std::size_t>(stage) < _dataConfig.CareerStages.size()) {
    const Career::BotRaceSettings& race =
        _dataConfig.CareerStages[static_cast<std::size_t>(stage)].BotRaceSettings;
    bot->maxMotorTorque = race.MaxMotorTorque();
    bot->desiredSpeedKmh = race.DesiredSpeedKmh();
    bot->startDesiredSpeed = race.StartSpeed();
  } else {
    engine::Debug::LogError("[CareerBotSpawner] no race settings for stage " + std::to_string(stage) +
                                ": the fallback bot keeps its template's",
                            this);
  }
  // Runs after the lanes, torque and speeds are assigned, so the bot starts up with them in place.
  bot->Init();
  return bot->transform();
}

void CareerBotSpawner::Init() {
  const engine::Transform* player = _playerCar.Get();
  if (player == nullptr) return;
  if (_lane.size() < 2 || !_lane[SpawnLane]) {
    engine::Debug::LogError("[CareerBotSpawner] fewer than two lanes: no bot races", this);
    return;
  }
  // The road runs along z: with the player at z = 50 and an offset of 10 the bot appears at z =
  // 60, at the lane's x.
  const glm::vec3 at{_lane[SpawnLane]->position().x, SpawnHeight, player->position().z + spawnZoffset};

  engine::Transform* bot = nullptr;
  // A missing fallback template also leads to the AI car path, which returns null when no AI car
  // was loaded either.
  if (RemoteBotsOn() || _prefabVariantTemplate == nullptr) {
    bot = SpawnAICar(at);
  } else {
    bot = SpawnFallback(at);
  }
  if (bot == nullptr) {
    engine::Debug::LogError("[CareerBotSpawner] no bot template could be had: the race does not start", this);
    return;
  }
  // The bot is announced before the race is, so a listener that starts the race already has the
  // bot registered.
  BotSpawn.Invoke(bot, ToString(_dataConfig.Type));
  OnRaceReady.Invoke();
}

AICarBehavior* CareerBotSpawner::SpawnedBehavior() const {
  // Null when no AI car was spawned, as with the fallback bot.
  const AICarBase* car = _aiCarBasePrefab.Get();
  return car != nullptr ? car->Behavior() : nullptr;
}

}  // namespace tarn
