#pragma once

// One write of a car's state stream: sixteen values in a fixed order and type (the
// chunk, the pose and velocity in the sender's chunk frame, the five byte-coded
// inputs and the steer, the engine speed, gear, direction, both differential outputs
// and the state flags). Both stream components (PhotonPlayerSync, Kestro_PhotonSync)
// write and read it here, so a received record is judged whole before any of it is
// used: a peer's record is outside input.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <span>
#include <string>

#include "platform/multiplayer/PeerText.h"

namespace tarn::engine {
class Object;
}

namespace tarn::platform::mp {
class ViewStream;
struct MessageInfo;
enum class Tag : std::uint8_t;
}  // namespace tarn::platform::mp

namespace tarn {

class Kestro_CarController;

struct CarStateRecord {
  std::int32_t chunk = 0;
  glm::vec3 position{0.0f};  // in the sender's chunk frame
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 velocity{0.0f};  // m/s
  float throttle = 0.0f, brake = 0.0f, steer = 0.0f, handbrake = 0.0f, nos = 0.0f, clutch = 0.0f;
  float engineRPM = 0.0f;  // rpm
  std::int32_t gear = 0;
  std::int32_t direction = 1;                               // 1 forwards, -1 in reverse
  float differentialLeft = 0.0f, differentialRight = 0.0f;  // N·m
  std::uint8_t flags = 0;                                   // CarParams

  // Chunks: a record farther than this from the local chunk is no place on this road.
  static constexpr int MaxChunkDistance = 1000;
  // m: no car of the game is farther than this from the origin of the chunk it sends in.
  static constexpr float MaxChunkOffset = 10000.0f;
  // m/s: the fastest a replica's body is set moving.
  static constexpr float MaxSpeed = 200.0f;

  // The record's value types in stream order, which every client declares for a car's
  // view so that the values travel without a type tag each.
  static std::span<const platform::mp::Tag> Layout();

  // The state of `car` now (its body's pose and velocity, its inputs and drivetrain),
  // in the chunk `chunk`.
  static CarStateRecord Of(Kestro_CarController& car, std::int32_t chunk, const glm::vec3& position,
                           const glm::quat& rotation, const glm::vec3& velocity);
  void Write(platform::mp::ViewStream& stream) const;

  // Takes the next sixteen values and judges them whole. Refused (empty, `why` said)
  // unless they are the sixteen of their types, finite, with a rotation of some
  // length, within MaxChunkDistance of `localChunk` and within MaxChunkOffset of their
  // chunk's origin. An accepted record has its rotation normalised, its inputs in
  // 0..1 (steer -1..1), its speed within MaxSpeed and its engine speed within
  // 0..`maxEngineRPM`; a direction other than -1 reads 1.
  static std::optional<CarStateRecord> Read(platform::mp::ViewStream& stream, int localChunk,
                                            float maxEngineRPM, std::string& why);
};

// What both stream components do to a car the same way.
namespace car_state {

// Sets the drivetrain's and the input stage's "the network writes this" switches.
void SetReplicaOverrides(Kestro_CarController& car, bool replica);

// The replica's received inputs and drivetrain state, fed to its components.
struct ReplicaFeed {
  float gasInput = 0.0f, brakeInput = 0.0f, steerInput = 0.0f, handbrakeInput = 0.0f, boostInput = 0.0f,
        clutchInput = 0.0f;
  float engineRPM = 0.0f;
  int gear = 0;
  int direction = 1;
  float differentialOutputLeft = 0.0f, differentialOutputRight = 0.0f;
  std::uint8_t carParams = 0;
};
void Feed(Kestro_CarController& car, const ReplicaFeed& feed);

// s: a record is carried forward by its velocity for at most this long, whatever the
// clocks say of its age.
inline constexpr float kMaxExtrapolation = 1.0f;

// Moves a replica's target on with the last record's velocity by one step, until the
// record has been carried kMaxExtrapolation in all (`carried` counts it).
inline void CarryForward(glm::vec3& target, float& carried, const glm::vec3& velocity, float step) {
  if (carried >= kMaxExtrapolation) return;
  const float ahead = step < kMaxExtrapolation - carried ? step : kMaxExtrapolation - carried;
  target += velocity * ahead;
  carried += ahead;
}

// A record's inputs and drivetrain state into a stream component's fields of the same names.
template <class Sync>
void TakeInputs(Sync& sync, const CarStateRecord& record) {
  sync.gasInput = record.throttle;
  sync.brakeInput = record.brake;
  sync.steerInput = record.steer;
  sync.handbrakeInput = record.handbrake;
  sync.boostInput = record.nos;
  sync.clutchInput = record.clutch;
  sync.engineRPM = record.engineRPM;
  sync.gear = record.gear;
  sync.direction = record.direction;
  sync.differentialOutputLeft = record.differentialLeft;
  sync.differentialOutputRight = record.differentialRight;
  sync.carParams = record.flags;
}

// One line per sender per window for the records of one view that are dropped.
void LogDropped(platform::mp::PeerLogLimiter& limiter, const char* component,
                const platform::mp::MessageInfo& info, const std::string& why, const engine::Object* context);

}  // namespace car_state

}  // namespace tarn
