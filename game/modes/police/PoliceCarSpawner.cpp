/*
 * Puts police interceptors on the road around the player on a countdown. Initialize supplies the
 * car and its driving styles, Activate supplies the player and the lanes, and from then on Update
 * counts down, asks WantsPolice and calls Spawn. The spawned cars are kept in one shared list,
 * which the crowd check, both Deactivate forms and the cars themselves work from.
 */
#include "game/modes/police/PoliceCarSpawner.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "game/modes/police/ChaseModeConfig.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/LineTrafficManager.h"

namespace tarn {

// Has to run before the first spawn, because Spawn loads the car from the path stored here. The
// preset lists hold shared pointers, so a spawned car gets the configuration's own preset object.
void PoliceCarSpawner::Initialize(const ChaseModeConfig& config) {
  _policePrefab = config.PolicePrefab();
  _defaultPresets = config.DefaultBehaviourPresets();
  _hardPresets = config.HardBehaviourPresets();
}

void PoliceCarSpawner::Activate(engine::Transform* player) {
  _playerCar = player;
  _timeoffset = FirstSpawnDelay;
  // The scene's lanes; a spawner set up without a lane traffic keeps the lanes it was given.
  if (Linker* linker = Linker::Instance())
    if (const LineTrafficManager* traffic = linker->LineTrafficManager.Get()) _lines = traffic->Lines();
  _isHardMode = true;
  _spawnTime = SpawnInterval;
  _isActive = true;
}

void PoliceCarSpawner::DefaultSettings() {
  _isHardMode = true;
  _spawnTime = SpawnInterval;
}

void PoliceCarSpawner::Deactivate() {
  if (!_isActive) return;
  _isActive = false;
  SetEnabled(false);
  for (const engine::Ref<PoliceInterceptController>& bot : *_bots)
    if (PoliceInterceptController* police = bot.Get()) police->gameObject()->SetActive(false);
}

// The car leaves the shared list before it is destroyed, so the other cars no longer find it
// there. A null target destroys nothing, but it matches entries whose car is already gone and so
// clears them out.
void PoliceCarSpawner::Deactivate(const std::vector<PoliceInterceptController*>& targets) {
  for (PoliceInterceptController* target : targets) {
    std::erase_if(
        *_bots, [target](const engine::Ref<PoliceInterceptController>& bot) { return bot.Get() == target; });
    if (target != nullptr) engine::Destroy(target->gameObject());
  }
}

// The countdown is set again before WantsPolice is asked, so a refused or failed spawn waits a
// full _spawnTime before the next try. The overshoot of a frame is dropped, not carried over.
void PoliceCarSpawner::Update() {
  if (!_isActive || !_playerCar) return;
  _timeoffset -= engine::Time::deltaTime();
  if (_timeoffset >= 0.0f) return;
  _timeoffset = _spawnTime;
  if (WantsPolice()) Spawn();
}

// Counts distance along z only, whatever the lane. With police 50, 150 and 199 m away the third
// reaches CrowdLimit and the answer is no; a car at exactly 200 m does not count.
bool PoliceCarSpawner::WantsPolice() const {
  if (_isHardMode) return true;
  const float playerZ = _playerCar->position().z;
  int near = 0;
  for (const engine::Ref<PoliceInterceptController>& bot : *_bots) {
    const PoliceInterceptController* police = bot.Get();
    if (police == nullptr) continue;
    if (std::abs(police->transform()->position().z - playerZ) < CrowdDistance && ++near >= CrowdLimit)
      return false;
  }
  return true;
}

void PoliceCarSpawner::Spawn() {
  engine::Transform* player = _playerCar.Get();
  if (player == nullptr) return;
  // Lanes that no longer exist are dropped first, so the random index below cannot pick an empty
  // reference.
  std::erase_if(_lines, [](const engine::Ref<LinesData>& lane) { return !lane; });
  if (_lines.empty()) {
    if (!_noLanesLogged)
      engine::Debug::LogWarning("[PoliceCarSpawner] the road has no lanes: no police spawn", this);
    _noLanesLogged = true;
    return;
  }
  _startLine = engine::Random::Range(0, static_cast<int>(_lines.size()));
  const bool ahead = engine::Random::Range(0, 2) == 1;
  // With the player at z = 500 the car appears at 600 to 640 ahead or at 440 to 460 behind.
  const float distance =
      ahead ? engine::Random::Range(AheadMin, AheadMax) : -engine::Random::Range(BehindMin, BehindMax);
  const glm::vec3 position{_lines[static_cast<std::size_t>(_startLine)]->Origin().x, 0.0f,
                           player->position().z + distance};
  const engine::Template* prefab = engine::Resources::LoadTemplate(_policePrefab);
  if (prefab == nullptr) {
    engine::Debug::LogError("[PoliceCarSpawner] no police car at '" + _policePrefab + "'", this);
    return;
  }
  engine::GameObject* car = engine::Instantiate(*prefab, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  auto* police = car->GetComponent<PoliceInterceptController>();
  if (police == nullptr) {
    engine::Debug::LogError("[PoliceCarSpawner] '" + _policePrefab + "' carries no interceptor", this);
    engine::Destroy(car);
    return;
  }
  const auto& presets = _isHardMode ? _hardPresets : _defaultPresets;
  // Without presets the car keeps the behaviour its template came with.
  if (!presets.empty())
    police->BehaviorPreset =
        presets[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(presets.size())))];
  police->SetTarget(player);
  _bots->emplace_back(police);
  // Every live car is pointed at the same list, so later additions and removals show up in all of
  // them.
  for (const engine::Ref<PoliceInterceptController>& bot : *_bots)
    if (PoliceInterceptController* each = bot.Get()) each->AllPoliceBots = _bots;
  // Raised last, when the new car already has its style, its target and its place in the list.
  OnPoliceSpawned.Invoke();
}

}  // namespace tarn
