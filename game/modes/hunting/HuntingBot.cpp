#include "game/modes/hunting/HuntingBot.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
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
  if (movement.MaxRayDistance > 0.0f &&
      engine::Physics::BoxCast(origin, kProbeHalfExtents, t->forward(), hit, t->rotation(),
                               movement.MaxRayDistance, bot.DetectorLayers))
    return movement.MaxAllowedSpeed * hit.distance / movement.MaxRayDistance;
  return movement.MaxAllowedSpeed;
}

float SpeedStep(float current, float target, const MovementSettings& movement, float dt) {
  const float rate = target > current ? movement.Acceleration : movement.Deceleration;
  return engine::Clamp(engine::MoveTowards(current, target, rate * dt), 0.0f, movement.MaxAllowedSpeed);
}

}  // namespace

float HuntingBot::ForwardPosition() const { return transform()->position().z; }

void HuntingBot::ActiveArrows(bool enable) {
  if (engine::GameObject* shown = arrows.Get()) shown->SetActive(enable);
  if (engine::ui::Canvas* c = canvas.Get()) c->SetEnabled(!enable);
}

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
  DetectorLayers = engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle"});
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
  _currentLine = HuntingMovementNewModule::NearestLine(_linesData, bot->transform()->position());
}

void TrafficBotMovementLogic::Move(float deltaTime) {
  HuntingBot* bot = _bot.Get();
  engine::Rigidbody* body = bot != nullptr ? bot->rigid.Get() : nullptr;
  if (body == nullptr) return;
  _currentSpeed = SpeedStep(_currentSpeed, TargetSpeed(*bot, _movment), _movment, deltaTime);
  const LinesData* line = _currentLine.Get();
  if (line == nullptr) return;

  const engine::Transform* t = bot->transform();
  const float offset = line->Origin().x - t->position().x;
  bot->ApplyVisuals(_currentSpeed, engine::Clamp(SteerPerMetre * offset, -MaxSteerAngle, MaxSteerAngle));
  glm::vec3 desired = t->forward() * _currentSpeed + t->right() * (offset * _laneChangeSpeed);
  desired.y = body->velocity().y;
  body->SetVelocity(engine::Slerp(body->velocity(), desired, 5.0f * deltaTime));
  body->SetAngularVelocity(engine::Lerp(body->angularVelocity(), glm::vec3(0.0f), 10.0f * deltaTime));
  if (_currentSpeed > 0.1f) {
    glm::vec3 flat = t->forward();
    flat.y = 0.0f;
    if (engine::SqrMagnitude(flat) > 1e-10f) {
      const glm::quat upright = engine::LookRotation(engine::Normalize(flat));
      body->MoveRotation(engine::Lerp(body->rotation(), upright, 5.0f * deltaTime));
    }
  }
}

}  // namespace tarn
