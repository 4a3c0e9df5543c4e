#pragma once

// The hunting duel's bot: a car component that a movement logic drives every physics
// step. Before the duel it drives along with the traffic (TrafficBotMovementLogic).

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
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

}  // namespace tarn
