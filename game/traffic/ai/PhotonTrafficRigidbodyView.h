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

class LineTrafficManager;
class Tarn_FixFloatingOrigin;

// The observed state of a traffic car's view, owned by the master: the position
// travels relative to its floating-origin chunk so that peers shifted differently
// place the car at the same road position.
class PhotonTrafficRigidbodyView : public engine::Component, public platform::mp::IObservedComponent {
 public:
  bool m_TeleportEnabled = false;                 // not read
  int ChunkId = 0;                                // chunk of the last received state
  float m_TeleportIfDistanceGreaterThan = 15.0f;  // m
  engine::Ref<engine::Rigidbody> m_Body;
  glm::vec3 m_NetworkPosition{0.0f};
  glm::quat m_NetworkRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 NetworkVelocity{0.0f};
  float SynchronizePerSecondTimes = 10.0f;
  float _elapsedTime = 0.0f;  // s since the last received state
  bool hasReceivedFirstData = false;
  bool justEnabled = false;
  bool justTeleported = false;
  double lastSendTime = 0.0;  // network time
  engine::Ref<Tarn_FixFloatingOrigin> _fixFloatingOrigin;

  // Chunks: a state farther than this from the local counter is no place on this road.
  static constexpr int MaxChunkDistance = 1000;
  // s: a state is extrapolated by its velocity for at most this long; an older one
  // is held where it pointed, as the master has stopped saying where the car is.
  static constexpr float MaxExtrapolationSeconds = 1.0f;

  void ResetNetworkStateAfterReuse(bool resetHasReceivedData);
  void ChangePerSecondTimes(float value);
  void OnPhotonSerializeView(platform::mp::ViewStream& stream,
                             const platform::mp::MessageInfo& info) override;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  bool IsMine() const;
  Tarn_FixFloatingOrigin* Origin();
  const LineTrafficManager* Traffic() const;
  glm::vec3 BodyPosition() const;
  glm::quat BodyRotation() const;
  void Put(const glm::vec3& position, const glm::quat& rotation);
  // Once per sender per window: a stream at ten states a second would otherwise flood the log.
  void DropState(const platform::mp::MessageInfo& info, const std::string& why);

  engine::Ref<platform::mp::NetworkView> _view;
  platform::mp::PeerLogLimiter _dropLog;
};

}  // namespace tarn
