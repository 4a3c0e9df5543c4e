/*
 * Declares three components that meet through references rather than inheritance. The spawner
 * holds the racer's controller, the controller holds the driver, health and bar, and the effects
 * hold the health and the particles. Health events drive both the breakdown and the smoke, so none
 * of the three asks for frame callbacks.
 */
#pragma once

// The patrol's racer: its controller (configuration, health and breakdown), its damage
// effects and the spawner that puts the run's one racer object on the road.

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"
#include "game/modes/police/PatrolParts.h"
#include "game/modes/police/PatrolRecords.h"

namespace tarn {

// Forward declarations are enough here, since this header uses these types only through Ref and
// pointers.
class AICarController;
class HealthBar;
class HealthComponent;
class LineTrafficManager;
class LinesData;

class PoliceChaseEnemyController : public engine::Component {
 public:
  engine::Ref<AICarController> _carController;
  engine::Ref<HealthComponent> _health;
  engine::Ref<HealthBar> _healthBar;
  // The configuration of the latest Initialize call, replaced at each spawn.
  PoliceChaseEnemyConfig _currentConfig;

  AICarController* CarController() const;
  HealthComponent* Health() const;
  void Initialize(const PoliceChaseEnemyConfig& config,
                  const std::vector<engine::Ref<engine::Transform>>& lanes, int startLine);
  void SetHealthViewState(bool state);

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  // Held from OnEnable to OnDisable; resetting it ends the callback into this object.
  engine::Subscription _healthChanged;
};

class PoliceChaseEnemyDamageEffects : public engine::Component {
 public:
  struct SizePerHealth {
    // Upper end of the health share, on the scale of PercentageValue, at which this entry applies.
    float healthPercent = 0.0f;
    engine::MinMaxCurve size;
  };
  struct ColorPerHealth {
    float healthPercent = 0.0f;
    engine::MinMaxGradient color = engine::Color::white();
  };

  engine::Ref<HealthComponent> _healthComponent;
  engine::Ref<engine::ParticleSystem> _particleSystem;
  bool _controllEmission = false;
  // Smoke runs strictly below this share, and only if _controllEmission is set.
  float _minHealthPercentToEmmit = 0.8f;
  bool _controllStartSize = false;
  std::vector<SizePerHealth> _startSizeValues;
  bool _controllStartColor = false;
  std::vector<ColorPerHealth> _startColorValues;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void UpdateEffects();
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Subscription _healthChanged;
};

class PoliceChaseEnemySpawner : public engine::Component {
 public:
  PoliceChaseEnemySpawnConfig _currentConfig;
  engine::Ref<LineTrafficManager> _trafficManager;
  std::shared_ptr<PoliceChaseModeSettings> _settings;
  std::shared_ptr<AICarConfigGenerator> _settingsGenerator;
  // Survives Release, so the hidden racer can be used again. If the object has been destroyed, the
  // reference reads as null and Spawn creates a new one.
  engine::Ref<PoliceChaseEnemyController> _currentTarget;
  BotType _targetBoss = BotType::Angelica;

  void InitializeDependencies(std::shared_ptr<PoliceChaseModeSettings> settings,
                              std::shared_ptr<AICarConfigGenerator> settingsGenerator,
                              LineTrafficManager* traffic);
  void Activate(BotType targetBoss, const PoliceChaseEnemySpawnConfig& config);
  std::vector<engine::Ref<LinesData>> Lines() const;
  // None without lanes (logged) or without a racer template.
  PoliceChaseEnemyController* Spawn(engine::Transform* player);
  void Release(PoliceChaseEnemyController* enemy);

  bool WantsFrameCallbacks() const override { return false; }

 private:
  // Set by the first warning and not cleared, so repeated attempts on a road without lanes log
  // once.
  bool _noLanesLogged = false;
};

}  // namespace tarn
