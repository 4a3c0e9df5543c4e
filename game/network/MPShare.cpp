/*
 * Keeps a networked rigid body in step between the peer that owns it and the others. On the owner,
 * FixedUpdate samples the body into the shared fields and OnPhotonSerializeView writes them to the
 * stream; elsewhere the same callback fills those fields and FixedUpdate applies them. The fields
 * are therefore output on one side and input on the other, depending on IsMine. Outside a room the
 * component switches itself off in Start.
 */
#include "game/network/MPShare.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn {

namespace mp = platform::mp;

namespace {

// A peer's rotation made usable: normalised, identity when it has no length.
glm::quat Normalised(const glm::quat& q) {
  const float length = glm::length(q);
  // A NaN component makes the length NaN and ends here too, so the receiver can leave the rotation
  // out of its finite checks.
  if (!std::isfinite(length) || length < std::numeric_limits<float>::epsilon())
    return {1.0F, 0.0F, 0.0F, 0.0F};
  return q / length;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void MPShare::Awake() {
  _photonView = GetComponent<mp::NetworkView>();
  _rigidBody = GetComponent<engine::Rigidbody>();
}

void MPShare::Start() {
  if (!mp::Network::InRoom()) SetEnabled(false);
}

void MPShare::FixedUpdate() {
  const mp::NetworkView* view = _photonView.Get();
  engine::Rigidbody* body = _rigidBody.Get();
  if (view == nullptr || body == nullptr || !mp::Network::InRoom()) return;
  if (view->IsMine()) {
    rigVel = body->velocity();
    rigRot = body->rotation();
    predictedRigPos = body->position() + rigVel;
    return;
  }
  const float step = engine::Time::fixedDeltaTime();
  rigRot = Normalised(rigRot);
  body->SetRotation(rigRot);
  const glm::vec3 at = body->position();
  const glm::vec3 toward = predictedRigPos - at;
  // The farther off the last record was and the older it is, the larger the step: 0.02 s, 5 m and
  // 0.1 s of lag allow 0.02 * 5 * 1.1 = 0.11 m.
  const float most = step * dist * (lag + 1.0F);
  const float length = glm::length(toward);
  const glm::vec3 moved = length > most && length > 0.0F ? at + toward / length * most : predictedRigPos;
  body->SetPosition(moved - rigVel * step);
  body->SetVelocity(rigVel);
  speed = glm::length(body->velocity()) * 3.6F;
}

void MPShare::OnPhotonSerializeView(mp::ViewStream& stream, const mp::MessageInfo& info) {
  engine::Rigidbody* body = _rigidBody.Get();
  if (stream.IsWriting()) {
    stream.SendNext(mp::Value(rigVel));
    stream.SendNext(mp::Value(body != nullptr ? body->transform()->localRotation() : rigRot));
    stream.SendNext(mp::Value(predictedRigPos));
    return;
  }
  // All three are taken in the order they were sent, before any of them is judged.
  const mp::Value velocity = stream.ReceiveNext();
  const mp::Value rotation = stream.ReceiveNext();
  const mp::Value ahead = stream.ReceiveNext();
  const auto* v = velocity.As<glm::vec3>();
  const auto* q = rotation.As<glm::quat>();
  const auto* p = ahead.As<glm::vec3>();
  // A record of other types or with values no body could have is left unread.
  if (v == nullptr || q == nullptr || p == nullptr || !Finite(*v) || !Finite(*p)) return;
  prevRigvel = rigVel;
  lag = static_cast<float>(std::abs(mp::Network::Time() - info.sentServerTime));
  rigVel = *v;
  rigRot = *q;
  predictedRigPos = *p;
  if (body == nullptr) return;
  dist = glm::distance(body->position(), predictedRigPos);
  // At 10 m off, a body moving at 4 m/s jumps (4 < 5), while one at 6 m/s is still pulled.
  if (dist > SnapDistance && glm::length(rigVel) < dist * 0.5F) {
    body->SetPosition(predictedRigPos);
    body->SetRotation(Normalised(rigRot));
    body->SetVelocity(rigVel);
  }
}

}  // namespace tarn
