/*
 * Carries a traffic car's pose between peers and moves the copies that follow it. The sender
 * writes chunk, offset, rotation and velocity at a limited rate. The receiver judges each state in
 * OnPhotonSerializeView, stores an accepted one and marks whether it continues the last or is a
 * new place; FixedUpdate then glides or jumps the body there. The stored pose and flags link the
 * two, so after a dropped state the car goes on following the previous one.
 */
#include "game/traffic/ai/PhotonTrafficRigidbodyView.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/ai/ObservedStateChecks.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn {

namespace mp = platform::mp;

void PhotonTrafficRigidbodyView::Awake() {
  if (!m_Body) m_Body = GetComponent<engine::Rigidbody>();
  m_NetworkPosition = glm::vec3(0.0f);
  m_NetworkRotation = engine::QuaternionIdentity();
  NetworkVelocity = glm::vec3(0.0f);
  if (const tarn::Linker* linker = tarn::Linker::Instance())
    _fixFloatingOrigin = linker->Tarn_FixFloatingOrigin;
  _view = GetComponent<mp::NetworkView>();
}

// Pooled traffic cars are reused: a car enabled again must not glide from where its
// last life ended.
void PhotonTrafficRigidbodyView::OnEnable() {
  if (!m_Body) m_Body = GetComponent<engine::Rigidbody>();
  ResetNetworkStateAfterReuse(true);
}

// The stored pose becomes the body's own, so the placement that justEnabled brings in the next
// FixedUpdate leaves the car where it is unless a state arrives first. Clearing
// hasReceivedFirstData makes the next state a new place.
void PhotonTrafficRigidbodyView::ResetNetworkStateAfterReuse(bool resetHasReceivedData) {
  m_NetworkPosition = BodyPosition();
  m_NetworkRotation = BodyRotation();
  justEnabled = true;
  if (resetHasReceivedData) hasReceivedFirstData = false;
}

void PhotonTrafficRigidbodyView::ChangePerSecondTimes(float value) {
  // Zero, negative and NaN values are ignored, since the send interval divides by this rate.
  if (value > 0.0f) SynchronizePerSecondTimes = value;
}

void PhotonTrafficRigidbodyView::Update() { _elapsedTime += engine::Time::deltaTime(); }

void PhotonTrafficRigidbodyView::OnPhotonSerializeView(mp::ViewStream& stream, const mp::MessageInfo& info) {
  if (stream.IsWriting()) {
    const double now = mp::Network::Time();
    // At 10 per second nothing is written until 0.1 s have passed since the last send;
    // lastSendTime moves only when a state goes out.
    if (now - lastSendTime < 1.0 / SynchronizePerSecondTimes) return;
    lastSendTime = now;
    const glm::vec3 position = BodyPosition();
    const Tarn_FixFloatingOrigin* origin = Origin();
    const int chunk = origin != nullptr ? origin->GetChunkIdFromWorldPosition(position) : 0;
    // The reading half takes the four values in this order, so both must change together.
    stream.SendNext(mp::Value(static_cast<std::int32_t>(chunk)));
    stream.SendNext(mp::Value(position - Tarn_FixFloatingOrigin::GetRelativeWorldPosition(chunk)));
    stream.SendNext(mp::Value(BodyRotation()));
    stream.SendNext(mp::Value(m_Body ? m_Body->velocity() : glm::vec3(0.0f)));
    return;
  }

  // All four are taken before any is judged, so a later observed component reads its own.
  const std::optional<int> chunk = observed_state::ChunkOf(stream.ReceiveNext());
  const std::optional<glm::vec3> relative = stream.ReceiveNext<glm::vec3>();
  const std::optional<glm::quat> rotation = stream.ReceiveNext<glm::quat>();
  const std::optional<glm::vec3> velocity = stream.ReceiveNext<glm::vec3>();
  if (!chunk || !relative || !rotation || !velocity) return DropState(info, "it is not a chunk and a pose");
  const std::optional<glm::quat> unit = observed_state::UnitRotation(*rotation);
  if (!observed_state::IsFinite(*relative) || !observed_state::IsFinite(*velocity) || !unit)
    return DropState(info, "a value is no finite number or the rotation has no length");
  const Tarn_FixFloatingOrigin* origin = Origin();
  const std::int64_t localChunk = origin != nullptr ? origin->ChunkId : 0;
  // Widened to 64 bits first, as the difference of two int32 values, such as 2147483647 and -1,
  // can overflow an int.
  if (std::llabs(static_cast<std::int64_t>(*chunk) - localChunk) > MaxChunkDistance)
    return DropState(info, "its chunk is more than " + std::to_string(MaxChunkDistance) + " chunks away");
  // What the master's own traffic can be: on the road's lanes, near its chunk, at a
  // car's speed. Anything else would throw the car (and what it hits) off the world.
  if (glm::length(*relative) > observed_state::MaxChunkOffset)
    return DropState(info, "its position is farther than 10 km from its chunk's origin");
  // Without a traffic manager the lane test is skipped, while the others still apply.
  if (const LineTrafficManager* traffic = Traffic();
      traffic != nullptr && !traffic->OnLaneLayout(relative->x))
    return DropState(info, "its position is off the road's lanes");
  if (glm::length(*velocity) > observed_state::MaxTrafficSpeed)
    return DropState(info, "its velocity is faster than any car goes");

  // Reached only after every test has passed, so a dropped state changes neither the pose nor the
  // age used for extrapolation.
  _elapsedTime = 0.0f;
  m_NetworkPosition = Tarn_FixFloatingOrigin::DeserializePosition(*chunk, *relative);
  m_NetworkRotation = *unit;
  NetworkVelocity = *velocity;
  // A state from another chunk, the first since the car was reused, or one far off is
  // a new place, not a correction to glide to.
  const bool continues =
      hasReceivedFirstData && *chunk == ChunkId &&
      engine::Distance(BodyPosition(), m_NetworkPosition) <= m_TeleportIfDistanceGreaterThan;
  justTeleported = !continues;
  // Updated only now, because the test above needs the previous chunk and flag.
  ChunkId = *chunk;
  hasReceivedFirstData = true;
}

void PhotonTrafficRigidbodyView::FixedUpdate() {
  if (IsMine()) return;
  // Comes before the first-data test, so a reused car is placed once even when no state has
  // arrived yet.
  if (justEnabled) {
    justEnabled = false;
    Put(m_NetworkPosition, m_NetworkRotation);
    return;
  }
  if (justTeleported) {
    Put(m_NetworkPosition, m_NetworkRotation);
    justTeleported = false;
    return;
  }
  if (!hasReceivedFirstData) return;
  const glm::vec3 position = BodyPosition();
  if (engine::Distance(position, m_NetworkPosition) < m_TeleportIfDistanceGreaterThan) {
    // With a 0.02 s step and 10 states per second the fraction is 0.2. A body at 0 m, with a state
    // at 4 m that is 0.1 s old and moving at 20 m/s, heads for 6 m and covers 1.2 m in this step.
    const float fraction = engine::Time::fixedDeltaTime() * SynchronizePerSecondTimes;
    const glm::vec3 ahead =
        m_NetworkPosition + NetworkVelocity * std::min(_elapsedTime, MaxExtrapolationSeconds);
    Put(engine::LerpUnclamped(position, ahead, fraction),
        engine::Lerp(BodyRotation(), m_NetworkRotation, fraction));
  } else {
    // The body has ended up too far from the last state, though that state was near when it came
    // in; it is set there at once instead of being dragged across the gap.
    Put(m_NetworkPosition, m_NetworkRotation);
  }
}

bool PhotonTrafficRigidbodyView::IsMine() const {
  const mp::NetworkView* view = _view ? _view.Get() : GetComponent<mp::NetworkView>();
  // Without a view nothing arrives to follow.
  return view != nullptr ? view->IsMine() : true;
}

Tarn_FixFloatingOrigin* PhotonTrafficRigidbodyView::Origin() {
  // Asked again while the reference is empty, which covers a Linker that was absent in Awake.
  if (!_fixFloatingOrigin) _fixFloatingOrigin = Tarn_FixFloatingOrigin::Instance();
  return _fixFloatingOrigin.Get();
}

glm::vec3 PhotonTrafficRigidbodyView::BodyPosition() const {
  return m_Body ? m_Body->position() : transform()->position();
}

glm::quat PhotonTrafficRigidbodyView::BodyRotation() const {
  return m_Body ? m_Body->rotation() : transform()->rotation();
}

// Writes to the body when there is one, the same source BodyPosition and BodyRotation read from.
void PhotonTrafficRigidbodyView::Put(const glm::vec3& position, const glm::quat& rotation) {
  if (engine::Rigidbody* body = m_Body.Get()) {
    body->SetPosition(position);
    body->SetRotation(rotation);
  } else {
    transform()->SetPositionAndRotation(position, rotation);
  }
}

void PhotonTrafficRigidbodyView::DropState(const mp::MessageInfo& info, const std::string& why) {
  // The limiter's key holds both kind and sender, so one noisy peer does not silence the lines
  // about another.
  observed_state::LogDroppedFromPeer(_dropLog, "traffic view state", info.senderActor,
                                     "[PhotonTrafficRigidbodyView] A state of view " +
                                         std::to_string(info.viewId) + " from actor " +
                                         std::to_string(info.senderActor) + " dropped: " + why,
                                     this);
}

const LineTrafficManager* PhotonTrafficRigidbodyView::Traffic() const {
  const tarn::Linker* linker = tarn::Linker::Instance();
  return linker != nullptr ? linker->LineTrafficManager.Get() : nullptr;
}

}  // namespace tarn
