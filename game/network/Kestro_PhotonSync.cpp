/*
 * Sends the owner's car state over the network and replays it on the other clients' copies. The
 * network layer calls OnPhotonSerializeView, which writes a record on the owner and reads one on a
 * replica. Read only stores a target pose, inputs and the record's velocity in fields; FixedUpdate
 * then moves the transform towards that target and feeds the inputs to the car controller. Update
 * runs the clock that paces Write and hides or shows the car by its chunk distance. Awake must
 * find the parts and declare the record layout before the first record arrives.
 */
#include "game/network/Kestro_PhotonSync.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/core/boot/Loading.h"
#include "game/network/CarStateRecord.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/View.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn {

namespace mp = platform::mp;

namespace {
constexpr const char* kName = "Kestro_PhotonSync";
}  // namespace

void Kestro_PhotonSync::Awake() {
  for (engine::Renderer* renderer : gameObject()->GetComponentsInChildren<engine::Renderer>(true))
    _renderers.emplace_back(renderer);
  for (engine::Collider* collider : gameObject()->GetComponentsInChildren<engine::Collider>(true))
    _colliders.emplace_back(collider);
  // Without a Linker the reference stays empty: positions are then used as received, LocalChunk
  // gives 0 and Update never hides the car.
  if (const Linker* linker = Linker::Instance()) _fixFloatingOrigin = linker->Tarn_FixFloatingOrigin;
  _view = GetComponent<mp::NetworkView>();
  // A networked car's views are bound before it wakes; records may follow its
  // creation before it starts, and only a declared layout reads them.
  if (mp::NetworkView* view = View(); view != nullptr && view->view() != nullptr)
    view->view()->SetRecordLayout(CarStateRecord::Layout());
}

void Kestro_PhotonSync::OnEnable() { GetInitialValues(); }

void Kestro_PhotonSync::Start() {
  if (mp::NetworkView* view = View()) {
    view->AddObservedComponent(engine::Ref<engine::Component>(this));
    if (mp::View* bound = view->view()) {
      bound->synchronization = mp::ViewSynchronization::UnreliableOnChange;
      // Declared again for a view that was not yet bound when the car woke.
      bound->SetRecordLayout(CarStateRecord::Layout());
    }
  }
  _isMainMenu = Loading::IsMainMenu();
}

void Kestro_PhotonSync::ChangePerSecondTimes(int value) {
  // Zero and negative rates are ignored, so the period in Write stays finite and positive.
  if (value > 0) SynchronizePerSecondTimes = static_cast<float>(value);
}

void Kestro_PhotonSync::SetRenderVisible(bool visible) {
  for (const engine::Ref<engine::Renderer>& renderer : _renderers) {
    if (engine::Renderer* r = renderer.Get()) r->SetEnabled(visible);
  }
  for (const engine::Ref<engine::Collider>& collider : _colliders) {
    if (engine::Collider* c = collider.Get()) c->SetEnabled(visible);
  }
  // With its colliders off nothing would hold the body up, so it is kinematic for as long as the
  // car is hidden.
  if (engine::Rigidbody* body = m_Body.Get()) body->SetIsKinematic(!visible);
}

void Kestro_PhotonSync::GetInitialValues() {
  // The target starts at the car's own pose. Left at its zero default, it would pull a replica
  // towards the world origin until the first record came.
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

void Kestro_PhotonSync::Update() {
  // Counted before the early return, because Write needs this clock even where there is no
  // floating origin.
  _elapsedTime += engine::Time::deltaTime();
  const Tarn_FixFloatingOrigin* origin = _fixFloatingOrigin.Get();
  if (origin == nullptr) return;
  // Asked of the view, not of isMine, which the first physics step sets: this
  // device's own car is never hidden, nor one that has just become its own.
  const mp::NetworkView* view = View();
  const bool mine = view == nullptr || view->IsMine();
  // With this client in chunk 5, a replica in chunk 4 is 1 away and shown, one in chunk 3 is 2
  // away and hidden. The chunk comes from another client, so the difference is taken in 64 bits,
  // where it cannot overflow.
  const bool visible = mine || std::llabs(static_cast<long long>(ChunkId) - origin->ChunkId) < HiddenChunks;
  if (visible == _currentVisibility) return;
  SetRenderVisible(visible);
  _currentVisibility = visible;
}

void Kestro_PhotonSync::OnPhotonSerializeView(mp::ViewStream& stream, const mp::MessageInfo& info) {
  if (stream.IsWriting()) {
    Write(stream);
  } else {
    Read(stream, info);
  }
}

void Kestro_PhotonSync::Write(mp::ViewStream& stream) {
  Kestro_CarController* car = carController.Get();
  // Written as a negated comparison so that a NaN rate is refused too.
  if (car == nullptr || !(SynchronizePerSecondTimes > 0.0f)) return;
  const float period = 1.0f / SynchronizePerSecondTimes;
  if (_elapsedTime < period) return;
  // Subtracting the period keeps the remainder and so the average rate: at 10 writes a second, a
  // call at 0.13 s leaves 0.03 s, and the next write is due 0.07 s later.
  _elapsedTime -= period;
  const engine::Rigidbody* body = m_Body.Get();
  const glm::vec3 velocity = body != nullptr ? body->velocity() : glm::vec3(0.0f);
  CarStateRecord::Of(*car, LocalChunk(), transform()->position(), transform()->rotation(), velocity)
      .Write(stream);
}

void Kestro_PhotonSync::Read(mp::ViewStream& stream, const mp::MessageInfo& info) {
  Kestro_CarController* car = carController.Get();
  if (car == nullptr) return;
  std::string why;
  const std::optional<CarStateRecord> record =
      CarStateRecord::Read(stream, LocalChunk(), car->maxEngineRPM, why);
  // A refused record leaves before any field changes, so the replica goes on with its last good
  // target and inputs.
  if (!record) return car_state::LogDropped(_dropLog, kName, info, why, this);

  // The absolute value keeps the age from going negative when the send time lies ahead of this
  // client's reading of the server time.
  lag = static_cast<float>(std::abs(mp::Network::Time() - info.sentServerTime));
  ChunkId = record->chunk;
  correctPlayerPos = _fixFloatingOrigin
                         ? Tarn_FixFloatingOrigin::DeserializePosition(record->chunk, record->position)
                         : record->position;
  correctPlayerRot = record->rotation;
  if (engine::Rigidbody* body = m_Body.Get()) body->SetVelocity(record->velocity);
  _recordVelocity = record->velocity;
  // The capped age is remembered so that CarryForward continues from it instead of starting over.
  // At 20 m/s and a lag of 0.1 s, if the cap allows it, the target moves 2 m ahead.
  _extrapolated = std::min(lag, car_state::kMaxExtrapolation);
  correctPlayerPos += record->velocity * _extrapolated;
  car_state::TakeInputs(*this, *record);
}

void Kestro_PhotonSync::FixedUpdate() {
  if (!mp::Network::IsConnectedAndReady() || _isMainMenu) return;
  Kestro_CarController* car = carController.Get();
  if (car == nullptr) return;
  const mp::NetworkView* view = View();
  isMine = view == nullptr || view->IsMine();
  const mp::View* bound = view != nullptr ? view->view() : nullptr;
  if (bound == nullptr || bound->ownershipTransfer == mp::OwnershipOption::Fixed) {
    // The overrides are touched only when the role changes. The flag starts false, so a car that
    // is this client's own from the start needs no call.
    if (_overridesReplica != !isMine) {
      car_state::SetReplicaOverrides(*car, !isMine);
      _overridesReplica = !isMine;
    }
  }
  if (isMine) return;

  const float step = engine::Time::fixedDeltaTime();
  // The target moves on with the record's age between arrivals, as PhotonPlayerSync's.
  car_state::CarryForward(correctPlayerPos, _extrapolated, _recordVelocity, step);
  engine::Transform* t = transform();
  // With a 0.02 s step the share is 5 * 0.02 = 0.1, so a car 10 m off moves 1 m in this step. At
  // 15 m or more it is put straight on the target.
  if (engine::Distance(t->position(), correctPlayerPos) < SnapDistance) {
    t->SetPositionAndRotation(
        engine::Lerp(t->position(), correctPlayerPos, engine::Clamp01(FollowRate * step)),
        engine::Lerp(t->rotation(), correctPlayerRot, FollowRate * step));
  } else {
    t->SetPositionAndRotation(correctPlayerPos, correctPlayerRot);
  }

  car_state::Feed(*car, {gasInput, brakeInput, steerInput, handbrakeInput, boostInput, clutchInput, engineRPM,
                         gear, direction, differentialOutputLeft, differentialOutputRight, carParams});
}

mp::NetworkView* Kestro_PhotonSync::View() {
  // Looked up again while empty, so a view added after Awake is still found. The result can be
  // null, which callers treat as this client's own car.
  if (!_view) _view = GetComponent<mp::NetworkView>();
  return _view.Get();
}

int Kestro_PhotonSync::LocalChunk() const {
  const Tarn_FixFloatingOrigin* origin = _fixFloatingOrigin.Get();
  return origin != nullptr ? origin->ChunkId : 0;
}

}  // namespace tarn
