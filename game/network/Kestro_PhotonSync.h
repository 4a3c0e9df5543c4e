#pragma once

// A networked car's state stream, the variant that moves the transform: the same
// record as PhotonPlayerSync (CarStateRecord), ten writes a second by default, every
// record carried forward by its age, and a replica two or more chunks from this
// client hidden (no renderers, no colliders, a kinematic body) until it comes back.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Object.h"
#include "platform/multiplayer/NetworkView.h"
#include "platform/multiplayer/PeerText.h"

namespace tarn::engine {
class Rigidbody;
class Renderer;
class Collider;
}  // namespace tarn::engine

namespace tarn {

class CarRoot;
class Kestro_CarController;
class Tarn_FixFloatingOrigin;

class Kestro_PhotonSync : public engine::Component, public platform::mp::IObservedComponent {
 public:
  static constexpr float SnapDistance = 15.0f;  // m from its target at which a replica jumps
  static constexpr float FollowRate = 5.0f;     // 1/s, the share of the way closed per second
  static constexpr int HiddenChunks = 2;        // chunks away from which a replica is hidden

  engine::Ref<Kestro_CarController> carController;
  engine::Ref<CarRoot> carRoot;  // no logic here reads it
  engine::Ref<engine::Rigidbody> m_Body;
  float SynchronizePerSecondTimes = 10.0f;  // owner: writes per second
  int ChunkId = 0;
  bool isMine = false;
  glm::vec3 correctPlayerPos{0.0f};
  glm::quat correctPlayerRot{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 currentVelocity{0.0f};  // stays zero
  float lag = 0.0f;                 // s
  float gasInput = 0.0f, brakeInput = 0.0f, steerInput = 0.0f, handbrakeInput = 0.0f, boostInput = 0.0f,
        clutchInput = 0.0f;
  float engineRPM = 0.0f;
  int gear = 0;
  int direction = 1;
  float differentialOutputLeft = 0.0f, differentialOutputRight = 0.0f;
  std::uint8_t carParams = 0;  // CarParams
  bool _isMainMenu = false;
  float _elapsedTime = 0.0f;  // s
  bool _currentVisibility = true;
  engine::Ref<Tarn_FixFloatingOrigin> _fixFloatingOrigin;
  // Everything under the car, inactive parts included, as it was when created.
  std::vector<engine::Ref<engine::Renderer>> _renderers;
  std::vector<engine::Ref<engine::Collider>> _colliders;

  void ChangePerSecondTimes(int value);
  void SetChunkId(int index) { ChunkId = index; }
  void SetRenderVisible(bool visible);
  void GetInitialValues();
  void OnPhotonSerializeView(platform::mp::ViewStream& stream,
                             const platform::mp::MessageInfo& info) override;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void Write(platform::mp::ViewStream& stream);
  void Read(platform::mp::ViewStream& stream, const platform::mp::MessageInfo& info);
  platform::mp::NetworkView* View();
  int LocalChunk() const;

  bool _overridesReplica = false;  // the override switches are set as a replica's
  engine::Ref<platform::mp::NetworkView> _view;
  platform::mp::PeerLogLimiter _dropLog;
  // Replica: the last record's velocity and how far in time its target has been
  // carried forward by it, as PhotonPlayerSync.
  glm::vec3 _recordVelocity{0.0f};
  float _extrapolated = 0.0f;  // s
};

}  // namespace tarn
