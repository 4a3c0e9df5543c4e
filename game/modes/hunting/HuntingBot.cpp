/*
 * Moves the duel's bot car by setting its rigidbody's velocity and rotation, while the wheel
 * colliders only receive a steer angle for show. FixedUpdate hands each physics step to the
 * current movement logic, and Update copies the wheel poses to the models. Both logics take the
 * bot's lanes in their constructors, so Initialize has to run before either is made. Each step
 * they adjust a speed to what a forward box probe finds, measure the sideways offset to their lane
 * and blend the body towards the resulting velocity.
 */
#include "game/modes/hunting/HuntingBot.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/modes/hunting/BotWings.h"
#include "game/scene/road/LinesData.h"
#include "game/traffic/ai/HuntingMovementNewModule.h"

namespace tarn {

namespace {

const glm::vec3 kProbeHalfExtents{0.6f, 0.5f, 0.5f};

// The speed a free road allows, lowered in proportion to how near the probe hit.
float TargetSpeed(const HuntingBot& bot, const MovementSettings& movement) {
  const engine::Transform* t = bot.transform();
  const glm::vec3 origin = t->position() + 0.8f * t->up() + 0.5f * t->forward();
  engine::RaycastHit hit;
  // The range check also guards the division below. With a top speed of 20 and a ray of 30 m, a
  // hit at 15 m gives 10 m/s, and a hit at 0 m asks for a stop.
  if (movement.MaxRayDistance > 0.0f &&
      engine::Physics::BoxCast(origin, kProbeHalfExtents, t->forward(), hit, t->rotation(),
                               movement.MaxRayDistance, bot.DetectorLayers))
    return movement.MaxAllowedSpeed * hit.distance / movement.MaxRayDistance;
  return movement.MaxAllowedSpeed;
}

// Moves at most rate * dt per step: from 10 towards 20 at 5 m/s² and 0.02 s gives 10.1. The final
// clamp cuts a speed above the maximum at once, without braking down to it.
float SpeedStep(float current, float target, const MovementSettings& movement, float dt) {
  const float rate = target > current ? movement.Acceleration : movement.Deceleration;
  return engine::Clamp(engine::MoveTowards(current, target, rate * dt), 0.0f, movement.MaxAllowedSpeed);
}

}  // namespace

float HuntingBot::ForwardPosition() const { return transform()->position().z; }

void HuntingBot::Initialize(const HuntingBotData& data, Difficulty difficulty,
                            std::vector<engine::Ref<tarn::LinesData>> lanes) {
  BotType = data.BotType;
  Cifficulty = difficulty;
  LinesData = std::move(lanes);
  ActiveArrows(true);
}

// The canvas and the arrows are exclusive, so the race logic's ActiveArrows(false) also brings up
// the canvas.
void HuntingBot::ActiveArrows(bool enable) {
  if (engine::GameObject* shown = arrows.Get()) shown->SetActive(enable);
  if (engine::ui::Canvas* c = canvas.Get()) c->SetEnabled(!enable);
}

// The old logic is destroyed here, so this must not be called from inside that logic's own Move.
void HuntingBot::SetMovementLogic(std::unique_ptr<IMovmentLogic> logic) {
  if (logic.get() == movmentLogic.get()) return;
  movmentLogic = std::move(logic);
}

void HuntingBot::ChangeBotIcon(engine::SpritePtr sprite) {
  if (engine::ui::Image* icon = botIcon.Get()) icon->SetSprite(std::move(sprite));
}

void HuntingBot::ApplyVisuals(float /*speed*/, float steerAngle) {
  for (std::size_t i = 0; i < wheelColliders.size() && i < 2; ++i)
    if (engine::WheelCollider* wheel = wheelColliders[i].Get()) wheel->steerAngle = steerAngle;
}

void HuntingBot::UpdateWheels() {
  // Stops at the shorter list, and a pair with either half missing is skipped without shifting the
  // others.
  for (std::size_t i = 0; i < wheelColliders.size() && i < wheelModels.size(); ++i) {
    engine::WheelCollider* wheel = wheelColliders[i].Get();
    engine::Transform* model = wheelModels[i].Get();
    if (wheel == nullptr || model == nullptr) continue;
    glm::vec3 position;
    glm::quat rotation;
    wheel->GetWorldPose(position, rotation);
    model->SetPositionAndRotation(position, rotation);
  }
}

void HuntingBot::Start() {
  // The mask is 0 until this runs, and both the speed probe and the lane checks of the movement
  // logics depend on it.
  DetectorLayers = engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle"});
  // Lowering the centre of mass by half a metre makes the car harder to tip over.
  if (engine::Rigidbody* body = rigid.Get()) body->SetCenterOfMass({0.0f, -0.5f, 0.0f});
}

void HuntingBot::Update() { UpdateWheels(); }

void HuntingBot::FixedUpdate() {
  if (rigid && movmentLogic) movmentLogic->Move(engine::Time::fixedDeltaTime());
}

TrafficBotMovementLogic::TrafficBotMovementLogic(HuntingBot* bot, const MovementSettings& settings)
    : _bot(bot), _movment(settings) {
  if (bot == nullptr) return;
  _linesData = bot->LinesData;
  // The nearest lane is chosen once; this logic never changes it afterwards.
  _currentLine = HuntingMovementNewModule::NearestLine(_linesData, bot->transform()->position());
}

void TrafficBotMovementLogic::Move(float deltaTime) {
  HuntingBot* bot = _bot.Get();
  engine::Rigidbody* body = bot != nullptr ? bot->rigid.Get() : nullptr;
  if (body == nullptr) return;
  // The speed is updated before the lane check, so it keeps adapting even when there is no lane to
  // follow.
  _currentSpeed = SpeedStep(_currentSpeed, TargetSpeed(*bot, _movment), _movment, deltaTime);
  const LinesData* line = _currentLine.Get();
  if (line == nullptr) return;

  const engine::Transform* t = bot->transform();
  // Positive when the lane lies at a greater x than the car. One metre off steers 15 degrees; two
  // metres would give 30 and are held at 20.
  const float offset = line->Origin().x - t->position().x;
  bot->ApplyVisuals(_currentSpeed, engine::Clamp(SteerPerMetre * offset, -MaxSteerAngle, MaxSteerAngle));
  glm::vec3 desired = t->forward() * _currentSpeed + t->right() * (offset * _laneChangeSpeed);
  // Gravity and bumps keep their say: the vertical speed comes from the body, not from the drive.
  desired.y = body->velocity().y;
  body->SetVelocity(engine::Slerp(body->velocity(), desired, 5.0f * deltaTime));
  body->SetAngularVelocity(engine::Lerp(body->angularVelocity(), glm::vec3(0.0f), 10.0f * deltaTime));
  if (_currentSpeed > 0.1f) {
    glm::vec3 flat = t->forward();
    flat.y = 0.0f;
    // A car pointing straight up or down has no flat heading, and normalising a zero vector would
    // give an invalid rotation. Otherwise the car keeps its heading and only pitch and roll are
    // levelled out.
    if (engine::SqrMagnitude(flat) > 1e-10f) {
      const glm::quat upright = engine::LookRotation(engine::Normalize(flat));
      body->MoveRotation(engine::Lerp(body->rotation(), upright, 5.0f * deltaTime));
    }
  }
}

RaceBotMovementLogic::RaceBotMovementLogic(HuntingBot* bot, const HuntingBotData& data, Difficulty difficulty,
                                           float startSpeed)
    : _bot(bot), _movment(data.ReceMovementSettings), _currentSpeed(startSpeed) {
  const auto index = static_cast<std::size_t>(difficulty);
  // Only the three speed values come from the difficulty; probe range, steering and lane change
  // values stay those of the race settings. A negative difficulty becomes a huge index and ends in
  // the fallback too.
  if (index < data.complexitySettings.size()) {
    const ComplexitySettings& level = data.complexitySettings[index];
    _movment.MaxAllowedSpeed = level.MaxAllowedSpeed;
    _movment.Acceleration = level.Acceleration;
    _movment.Deceleration = level.Deceleration;
  } else {
    // The race settings as authored still make a drivable duel.
    engine::Debug::LogError("[HuntingBot] no complexity settings for difficulty " +
                            std::to_string(static_cast<int>(difficulty)));
  }
  if (bot == nullptr) return;
  _lines = bot->LinesData;
  bot->ActiveArrows(false);
  // This also marks the wings as asked for, which keeps BotWings::Start from closing them again.
  if (BotWings* wings = bot->GetComponent<BotWings>()) wings->EnableWings(true);
  _currentLine = HuntingMovementNewModule::NearestLine(_lines, bot->transform()->position());
}

// Expects a live bot, which Move has checked. The box is centred 2 m ahead with a half length of
// 1.8 m, so for a car facing along z it covers from 0.2 to 3.8 m ahead of the bot's position in
// the other lane.
bool RaceBotMovementLogic::IsLineFree(const tarn::LinesData& line) const {
  const HuntingBot* bot = _bot.Get();
  const engine::Transform* t = bot->transform();
  const glm::vec3 at{line.Origin().x, t->position().y + 1.0f, t->position().z + 2.0f};
  return engine::Physics::OverlapBox(at, halfBoxForLine, t->rotation(), bot->DetectorLayers).empty();
}

void RaceBotMovementLogic::TryChangeLane() {
  LinesData* current = _currentLine.Get();
  if (current == nullptr) return;
  LinesData* found = nullptr;
  for (LinesData* side : {current->leftLine.Get(), current->rightLine.Get()}) {
    // Skipping the lane just left keeps the bot from swinging back and forth between two lanes.
    // When neither side qualifies, the current lane stays.
    if (side != nullptr && side != _lastLine.Get() && IsLineFree(*side)) {
      found = side;
      break;
    }
  }
  if (found == nullptr) return;
  _lastLine = current;
  _currentLine = found;
}

void RaceBotMovementLogic::Move(float deltaTime) {
  HuntingBot* bot = _bot.Get();
  engine::Rigidbody* body = bot != nullptr ? bot->rigid.Get() : nullptr;
  if (body == nullptr) return;
  const engine::Transform* t = bot->transform();

  _laneChangeTimer -= deltaTime;
  _resetLastLineTimer -= deltaTime;
  engine::RaycastHit hit;
  const bool obstacle =
      _movment.MaxRayDistance > 0.0f &&
      engine::Physics::BoxCast(t->position() + glm::vec3(0.0f, 1.0f, 0.0f), halfBoxForObstacles, t->forward(),
                               hit, t->rotation(), _movment.MaxRayDistance, bot->DetectorLayers);
  // Forgetting comes before the lane change below, so a lane released in this step can already be
  // chosen again.
  if (_resetLastLineTimer <= 0.0f) {
    _lastLine.Reset();
    _resetLastLineTimer = LastLineMemory;
  }
  if (obstacle && _laneChangeTimer <= 0.0f) {
    TryChangeLane();
    // The cooldown starts even when no lane was free, which spaces out the retries. The timer
    // begins at 0, so the first obstacle gets an immediate attempt.
    _laneChangeTimer = _movment.LaneChangeCooldown;
  }

  // Read after the possible change, so the car steers for its new lane in the same step.
  const LinesData* line = _currentLine.Get();
  if (line == nullptr) return;
  _currentSpeed = SpeedStep(_currentSpeed, TargetSpeed(*bot, _movment), _movment, deltaTime);

  const float offset = line->Origin().x - t->position().x;
  bot->ApplyVisuals(_currentSpeed,
                    engine::Clamp(_movment.SteeringIntensity * offset, -MaxSteerAngle, MaxSteerAngle));
  glm::vec3 desired = t->forward() * _currentSpeed + t->right() * (offset * _movment.LaneChangeSpeed);
  const glm::vec3 velocity = body->velocity();
  desired.y = velocity.y;
  // The clamp keeps a long step from overshooting: a coefficient of 3 at 0.02 s blends 6 percent,
  // and at 0.5 s it stops at the full target.
  body->SetVelocity(engine::Lerp(velocity, desired, engine::Clamp01(_movment.VelocityLerpCoef * deltaTime)));
  body->SetAngularVelocity(
      engine::Lerp(body->angularVelocity(), glm::vec3(0.0f), engine::Clamp01(10.0f * deltaTime)));
  if (_currentSpeed > 0.1f) {
    // The yaw is absolute, measured from the world's z axis along which the lanes run, not from
    // the car's present heading. One metre off gives 3 degrees; two metres would give 6 and are
    // held at 5. Zero pitch and roll level the car as well.
    const float yaw = engine::Clamp(HeadingPerMetre * offset, -MaxHeadingYaw, MaxHeadingYaw);
    body->MoveRotation(engine::Lerp(body->rotation(), engine::Euler(0.0f, yaw, 0.0f), 5.0f * deltaTime));
  }
}

}  // namespace tarn
