/*
 * Follows one car through a run: it measures speed, distance, near misses and damage, and turns
 * them into score and money. Awake finds the gameplay controller and the scoring limits and
 * OnEnable the network view, and the later steps depend on them. Update adds up distance and time,
 * FixedUpdate detects near misses, LateUpdate puts a stray car back on the road, and
 * OnCollisionEnter collects damage until the car is wrecked. Counting waits for the run to start
 * and stops at a crash, so the totals then stand still for the money calculation.
 */
#include "game/scene/run/Tarn_PlayerHandler.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/road/RoadPath.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_TarnrunnerProperties.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_AeroDynamics.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

struct PlayerHandlerEvents {
  Tarn_PlayerHandler::NearMissEvent onNearMiss;
};

// Stands in for a missing properties asset, so scoring still has its limits.
struct FallbackProperties {
  std::shared_ptr<const Tarn_TarnrunnerProperties> defaults = std::make_shared<Tarn_TarnrunnerProperties>();
};

// The name a near-missed car is known by: its body's object, else the collider's.
std::string HitName(const engine::RaycastHit& hit) {
  if (const engine::Rigidbody* body = hit.rigidbody()) return body->gameObject()->name();
  return hit.collider()->gameObject()->name();
}

}  // namespace

Tarn_PlayerHandler::NearMissEvent& Tarn_PlayerHandler::OnNearMiss() {
  // One event serves all cars, which is why the car passes itself along when raising it.
  return engine::Statics<PlayerHandlerEvents>().onNearMiss;
}

Kestro_CarController* Tarn_PlayerHandler::CarController() {
  // The component is looked up once and then remembered; if the reference is empty, the search is
  // repeated.
  if (Kestro_CarController* cached = carController.Get()) return cached;
  Kestro_CarController* found = GetComponent<Kestro_CarController>();
  carController = found;
  return found;
}

const Tarn_TarnrunnerProperties& Tarn_PlayerHandler::Properties() const {
  if (_tarnrunnerProperties) return *_tarnrunnerProperties;
  return *engine::Statics<FallbackProperties>().defaults;
}

int Tarn_PlayerHandler::MinimumSpeedToScore() const { return Properties()._minimumSpeedForGainScore; }
int Tarn_PlayerHandler::MinimumSpeedToHighSpeed() const { return Properties()._minimumSpeedForHighSpeed; }
int Tarn_PlayerHandler::TotalDistanceMoneyMP() const { return Properties()._totalDistanceMoneyMP; }
int Tarn_PlayerHandler::TotalNearMissMoneyMP() const { return Properties()._totalNearMissMoneyMP; }
int Tarn_PlayerHandler::TotalOverspeedMoneyMP() const { return Properties()._totalOverspeedMoneyMP; }
int Tarn_PlayerHandler::TotalOppositeDirectionMP() const { return Properties()._totalOppositeDirectionMP; }
int Tarn_PlayerHandler::TotalDistanceMoneyMPOnline() const {
  return Properties()._totalDistanceMoneyMPOnline;
}
int Tarn_PlayerHandler::TotalNearMissMoneyMPOnline() const {
  return Properties()._totalNearMissMoneyMPOnline;
}
int Tarn_PlayerHandler::TotalOverspeedMoneyMPOnline() const {
  return Properties()._totalOverspeedMoneyMPOnline;
}
int Tarn_PlayerHandler::TotalOppositeDirectionMPOnline() const {
  return Properties()._totalOppositeDirectionMPOnline;
}

bool Tarn_PlayerHandler::IsLocal() const {
  const platform::mp::NetworkView* view = photonView.Get();
  // A car without a network view counts as local, so it also works outside a network game.
  return view == nullptr || view->IsMine();
}

bool Tarn_PlayerHandler::RunStarted() const {
  const Tarn_GamePlayHandler* gameplay = _gameplayHandler.Get();
  return gameplay != nullptr && gameplay->IsGameStarted();
}

// ---- life cycle ----

void Tarn_PlayerHandler::Awake() {
  if (tarn::Linker* linker = tarn::Linker::Instance()) _gameplayHandler = linker->Tarn_GamePlayHandler;
  _tarnrunnerProperties = Tarn_TarnrunnerProperties::Instance();
  if (!_tarnrunnerProperties)
    engine::Debug::LogError(std::string("[Tarn_PlayerHandler] No ") +
                                std::string(Tarn_TarnrunnerProperties::ResourceName) +
                                " asset: scoring with the construction values, without traffic layer or horn",
                            this);
  // A template that leaves the body unset means the car's own.
  if (!rigid) rigid = GetComponent<engine::Rigidbody>();
}

void Tarn_PlayerHandler::OnEnable() {
  if (Kestro_CarController* controller = CarController();
      controller != nullptr && !controller->engineRunning())
    controller->StartEngine();
  // The view has to be set before IsLocal is asked: a null view reads as local, and another
  // player's car would get a horn and be moved to the ground here. The engine start above is meant
  // for remote cars too.
  photonView = GetComponent<platform::mp::NetworkView>();
  if (!IsLocal()) return;
  CreateHorn();
  SnapToGround();
  SetWheelForcePoints();
}

void Tarn_PlayerHandler::Start() {
  if (IsLocal()) engine::StartCoroutine(*this, DelayedDistanceStart());
  DamageFactor = AdditionalParamsService::DamageFactor();
}

engine::Task<> Tarn_PlayerHandler::DelayedDistanceStart() {
  co_await engine::WaitForSeconds(DistanceStartDelay);
  // Counting begins only after the delay, and the position is taken at the same moment, so the way
  // covered since the spawn is not added as one step.
  _startCheckDist = true;
  previousPosition = transform()->position();
}

void Tarn_PlayerHandler::CreateHorn() {
  // Enabled again, the car keeps the horn it has.
  if (hornSource) return;
  hornSource = Tarn_CreateAudioSource::NewAudioSource(gameObject(), "Horn", 10.0f, 100.0f, 1.0f,
                                                      Properties().hornClip, true, false, false);
}

// Sets the car down on the ground below its first wheel. If the ray finds nothing within
// GroundProbeLength, the car stays where it is.
void Tarn_PlayerHandler::SnapToGround() {
  const engine::WheelCollider* wheel = GetComponentInChildren<engine::WheelCollider>(true);
  if (wheel == nullptr) return;
  const glm::vec3 wheelPosition = wheel->transform()->position();
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(wheelPosition, engine::Vector3Down, hit, GroundProbeLength,
                                engine::Physics::DefaultRaycastLayers))
    return;
  engine::Transform* self = transform();
  glm::vec3 position = self->position();
  // The height is built up from the ground: wheel to car origin, wheel radius, half the suspension
  // travel. With ground at 0, the car at 1.0, the wheel at 0.6, a radius of 0.35 and a travel of
  // 0.2, the result is 0.4 + 0.35 + 0.1 = 0.85.
  position.y =
      hit.point.y + std::abs(position.y - wheelPosition.y) + wheel->radius + wheel->suspensionDistance * 0.5f;
  self->SetPosition(position);
}

void Tarn_PlayerHandler::SetWheelForcePoints() {
  for (engine::WheelCollider* wheel : GetComponentsInChildren<engine::WheelCollider>(true))
    wheel->forceAppPointDistance = WheelForcePointDistance;
}

// ---- every frame ----

void Tarn_PlayerHandler::Update() {
  if (!IsLocal() || crashed) return;
  Tarn_GamePlayHandler* gameplay = _gameplayHandler.Get();
  if (gameplay == nullptr || !gameplay->IsGameStarted()) return;
  const float dt = engine::Time::deltaTime();
  const Tarn_TarnrunnerProperties& properties = Properties();

  if (const Kestro_CarController* controller = CarController()) speed = controller->speed;
  const glm::vec3 position = transform()->position();
  if (gameplay->NeedLinePath)
    if (const RoadPath* path = roadPath.Get()) distanceOnPath = path->DistanceOfClosestPoint(position);

  if (_startCheckDist && gameplay->NeedTeleport && !teleport) {
    // The division turns metres into kilometres, so a step of 1 m adds 0.001.
    const float step = glm::distance(previousPosition, position) / 1000.0f;
    // A jump of 200 m or more in one frame (a world shift) was not driven.
    if (step < MaxCountedStep) distance += step;
    // Updated after a rejected jump too, so the next step is measured from the new place and is
    // counted normally.
    previousPosition = position;
  }

  // At a speed of 100 this gives 100 * 0.05 = 5 points per second, whatever the frame rate.
  if (speed >= static_cast<float>(properties._minimumSpeedForGainScore)) score += speed * dt * 0.05f;
  if (speed < static_cast<float>(properties._minimumSpeedForHighSpeed)) {
    // Only the current stretch is reset below the limit. The total is kept, because FillScore pays
    // for it.
    highSpeedCurrent = 0.0f;
  } else {
    highSpeedCurrent += dt;
    highSpeedTotal += dt;
  }
  opposideDirectionCurrent = 0.0f;
  comboTime += dt;
  // ProbeSide sets comboTime back to zero at each new near miss, so a combo lasts as long as the
  // misses follow each other within ComboTimeout.
  if (comboTime >= ComboTimeout) combo = 0;
}

void Tarn_PlayerHandler::LateUpdate() {
  if (IsLocal()) StatusCheck();
}

void Tarn_PlayerHandler::StatusCheck() {
  const engine::Rigidbody* body = rigid.Get();
  // A kinematic body is not driven by physics, and before the start there is nothing to correct,
  // so neither is put back.
  if ((body != nullptr && body->isKinematic()) || !RunStarted()) return;
  const glm::vec3 position = transform()->position();
  if (position.y < LowestHeight || position.y > HighestHeight) TeleportCar(true);
  if (_gameplayHandler->IgnoreSideBorders) return;
  // The position is read again because the height reset above may just have moved the car.
  if (std::abs(transform()->position().x) > SideBorder) TeleportCar(false);
}

void Tarn_PlayerHandler::TeleportCar(bool heightCheck) {
  // In Chase mode leaving the road sideways is allowed; the height reset still applies.
  if (!heightCheck && AdditionalParamsService::CurrentMode() == ModeType::Chase) return;
  engine::Transform* self = transform();
  // The default target is the middle of the road, ResetAhead further along z than the car is now.
  glm::vec3 target{0.0f, ResetHeight, self->position().z + ResetAhead};
  glm::quat rotation = engine::QuaternionIdentity();
  glm::vec3 velocity = ResetVelocity;
  // A road that bends has no +z to go on along: on along the path instead.
  const Tarn_GamePlayHandler* gameplay = _gameplayHandler.Get();
  const RoadPath* path = gameplay != nullptr && gameplay->NeedLinePath ? roadPath.Get() : nullptr;
  if (path != nullptr && path->Path() != nullptr) {
    const RoadPath::Pose pose = path->PutBack(self->position(), ResetAhead, ResetHeight);
    target = pose.position;
    rotation = pose.rotation;
    velocity = pose.forward * ResetVelocity.z;
  }
  engine::Rigidbody* body = rigid.Get();
  if (body == nullptr) {
    self->SetPositionAndRotation(target, rotation);
    return;
  }
  // The spin is cleared together with the move, or the car would go on tumbling at its new place.
  body->SetAngularVelocity(glm::vec3(0.0f));
  body->SetPosition(target);
  body->SetRotation(rotation);
  body->SetVelocity(velocity);
}

// ---- every physics step ----

void Tarn_PlayerHandler::FixedUpdate() {
  if (!IsLocal() || crashed || !RunStarted()) return;
  // A false from the left side, meaning a repeat of the last car there, skips the right side for
  // this step.
  if (ProbeSide(LeftSide)) ProbeSide(RightSide);
}

// A near miss is scored when the other car leaves the side ray, not when it enters. While the ray
// hits, the name is kept in current; the first step without a hit finds that name and scores it if
// the speed is above the limit. Each side has its own pair of names.
bool Tarn_PlayerHandler::ProbeSide(int side) {
  std::string& current = side == LeftSide ? currentTrafficCarNameLeft : currentTrafficCarNameRight;
  std::string& last = side == LeftSide ? hitedNameLeft : hitedNameRigth;
  const Tarn_TarnrunnerProperties& properties = Properties();

  Kestro_CarController* controller = CarController();
  const Kestro_AeroDynamics* aero = controller != nullptr ? controller->AeroDynamics() : nullptr;
  const engine::Transform* com = aero != nullptr ? aero->COM.Get() : nullptr;
  // The ray starts at the centre of mass where one is set, otherwise at the car's origin.
  const glm::vec3 origin = com != nullptr ? com->position() : transform()->position();
  const glm::vec3 direction = side == LeftSide ? -transform()->right() : transform()->right();

  engine::RaycastHit hit;
  if (engine::Physics::Raycast(origin, direction, hit, NearMissProbeLength, properties.trafficCarsLayer) &&
      !hit.collider()->isTrigger()) {
    current = HitName(hit);
    return true;
  }
  if (!current.empty() && speed > static_cast<float>(properties._minimumSpeedForGainScore)) {
    // The car last passed on this side again (or one of the same name): not a new near
    // miss, and the rest of this step's check is skipped. The name is dropped, or the
    // stale name would skip the other side in every later step.
    if (last.find(current) != std::string::npos) {
      current.clear();
      return false;
    }
    last = current;
    combo += 1;
    nearMisses += 1;
    comboTime = 0.0f;
    if (maxCombo <= combo) maxCombo = combo;
    // The factor grows with the combo within fixed limits. Combo 1 gives 0.67, raised to 1 and
    // worth 100 points; combo 3 gives 2 and 200 points; from combo 30 on it stays at 20 and 2000
    // points.
    const float factor = engine::Clamp(static_cast<float>(combo) / 1.5f, 1.0f, 20.0f);
    score += factor * 100.0f;
    OnNearMiss().Invoke(this, static_cast<int>(factor * 100.0f), side);
  }
  // The name is also dropped when the car was too slow, so that pass cannot score later once the
  // speed has risen.
  current.clear();
  return true;
}

// ---- collisions ----

void Tarn_PlayerHandler::OnCollisionEnter(const engine::Collision& collision) {
  if (!IsLocal() || !_gameplayHandler || !canCrash || crashed) return;
  const Tarn_TarnrunnerProperties& properties = Properties();
  // The limits are in thousands of impulse units: an impulse of length 8000 counts as an impact of
  // 8.
  const float impact = glm::length(collision.impulse) / 1000.0f;
  if (impact < static_cast<float>(properties._minimumCollisionForGameOver)) return;
  const engine::GameObject* other = collision.gameObject();
  // Only traffic cars damage the car: the asset's mask holds exactly the traffic layer.
  if (other == nullptr || (1 << other->layer()) != properties.trafficCarsLayer.value) return;
  combo = 0;
  // Damage adds up over the run: an impact of 8 with a factor of 0.5 adds 4. A hit that does not
  // wreck the car has still cost it the combo.
  damage += impact * DamageFactor;
  if (damage < WreckDamage) return;
  // Set before the calls below, so further contacts of the same crash return early and
  // PlayerCrashed is called once.
  crashed = true;
  Deactivate();
  if (Tarn_GamePlayHandler* gameplay = _gameplayHandler.Get()) gameplay->PlayerCrashed(this);
}

void Tarn_PlayerHandler::Deactivate() {
  Kestro_CarController* controller = CarController();
  if (controller == nullptr) return;
  controller->canControl = false;
  controller->KillEngine();
  if (Kestro_Lights* lights = controller->Lights()) lights->indicatorsAll = true;
  // The added drag lets the car, now without engine and control, slow down.
  if (engine::Rigidbody* body = rigid.Get()) body->SetDrag(1.0f);
}

// ---- money ----

void Tarn_PlayerHandler::FillScore(std::array<int, 4>& buffer) {
  const Tarn_TarnrunnerProperties& p = Properties();
  const Tarn_GamePlayHandler* gameplay = _gameplayHandler.Get();
  const bool online = gameplay != nullptr && gameplay->onlineMode;
  const int distanceRate = online ? p._totalDistanceMoneyMPOnline : p._totalDistanceMoneyMP;
  const int nearMissRate = online ? p._totalNearMissMoneyMPOnline : p._totalNearMissMoneyMP;
  const int overspeedRate = online ? p._totalOverspeedMoneyMPOnline : p._totalOverspeedMoneyMP;
  buffer[0] = static_cast<int>(std::floor(distance * static_cast<float>(distanceRate)));
  buffer[1] = nearMisses * nearMissRate;
  buffer[2] = static_cast<int>(std::floor(highSpeedTotal * static_cast<float>(overspeedRate)));
  buffer[3] = 0;
}

int Tarn_PlayerHandler::GetTotalMoney() {
  // The slots are worked out afresh from the running totals, so asking repeatedly does not add the
  // money up.
  FillScore(_scoreBuffer);
  return _scoreBuffer[0] + _scoreBuffer[1] + _scoreBuffer[2] + _scoreBuffer[3];
}

void Tarn_PlayerHandler::ApplyScore(std::array<int, 4>& scores) {
  std::array<int, 4> fresh{};
  FillScore(fresh);
  // The caller's array is replaced and not added to.
  scores = fresh;
}

int Tarn_PlayerHandler::GetProcentScore(float value) const {
  if (Profitability == 0) return 0;
  // Takes value percent of Profitability, rounded down: 30 percent of 150 is 45, and 25 percent of
  // 150 is 37.
  return static_cast<int>(std::floor(static_cast<float>(Profitability) * value / 100.0f));
}

}  // namespace tarn
