/*
 * Runs the racer the player hunts: it places the car on a lane, configures it, breaks it down when
 * its health runs out and shows the damage as particles. The spawner needs InitializeDependencies
 * and Activate before Spawn, which calls the controller's Initialize and registers the car with
 * the lane traffic; Release undoes the registration and hides the car for reuse. The controller
 * and the damage effects listen to the same health component independently, each subscribed only
 * while enabled.
 */
#include "game/modes/police/PoliceChaseEnemy.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/device/Random.h"
#include "engine/physics/Rigidbody.h"
#include "game/modes/HealthComponent.h"
#include "game/scene/hud/PlayerScoreDisplay.h"
#include "game/scene/road/LinesData.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/ai/AICarController.h"

namespace tarn {

AICarController* PoliceChaseEnemyController::CarController() const { return _carController.Get(); }
HealthComponent* PoliceChaseEnemyController::Health() const { return _health.Get(); }

// Refills health to the new maximum, so a reused racer starts whole. The driver gets its lanes and
// configuration before Init. startLine is an index into lanes.
void PoliceChaseEnemyController::Initialize(const PoliceChaseEnemyConfig& config,
                                            const std::vector<engine::Ref<engine::Transform>>& lanes,
                                            int startLine) {
  _currentConfig = config;
  if (HealthComponent* health = _health.Get()) health->Initialize(config.maxHealth, config.maxHealth);
  if (AICarController* car = _carController.Get()) {
    car->SetLines(lanes, startLine);
    car->SetConfig(config.carConfig);
    car->Init();
  }
}

void PoliceChaseEnemyController::SetHealthViewState(bool state) {
  if (HealthBar* bar = _healthBar.Get()) bar->gameObject()->SetActive(state);
}

// Any change that leaves health at zero or below calls Broken on the driver. The driver is looked
// up when the event arrives, so a racer without one is simply skipped.
void PoliceChaseEnemyController::OnEnable() {
  if (HealthComponent* health = _health.Get())
    _healthChanged = health->OnChanged.Subscribe([this](int, int current) {
      if (current > 0) return;
      if (AICarController* car = _carController.Get()) car->Broken();
    });
}

// The callback captures this, so it must not outlive the enabled state.
void PoliceChaseEnemyController::OnDisable() { _healthChanged.Reset(); }

// UpdateEffects relies on ascending thresholds. The sort is stable, so entries with equal
// thresholds keep their given order.
void PoliceChaseEnemyDamageEffects::Awake() {
  if (_controllStartSize)
    std::stable_sort(
        _startSizeValues.begin(), _startSizeValues.end(),
        [](const SizePerHealth& a, const SizePerHealth& b) { return a.healthPercent < b.healthPercent; });
  if (_controllStartColor)
    std::stable_sort(
        _startColorValues.begin(), _startColorValues.end(),
        [](const ColorPerHealth& a, const ColorPerHealth& b) { return a.healthPercent < b.healthPercent; });
}

void PoliceChaseEnemyDamageEffects::OnEnable() {
  if (HealthComponent* health = _healthComponent.Get())
    _healthChanged = health->OnChanged.Subscribe([this](int, int) { UpdateEffects(); });
  // Health may have changed while nothing was subscribed, so the effects are brought up to date at
  // once.
  UpdateEffects();
}

void PoliceChaseEnemyDamageEffects::OnDisable() { _healthChanged.Reset(); }

void PoliceChaseEnemyDamageEffects::UpdateEffects() {
  const HealthComponent* health = _healthComponent.Get();
  engine::ParticleSystem* particles = _particleSystem.Get();
  if (health == nullptr || particles == nullptr) return;
  const float p = health->PercentageValue();
  if (_controllEmission) {
    // The isPlaying checks keep repeated hits from restarting smoke that already runs. A share
    // exactly at the limit counts as healthy.
    if (p >= _minHealthPercentToEmmit && particles->isPlaying()) particles->Stop(true);
    if (p < _minHealthPercentToEmmit && !particles->isPlaying()) particles->Play(true);
  }
  // Walks from the highest threshold down and lets each match overwrite the last, so the lowest
  // threshold not below p wins. With 0.2, 0.5 and 0.8 and p = 0.4, first 0.8 and then 0.5 is
  // applied, and 0.2 ends the loop. Above the highest threshold nothing is written and the current
  // colour stays.
  for (auto it = _startColorValues.rbegin(); it != _startColorValues.rend(); ++it) {
    if (p > it->healthPercent) break;
    particles->main().startColor = it->color;
  }
  for (auto it = _startSizeValues.rbegin(); it != _startSizeValues.rend(); ++it) {
    if (p > it->healthPercent) break;
    particles->main().startSize = it->size;
  }
}

void PoliceChaseEnemySpawner::InitializeDependencies(std::shared_ptr<PoliceChaseModeSettings> settings,
                                                     std::shared_ptr<AICarConfigGenerator> settingsGenerator,
                                                     LineTrafficManager* traffic) {
  _settings = std::move(settings);
  _settingsGenerator = std::move(settingsGenerator);
  _trafficManager = traffic;
}

void PoliceChaseEnemySpawner::Activate(BotType targetBoss, const PoliceChaseEnemySpawnConfig& config) {
  _targetBoss = targetBoss;
  _currentConfig = config;
}

std::vector<engine::Ref<LinesData>> PoliceChaseEnemySpawner::Lines() const {
  const LineTrafficManager* traffic = _trafficManager.Get();
  return traffic != nullptr ? traffic->Lines() : std::vector<engine::Ref<LinesData>>{};
}

// Keeps a single racer object: an existing one is moved and switched on again, and the template is
// loaded only when there is none. _targetBoss therefore matters only when the car is created,
// while a configuration is generated on every call.
PoliceChaseEnemyController* PoliceChaseEnemySpawner::Spawn(engine::Transform* player) {
  const std::vector<engine::Ref<LinesData>> lines = Lines();
  if (player == nullptr) return nullptr;
  if (lines.empty()) {
    if (!_noLanesLogged)
      engine::Debug::LogWarning("[PoliceChaseEnemySpawner] the road has no lanes: no racer spawns", this);
    _noLanesLogged = true;
    return nullptr;
  }
  const int line = engine::Random::Range(0, static_cast<int>(lines.size()));
  const LinesData* lane = lines[static_cast<std::size_t>(line)].Get();
  // With the player at z = 300 and a configured distance of 80, the racer starts at z = 380.
  const glm::vec3 position{lane != nullptr ? lane->Origin().x : 0.0f, 0.0f,
                           player->position().z + _currentConfig.spawnDistanceFromPlayer};
  const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
  PoliceChaseEnemyController* racer = _currentTarget.Get();
  if (racer != nullptr) {
    racer->transform()->SetPositionAndRotation(position, identity);
    racer->gameObject()->SetActive(true);
  } else {
    const std::string path = _settings ? _settings->GetRacerPrefabPath(_targetBoss) : std::string();
    const engine::Template* prefab = path.empty() ? nullptr : engine::Resources::LoadTemplate(path);
    if (prefab == nullptr) {
      engine::Debug::LogError("[PoliceChaseEnemySpawner] no racer template at '" + path + "'", this);
      return nullptr;
    }
    racer = engine::Instantiate(*prefab, position, identity)->GetComponent<PoliceChaseEnemyController>();
    if (racer == nullptr) {
      engine::Debug::LogError("[PoliceChaseEnemySpawner] '" + path + "' carries no racer controller", this);
      return nullptr;
    }
    _currentTarget = racer;
  }
  // A lane that is gone still gets a null entry. Skipping it would shift the later lanes, and line
  // would then name a different one.
  std::vector<engine::Ref<engine::Transform>> lanes;
  lanes.reserve(lines.size());
  for (const engine::Ref<LinesData>& each : lines)
    lanes.emplace_back(each.Get() != nullptr ? each->transform() : nullptr);
  const PoliceChaseEnemyConfig config =
      _settingsGenerator ? _settingsGenerator->GenerateNewSettings() : PoliceChaseEnemyConfig{};
  racer->Initialize(config, lanes, line);
  // Comes after Initialize, so the traffic receives a racer that is already configured. Release
  // makes the matching RemoveBot call.
  if (LineTrafficManager* traffic = _trafficManager.Get()) traffic->AddBot(racer->transform());
  return racer;
}

// _currentTarget is kept on purpose of reuse: the next Spawn finds the hidden car there.
void PoliceChaseEnemySpawner::Release(PoliceChaseEnemyController* enemy) {
  if (enemy == nullptr) return;
  if (LineTrafficManager* traffic = _trafficManager.Get()) traffic->RemoveBot(enemy->transform());
  enemy->gameObject()->SetActive(false);
}

}  // namespace tarn
