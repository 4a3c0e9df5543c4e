#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/core/Object.h"
#include "platform/multiplayer/NetworkView.h"
#include "platform/multiplayer/PeerText.h"

namespace tarn {

namespace engine {
class Rigidbody;
}

// The observed state of a bot car's view: plain world positions, extrapolated by the
// measured lag on the receiving side.
class BotPhotonRigidbodyView : public engine::Component, public platform::mp::IObservedComponent {
 public:
  engine::Ref<engine::Rigidbody> m_Body;
  glm::vec3 m_NetworkPosition{0.0f};
  glm::quat m_NetworkRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool m_SynchronizeVelocity = true;
  bool m_SynchronizeAngularVelocity = false;
  bool m_TeleportEnabled = false;
  float m_TeleportIfDistanceGreaterThan = 3.0f;  // m
  float SynchronizePerSecondTimes = 5.0f;
  float _elapsedTime = 0.0f;  // s of frames since the last send
  float lag = 0.0f;           // s
  float m_Distance = 0.0f;    // not read
  float m_Angle = 0.0f;       // not read

  static constexpr float SnapDistance = 15.0f;  // m

  void ChangePerSecondTimes(float value);
  void OnPhotonSerializeView(platform::mp::ViewStream& stream,
                             const platform::mp::MessageInfo& info) override;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  bool IsMine() const;
  // Once per sender per window of this view, as the traffic view does: a copy takes five
  // states a second.
  void DropState(const platform::mp::MessageInfo& info, const std::string& why);

  engine::Ref<platform::mp::NetworkView> _view;
  platform::mp::PeerLogLimiter _dropLog;
  // The zeroed network pose is no state: a copy follows nothing until one arrives.
  bool _hasReceivedState = false;
};

}  // namespace tarn
