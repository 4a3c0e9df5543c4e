/*
 * Carries a car's state from its owner to its replicas on two clocks. When the view serialises,
 * Write sends a record or Read turns a received one into targets; FixedUpdate then moves the
 * replica's body towards those targets and hands the stored inputs to the car. The fields between
 * Read and FixedUpdate are the shared state, seeded on enable so that a replica holds its pose
 * until its first record. Awake looks up the floating origin, whose chunk number goes into writing
 * and reading records.
 */
#include "game/network/PhotonPlayerSync.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/boot/Loading.h"
#include "game/network/CarStateRecord.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/View.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn {

namespace mp = platform::mp;

namespace {
constexpr const char* kName = "PhotonPlayerSync";
}  // namespace

void PhotonPlayerSync::Awake() {
  // The handler captures this, so the subscription must end before the component does; OnDestroy
  // resets it.
  _resetRoad = Tarn_FixFloatingOrigin::OnResetRoad().Subscribe(
      [this](const glm::vec3& offset) { OnResetRoad(offset); });
  // With no linker the reference stays empty: LocalChunk then gives 0 and Read takes positions as
  // they were sent.
  if (const Linker* linker = Linker::Instance()) _fixFloatingOrigin = linker->Tarn_FixFloatingOrigin;
  _view = GetComponent<mp::NetworkView>();
  // A networked car's views are bound before it wakes; records may follow its
  // creation before it starts, and only a declared layout reads them.
  if (mp::NetworkView* view = View(); view != nullptr && view->view() != nullptr)
    view->view()->SetRecordLayout(CarStateRecord::Layout());
}

void PhotonPlayerSync::OnEnable() { GetInitialValues(); }

void PhotonPlayerSync::Start() {
  if (mp::NetworkView* view = View()) {
    view->AddObservedComponent(engine::Ref<engine::Component>(this));
    if (mp::View* bound = view->view()) {
      // A lost record is not sent again, which suits state that the next record replaces whole.
      bound->synchronization = mp::ViewSynchronization::UnreliableOnChange;
      bound->SetRecordLayout(CarStateRecord::Layout());
    }
  }
  _isMainMenu = Loading::IsMainMenu();
}

void PhotonPlayerSync::OnDestroy() { _resetRoad.Reset(); }

void PhotonPlayerSync::ChangePerSecondTimes(int value) {
  // Zero and negative rates are ignored and the earlier rate stays, as Write divides by it.
  if (value > 0) SynchronizePerSecondTimes = static_cast<float>(value);
}

void PhotonPlayerSync::GetInitialValues() {
  correctPlayerPos = transform()->position();
  correctPlayerRot = transform()->rotation();
  Kestro_CarController* car = carController.Get();
  if (car == nullptr) return;
  gasInput = car->throttleInput_V;
  brakeInput = car->brakeInput_V;
  steerInput = car->steerInput_V;
  handbrakeInput = car->handbrakeInput_V;
  boostInput = car->nosInput_V;
  clutchInput = car->clutchInput_V;
  gear = car->currentGear;
  direction = car->direction;
  if (const Kestro_Differential* differential = car->Differential()) {
    differentialOutputLeft = differential->outputLeft;
    differentialOutputRight = differential->outputRight;
  }
}

void PhotonPlayerSync::Update() { _elapsedTime += engine::Time::deltaTime(); }

void PhotonPlayerSync::OnPhotonSerializeView(mp::ViewStream& stream, const mp::MessageInfo& info) {
  if (stream.IsWriting()) {
    Write(stream);
  } else {
    Read(stream, info);
  }
}

void PhotonPlayerSync::Write(mp::ViewStream& stream) {
  Kestro_CarController* car = carController.Get();
  // The negated comparison also turns away a NaN rate, which a plain test for <= 0 would let
  // through.
  if (car == nullptr || !(SynchronizePerSecondTimes > 0.0f)) return;
  const float period = 1.0f / SynchronizePerSecondTimes;
  if (_elapsedTime < period) return;
  // Subtracting the period instead of clearing the timer keeps the average rate. At 20 writes a
  // second the period is 0.05 s, so a call at 0.06 s writes and leaves 0.01 s towards the next.
  _elapsedTime -= period;
  const engine::Rigidbody* body = m_Body.Get();
  const glm::vec3 position = body != nullptr ? body->position() : transform()->position();
  const glm::quat rotation = body != nullptr ? body->rotation() : transform()->rotation();
  const glm::vec3 velocity = body != nullptr ? body->velocity() : glm::vec3(0.0f);
  CarStateRecord::Of(*car, LocalChunk(), position, rotation, velocity).Write(stream);
}

void PhotonPlayerSync::Read(mp::ViewStream& stream, const mp::MessageInfo& info) {
  Kestro_CarController* car = carController.Get();
  if (car == nullptr) return;
  std::string why;
  const std::optional<CarStateRecord> record =
      CarStateRecord::Read(stream, LocalChunk(), car->maxEngineRPM, why);
  // Nothing has been changed yet at this point, so a rejected record leaves the previous targets
  // and inputs in force.
  if (!record) return car_state::LogDropped(_dropLog, kName, info, why, this);

  // The absolute value keeps the age from going negative when the local estimate of server time is
  // behind the sender's stamp.
  lag = static_cast<float>(std::abs(mp::Network::Time() - info.sentServerTime));
  const int previousChunk = ChunkId;
  ChunkId = record->chunk;
  correctPlayerPos = _fixFloatingOrigin
                         ? Tarn_FixFloatingOrigin::DeserializePosition(record->chunk, record->position)
                         : record->position;
  correctPlayerRot = record->rotation;
  if (engine::Rigidbody* body = m_Body.Get()) body->SetVelocity(record->velocity);
  _recordVelocity = record->velocity;
  _extrapolated = 0.0f;
  // Within one chunk the target is moved ahead by the record's age: at 20 m/s and a lag of 0.08 s
  // that is 1.6 m, if the cap allows it. A new chunk means a jump in position, so the snap phase
  // starts over with the target exactly as received.
  if (record->chunk == previousChunk) {
    _extrapolated = std::min(lag, car_state::kMaxExtrapolation);
    correctPlayerPos += record->velocity * _extrapolated;
  } else {
    justTeleported = true;
    teleportTimer = 0.0f;
  }
  car_state::TakeInputs(*this, *record);
}

void PhotonPlayerSync::FixedUpdate() {
  if (!mp::Network::IsConnectedAndReady() || _isMainMenu) return;
  Kestro_CarController* car = carController.Get();
  if (car == nullptr) return;
  const mp::NetworkView* view = View();
  // Without a view nothing arrives to follow: the car is this device's own.
  isMine = view == nullptr || view->IsMine();
  const mp::View* bound = view != nullptr ? view->view() : nullptr;
  // A view whose ownership can change hands leaves the car's override switches untouched here.
  if (bound == nullptr || bound->ownershipTransfer == mp::OwnershipOption::Fixed) {
    // Set when it changes (the authored switches are an owner's), so that what drives
    // the owner's car itself (a replay, an AI driver) keeps its own.
    if (_overridesReplica != !isMine) {
      car_state::SetReplicaOverrides(*car, !isMine);
      _overridesReplica = !isMine;
    }
  }
  if (isMine) return;

  engine::Rigidbody* body = m_Body.Get();
  const float step = engine::Time::fixedDeltaTime();
  if (justTeleported) {
    teleportTimer += step;
    // The timer is tested after the step is added, and the step that ends the phase still snaps.
    // With 0.02 s steps and the default 0.05 s it reaches 0.02, 0.04 and 0.06, so three steps
    // snap.
    if (teleportTimer > teleportBufferTime) {
      justTeleported = false;
      teleportTimer = 0.0f;
    }
    if (body != nullptr) {
      body->SetPosition(correctPlayerPos);
      body->SetRotation(correctPlayerRot);
      // Zero velocity stops the physics step from carrying the body off the target it was just put
      // on.
      body->SetVelocity(glm::vec3(0.0f));
    } else {
      transform()->SetPositionAndRotation(correctPlayerPos, correctPlayerRot);
    }
    lag = 0.0f;
    return;
  }

  // Past the snap phase the record ages until the next arrives (some are lost): a
  // target left where it arrived falls behind the owner's car by speed times age.
  car_state::CarryForward(correctPlayerPos, _extrapolated, _recordVelocity, step);
  const glm::vec3 position = body != nullptr ? body->position() : transform()->position();
  const glm::quat rotation = body != nullptr ? body->rotation() : transform()->rotation();
  glm::vec3 nextPosition = correctPlayerPos;
  glm::quat nextRotation = correctPlayerRot;
  if (engine::Distance(position, correctPlayerPos) < SnapDistance) {
    // The share is clamped so that a long step cannot overshoot the target. With a 0.02 s step it
    // is 5 * 0.02 = 0.1, so a replica 2 m away moves 0.2 m. At SnapDistance or beyond, the target
    // pose set above is used whole.
    nextPosition = engine::Lerp(position, correctPlayerPos, engine::Clamp01(FollowRate * step));
    nextRotation = engine::Lerp(rotation, correctPlayerRot, FollowRate * step);
  }
  if (body != nullptr) {
    body->SetPosition(nextPosition);
    body->SetRotation(nextRotation);
  } else {
    transform()->SetPositionAndRotation(nextPosition, nextRotation);
  }

  // These values are matched by position and many are plain floats, so two swapped entries would
  // still compile. Snap steps return earlier and feed nothing.
  car_state::Feed(*car, {gasInput, brakeInput, steerInput, handbrakeInput, boostInput, clutchInput, engineRPM,
                         gear, direction, differentialOutputLeft, differentialOutputRight, carParams});
}

// This client's own shift. The replica's body moves with the world, so its target
// does too: left behind, it would be a chunk away and the replica would jump there
// until the next record arrived.
void PhotonPlayerSync::OnResetRoad(const glm::vec3& offset) {
  if (!isMine) {
    correctPlayerPos += offset;
    return;
  }
  justTeleported = true;
  // One second covers the period of any rate ChangePerSecondTimes accepts, the longest being 1 s
  // at a rate of 1, so the next Write sends the shifted position without waiting.
  _elapsedTime = 1.0f;
  if (const Tarn_FixFloatingOrigin* origin = _fixFloatingOrigin.Get()) ChunkId = origin->ChunkId;
}

mp::NetworkView* PhotonPlayerSync::View() {
  // Looks the view up again while the reference is empty, so callers must still handle null.
  if (!_view) _view = GetComponent<mp::NetworkView>();
  return _view.Get();
}

int PhotonPlayerSync::LocalChunk() const {
  const Tarn_FixFloatingOrigin* origin = _fixFloatingOrigin.Get();
  return origin != nullptr ? origin->ChunkId : 0;
}

}  // namespace tarn
