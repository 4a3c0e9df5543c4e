/*
 * Sends a bot car's pose from its owner to the room and moves the copies after it. Update gathers
 * time; OnPhotonSerializeView uses that time to thin out the sending, and on the receiving side
 * checks a whole state before storing it as the network pose. FixedUpdate then eases a copy
 * towards the stored pose in each physics step. Writing and reading must keep the same order of
 * values and the same two velocity flags.
 */
#include "game/traffic/ai/BotPhotonRigidbodyView.h"

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/ai/ObservedStateChecks.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn {

namespace mp = platform::mp;

void BotPhotonRigidbodyView::Awake() {
  m_Body = GetComponent<engine::Rigidbody>();
  m_NetworkPosition = glm::vec3(0.0f);
  m_NetworkRotation = engine::QuaternionIdentity();
  _view = GetComponent<mp::NetworkView>();
}

// Zero and negative rates are ignored, because the send period is one divided by this value.
void BotPhotonRigidbodyView::ChangePerSecondTimes(float value) {
  if (value > 0.0f) SynchronizePerSecondTimes = value;
}

void BotPhotonRigidbodyView::Update() { _elapsedTime += engine::Time::deltaTime(); }

void BotPhotonRigidbodyView::OnPhotonSerializeView(mp::ViewStream& stream, const mp::MessageInfo& info) {
  engine::Rigidbody* body = m_Body.Get();
  if (stream.IsWriting()) {
    const float period = 1.0f / SynchronizePerSecondTimes;
    // Returning without writing sends nothing this time. At 5 per second the period is 0.2 s.
    if (_elapsedTime < period) return;
    // Subtracting the period keeps the remainder: 0.25 s leaves 0.05 s towards the next send, so
    // the average rate holds.
    _elapsedTime -= period;
    stream.SendNext(mp::Value(transform()->position()));
    stream.SendNext(mp::Value(transform()->rotation()));
    if (m_SynchronizeVelocity)
      stream.SendNext(mp::Value(body != nullptr ? body->velocity() : glm::vec3(0.0f)));
    if (m_SynchronizeAngularVelocity)
      stream.SendNext(mp::Value(body != nullptr ? body->angularVelocity() : glm::vec3(0.0f)));
    return;
  }

  // Both ends come from one template, so the flags say what follows; all of it is
  // taken before any is judged.
  const std::optional<glm::vec3> position = stream.ReceiveNext<glm::vec3>();
  const std::optional<glm::quat> rotation = stream.ReceiveNext<glm::quat>();
  // A velocity that is not sent counts as zero, so it passes the checks below.
  std::optional<glm::vec3> velocity = glm::vec3(0.0f);
  std::optional<glm::vec3> angularVelocity = glm::vec3(0.0f);
  if (m_SynchronizeVelocity) velocity = stream.ReceiveNext<glm::vec3>();
  if (m_SynchronizeAngularVelocity) angularVelocity = stream.ReceiveNext<glm::vec3>();
  // Nothing has been stored yet, so a dropped state leaves the copy following the previous one.
  if (!position || !rotation || !velocity || !angularVelocity)
    return DropState(info, "it is not a bot car's pose");
  const std::optional<glm::quat> unit = observed_state::UnitRotation(*rotation);
  if (!observed_state::IsFinite(*position) || !observed_state::IsFinite(*velocity) ||
      !observed_state::IsFinite(*angularVelocity) || !unit)
    return DropState(info, "a value is no finite number or the rotation has no length");

  lag = static_cast<float>(std::abs(mp::Network::Time() - info.sentServerTime));
  m_NetworkPosition = *position;
  m_NetworkRotation = *unit;
  _hasReceivedState = true;
  if (body == nullptr) return;
  // The jump is judged against the position as sent, before the lag is added to it.
  if (m_TeleportEnabled &&
      engine::Distance(body->position(), m_NetworkPosition) > m_TeleportIfDistanceGreaterThan)
    body->SetPosition(m_NetworkPosition);
  if (m_SynchronizeVelocity) {
    body->SetVelocity(*velocity);
    // At 20 m/s and 0.1 s of lag the target moves 2 m ahead of the position sent.
    m_NetworkPosition += *velocity * lag;
    m_Distance = engine::Distance(body->position(), m_NetworkPosition);
  }
  if (m_SynchronizeAngularVelocity) {
    body->SetAngularVelocity(*angularVelocity);
    m_NetworkRotation = engine::Euler(*angularVelocity * lag) * m_NetworkRotation;
    m_Angle = engine::Angle(body->rotation(), m_NetworkRotation);
  }
}

void BotPhotonRigidbodyView::FixedUpdate() {
  if (IsMine() || !_hasReceivedState) return;
  engine::Transform* t = transform();
  const glm::vec3 position = t->position();
  // A gap of 15 m or more is closed in one step instead of being eased.
  if (engine::Distance(position, m_NetworkPosition) >= SnapDistance) {
    t->SetPositionAndRotation(m_NetworkPosition, m_NetworkRotation);
    return;
  }
  const float step = engine::Time::fixedDeltaTime();
  const glm::vec3 velocity = m_Body ? m_Body->velocity() : glm::vec3(0.0f);
  // At 20 m/s, 0.1 s of lag and a 0.02 s step this aims 0.44 m beyond the network position.
  const glm::vec3 ahead = m_NetworkPosition + velocity * (lag + 1.0f) * step;
  // The step length serves as the blend share, so a 0.02 s step closes 2% of the gap.
  t->SetPositionAndRotation(engine::Lerp(position, ahead, step),
                            engine::Lerp(t->rotation(), m_NetworkRotation, step));
}

bool BotPhotonRigidbodyView::IsMine() const {
  const mp::NetworkView* view = _view ? _view.Get() : GetComponent<mp::NetworkView>();
  // A car without a network view counts as its own, so FixedUpdate leaves it alone.
  return view != nullptr ? view->IsMine() : true;
}

void BotPhotonRigidbodyView::DropState(const mp::MessageInfo& info, const std::string& why) {
  observed_state::LogDroppedFromPeer(_dropLog, "bot view state", info.senderActor,
                                     "[BotPhotonRigidbodyView] A state of view " +
                                         std::to_string(info.viewId) + " from actor " +
                                         std::to_string(info.senderActor) + " dropped: " + why,
                                     this);
}

}  // namespace tarn
