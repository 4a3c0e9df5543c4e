#pragma once

// The hunting duel's bot: a car component that a movement logic drives every physics
// step. Before the duel it drives along with the traffic (TrafficBotMovementLogic),
// during it it races (RaceBotMovementLogic).

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "game/modes/hunting/HuntingBotData.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn::engine {
class Collider;
class Rigidbody;

class WheelCollider;
namespace ui {
class Canvas;
class Image;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn {

class LinesData;

class IMovmentLogic {
 public:
  virtual ~IMovmentLogic() = default;
  virtual void Move(float deltaTime) = 0;
};

class HuntingBot : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody> rigid;
  engine::Ref<engine::Collider> botCollider;
  tarn::BotType BotType = tarn::BotType::None;
  Difficulty Cifficulty = Difficulty::Story;
  int DetectorLayers = 0;
  std::vector<engine::Ref<tarn::LinesData>> LinesData;
  std::vector<engine::Ref<engine::WheelCollider>> wheelColliders;
  std::vector<engine::Ref<engine::Transform>> wheelModels;  // index-matched
  std::unique_ptr<IMovmentLogic> movmentLogic;
  engine::Ref<engine::GameObject> arrows;
  engine::Ref<engine::ui::Canvas> canvas;
  engine::Ref<engine::ui::Image> botIcon;

  float ForwardPosition() const;

  // Takes the opponent's type, the duel's difficulty and the lanes, and shows the arrows.
  void Initialize(const HuntingBotData& data, Difficulty difficulty,
                  std::vector<engine::Ref<tarn::LinesData>> lanes);

  // Shows the arrows and enables the canvas exactly when they are hidden.
  void ActiveArrows(bool enable);
  // Replaces the logic when it is another one.
  void SetMovementLogic(std::unique_ptr<IMovmentLogic> logic);
  void ChangeBotIcon(engine::SpritePtr sprite);
  // Only the steer angle of the first two wheels: speed is the body's.
  void ApplyVisuals(float speed, float steerAngle);
  void UpdateWheels();

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
};

// Drives the duel bot along with the traffic before the duel: lane following at the
// settings' speed, slowed for what is ahead.
class TrafficBotMovementLogic : public IMovmentLogic {
 public:
  static constexpr float StartSpeed = 15.0f;     // m/s
  static constexpr float MaxSteerAngle = 20.0f;  // degrees
  static constexpr float SteerPerMetre = 15.0f;  // degrees per metre off the lane

  TrafficBotMovementLogic(HuntingBot* bot, const MovementSettings& settings);

  engine::Ref<HuntingBot> _bot;
  MovementSettings _movment;  // MaxAllowedSpeed in m/s, as the duel authors it
  std::vector<engine::Ref<tarn::LinesData>> _linesData;
  float _currentSpeed = StartSpeed;
  engine::Ref<tarn::LinesData> _currentLine;
  float _laneChangeSpeed = 3.0f;  // m/s per metre off the lane

  void Move(float deltaTime) override;
};

// Races the duel bot: the difficulty's speeds, a switch to a free neighbouring lane
// (left first) when something is ahead, and a heading that leans towards its lane.
class RaceBotMovementLogic : public IMovmentLogic {
 public:
  static constexpr float DuelStartSpeed = 20.0f;  // m/s when the duel starts
  static constexpr float LastLineMemory = 2.0f;   // s the lane just left stays out of reach
  static constexpr float MaxSteerAngle = 25.0f;   // degrees
  static constexpr float MaxHeadingYaw = 5.0f;    // degrees
  static constexpr float HeadingPerMetre = 3.0f;  // degrees of yaw per metre off the lane

  RaceBotMovementLogic(HuntingBot* bot, const HuntingBotData& data, Difficulty difficulty, float startSpeed);

  engine::Ref<HuntingBot> _bot;
  MovementSettings _movment;  // m/s
  std::vector<engine::Ref<tarn::LinesData>> _lines;
  float _currentSpeed = 0;
  engine::Ref<tarn::LinesData> _currentLine;
  engine::Ref<tarn::LinesData> _lastLine;
  float _laneChangeTimer = 0;
  float _resetLastLineTimer = 0;  // s
  glm::vec3 halfBoxForObstacles{0.5f, 0.5f, 0.5f};
  glm::vec3 halfBoxForLine{0.8f, 0.7f, 1.8f};

  void Move(float deltaTime) override;

 private:
  void TryChangeLane();
  bool IsLineFree(const tarn::LinesData& line) const;
};

}  // namespace tarn
