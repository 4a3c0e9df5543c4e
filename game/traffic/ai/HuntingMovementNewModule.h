#pragma once

// The career bot's drive along the traffic lanes, one physics step at a time: a box
// probe ahead slows it for an obstacle and switches it to a free neighbouring lane;
// its speed eases towards the allowed one; steering and a sideways pull keep it on its
// lane. In hard mode it speeds up by a factor that grows with the lead the player has.

#include <glm/glm.hpp>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "game/remote/sections/BotRecords.h"
#include "game/traffic/ai/AICarBase.h"

namespace tarn {

class LinesData;

class HuntingMovementNewModule : public IFixedUpdateLogic {
 public:
  static constexpr float StartSpeed = 20.0f;      // m/s
  static constexpr float LastLineMemory = 2.0f;   // s the lane just left stays out of reach
  static constexpr float MaxSteerAngle = 25.0f;   // degrees
  static constexpr float MaxHeadingYaw = 5.0f;    // degrees
  static constexpr float HeadingPerMetre = 3.0f;  // degrees of yaw per metre off the lane
  static constexpr float HeadingRate = 5.0f;      // per second
  static constexpr float AngularDamping = 10.0f;  // per second
  static constexpr float MinHeadingSpeed = 0.1f;  // m/s

  HuntingMovementNewModule(AICarBase* car, engine::Transform* player, const MovementSettings& movement);

  engine::Ref<AICarBase> _car;
  MovementSettings _movment;  // MaxAllowedSpeed in m/s
  std::optional<HardBotSettings> _hardBotSettings;
  std::vector<engine::Ref<LinesData>> _lines;
  float _currentSpeed = StartSpeed;  // m/s
  engine::Ref<LinesData> _currentLine;
  engine::Ref<LinesData> _lastLine;
  float _laneChangeTimer = 0;
  float _resetLastLineTimer = 0;
  glm::vec3 halfBoxForObstacles{0.6f, 0.5f, 0.5f};
  glm::vec3 halfBoxForLine{0.8f, 0.7f, 1.8f};
  int _detectorLayers = 0;
  engine::Ref<engine::Transform> _player;
  float _distanceToObstacle = std::numeric_limits<float>::max();
  float _smoothCatchUpFactor = 1;
  float _targetCatchUpFactor = 1;
  float _currentAcceleration = 1;
  float _currentMaxAllowedSpeed = 1;
  float _lerpSpeed = 1;
  bool _hasObstacle = false;
  bool _isHardMode = false;

  void SetHardMode(const HardBotSettings& settings);
  void OnFixedUpdate() override;

  // Over the lanes in order, the one whose origin is nearest (a tie keeps the first).
  static LinesData* NearestLine(const std::vector<engine::Ref<LinesData>>& lines, const glm::vec3& position);

 private:
  void ScanObstacles(float dt);
  void TrySwitchLane();
  bool IsLineFree(const LinesData& line) const;
  void UpdateCatchUp(float dt);
};

}  // namespace tarn
