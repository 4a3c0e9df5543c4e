#pragma once

// A networked car's state stream, the variant that moves the rigid body. On the
// car's owner it writes the car's state (CarStateRecord) into the view's stream up to
// SynchronizePerSecondTimes a second; everywhere else it reads each record into its
// targets and, every physics step, moves the replica towards them and feeds the
// received inputs and drivetrain state to the car's components, so that wheels,
// sounds and lights behave as on the owner. A record from another chunk starts a
// short snap phase in which the replica is put exactly on its target.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "platform/multiplayer/NetworkView.h"
#include "platform/multiplayer/PeerText.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn {

class CarRoot;
class Kestro_CarController;
class Tarn_FixFloatingOrigin;

class PhotonPlayerSync : public engine::Component, public platform::mp::IObservedComponent {
 public:
  static constexpr float SnapDistance = 15.0f;  // m from its target at which a replica jumps
  static constexpr float FollowRate = 5.0f;     // 1/s, the share of the way closed per second

  engine::Ref<Kestro_CarController> carController;
  engine::Ref<CarRoot> carRoot;  // no logic here reads it
  bool isMine = false;           // refreshed every physics step
  glm::vec3 correctPlayerPos{0.0f};
  glm::quat correctPlayerRot{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 currentVelocity{0.0f};  // stays zero
  float lag = 0.0f;                 // s, age of the last state received
  engine::Ref<engine::Rigidbody> m_Body;
  float gasInput = 0.0f, brakeInput = 0.0f, steerInput = 0.0f, handbrakeInput = 0.0f, boostInput = 0.0f,
        clutchInput = 0.0f;
  int ChunkId = 0;  // replica: the last state's chunk; owner: its own chunk at its last shift
  float engineRPM = 0.0f;
  int gear = 0;
  int direction = 1;
  float differentialOutputLeft = 0.0f, differentialOutputRight = 0.0f;
  std::uint8_t carParams = 0;  // CarParams
  bool _isMainMenu = false;
  float SynchronizePerSecondTimes = 20.0f;  // owner: writes per second
  float _elapsedTime = 0.0f;                // s, owner's send timer
  bool justTeleported = false;
  float teleportBufferTime = 0.05f;  // s of the snap phase
  float teleportTimer = 0.0f;        // s spent in the snap phase
  engine::Ref<Tarn_FixFloatingOrigin> _fixFloatingOrigin;

  void ChangePerSecondTimes(int value);
  void GetInitialValues();
  void OnPhotonSerializeView(platform::mp::ViewStream& stream,
                             const platform::mp::MessageInfo& info) override;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void OnResetRoad(const glm::vec3& offset);
  void Write(platform::mp::ViewStream& stream);
  void Read(platform::mp::ViewStream& stream, const platform::mp::MessageInfo& info);
  platform::mp::NetworkView* View();
  int LocalChunk() const;

  bool _overridesReplica = false;  // the override switches are set as a replica's
  // Replica: the last record's velocity and how far in time its target has been
  // carried forward by it; the target keeps moving with the record's age until the
  // next one arrives or the age reaches the cap.
  glm::vec3 _recordVelocity{0.0f};
  float _extrapolated = 0.0f;  // s
  engine::Subscription _resetRoad;
  engine::Ref<platform::mp::NetworkView> _view;
  platform::mp::PeerLogLimiter _dropLog;
};

}  // namespace tarn
