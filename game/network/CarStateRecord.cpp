/*
 * Takes a car's state through the network stream and out again on a replica. Of snapshots a car,
 * Write sends the snapshot, and Read takes the values back and either refuses the record with a
 * reason or returns it normalised and clamped. On the receiving side SetReplicaOverrides flips the
 * override switches of the car's parts and Feed pushes received values into them, while LogDropped
 * reports refused records at a limited rate. The layout table, Write and Read describe the same
 * sequence of values and must be changed together.
 */
#include "game/network/CarStateRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "game/network/PhotonStreamExtensions.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Clutch.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn {

namespace mp = platform::mp;

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Normalised, or nothing for a quaternion of no (or no finite) length; the length is
// taken in double so that tiny parts do not vanish.
std::optional<glm::quat> Unit(const glm::quat& q) {
  // Squaring a part of 1e-30 gives 1e-60, which a float would round to zero and a double still
  // holds. A quaternion with w = 0, x = 0, y = 0 and z = 2 has length 2 and comes out with z = 1.
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  const double length = std::sqrt(w * w + x * x + y * y + z * z);
  // Dividing by a zero length would give NaN parts, so such a rotation is reported as none and
  // Read refuses the record.
  if (!std::isfinite(length) || !(length > 0.0)) return std::nullopt;
  return glm::quat(static_cast<float>(w / length), static_cast<float>(x / length),
                   static_cast<float>(y / length), static_cast<float>(z / length));
}

// Scales the whole vector, so the direction survives: 400 m/s under a limit of 200 is multiplied
// by 0.5. A zero vector is never above a positive limit and so is never divided by its length.
glm::vec3 LimitLength(const glm::vec3& v, float limit) {
  const float length = glm::length(v);
  return length > limit ? v * (limit / length) : v;
}

}  // namespace

namespace {
using T = mp::Tag;
// Slot by slot this is the order of Write: the Byte entries are the five inputs sent through
// WriteInput and, last, the flags, while the steer between them is a Float. The array has static
// storage, so the span from Layout stays valid.
constexpr std::array<mp::Tag, 16> kLayout = {
    T::Int32, T::Vector3, T::Quaternion, T::Vector3, T::Byte,  T::Byte,  T::Float, T::Byte,
    T::Byte,  T::Byte,    T::Float,      T::Int32,   T::Int32, T::Float, T::Float, T::Byte};
}  // namespace

std::span<const mp::Tag> CarStateRecord::Layout() { return kLayout; }

// Chunk, position, rotation and velocity are taken as given, so the caller must pass a pose
// already expressed in that chunk's frame; the rest is read from the car.
CarStateRecord CarStateRecord::Of(Kestro_CarController& car, std::int32_t chunk, const glm::vec3& position,
                                  const glm::quat& rotation, const glm::vec3& velocity) {
  CarStateRecord r;
  r.chunk = chunk;
  r.position = position;
  r.rotation = rotation;
  r.velocity = velocity;
  r.throttle = car.throttleInput_V;
  r.brake = car.brakeInput_V;
  r.steer = car.steerInput_V;
  r.handbrake = car.handbrakeInput_V;
  r.nos = car.nosInput_V;
  r.clutch = car.clutchInput_V;
  r.engineRPM = car.engineRPM;
  r.gear = car.currentGear;
  r.direction = car.direction;
  // A car without a differential sends the record's default of 0 for both outputs, so the record
  // always has its full number of values.
  if (const Kestro_Differential* differential = car.Differential()) {
    r.differentialLeft = differential->outputLeft;
    r.differentialRight = differential->outputRight;
  }
  // The stream has one byte for the flags, so only the low eight bits of carParams travel.
  r.flags = static_cast<std::uint8_t>(car.carParams);
  return r;
}

void CarStateRecord::Write(mp::ViewStream& s) const {
  s.SendNext(mp::Value(chunk));
  s.SendNext(mp::Value(position));
  s.SendNext(mp::Value(rotation));
  s.SendNext(mp::Value(velocity));
  // Values sent with WriteInput have to be taken back with ReadInput at the same place in Read.
  PhotonStreamExtensions::WriteInput(s, throttle);
  PhotonStreamExtensions::WriteInput(s, brake);
  s.SendNext(mp::Value(steer));
  PhotonStreamExtensions::WriteInput(s, handbrake);
  PhotonStreamExtensions::WriteInput(s, nos);
  PhotonStreamExtensions::WriteInput(s, clutch);
  s.SendNext(mp::Value(engineRPM));
  s.SendNext(mp::Value(static_cast<std::int32_t>(gear)));
  s.SendNext(mp::Value(static_cast<std::int32_t>(direction)));
  s.SendNext(mp::Value(differentialLeft));
  s.SendNext(mp::Value(differentialRight));
  s.SendNext(mp::Value(flags));
}

std::optional<CarStateRecord> CarStateRecord::Read(mp::ViewStream& s, int localChunk, float maxEngineRPM,
                                                   std::string& why) {
  // All sixteen are taken before any is judged, so a later observed component reads its own.
  const auto chunk = s.ReceiveNext<std::int32_t>();
  // Each value is taken in a statement of its own, which fixes the order of the reads.
  const auto position = s.ReceiveNext<glm::vec3>();
  const auto rotation = s.ReceiveNext<glm::quat>();
  const auto velocity = s.ReceiveNext<glm::vec3>();
  const auto throttle = PhotonStreamExtensions::ReadInput(s);
  const auto brake = PhotonStreamExtensions::ReadInput(s);
  const auto steer = s.ReceiveNext<float>();
  const auto handbrake = PhotonStreamExtensions::ReadInput(s);
  const auto nos = PhotonStreamExtensions::ReadInput(s);
  const auto clutch = PhotonStreamExtensions::ReadInput(s);
  const auto rpm = s.ReceiveNext<float>();
  const auto gear = s.ReceiveNext<std::int32_t>();
  const auto direction = s.ReceiveNext<std::int32_t>();
  const auto left = s.ReceiveNext<float>();
  const auto right = s.ReceiveNext<float>();
  const auto flags = s.ReceiveNext<std::uint8_t>();
  // Has to come before the other tests, since they dereference the optionals.
  if (!chunk || !position || !rotation || !velocity || !throttle || !brake || !steer || !handbrake || !nos ||
      !clutch || !rpm || !gear || !direction || !left || !right || !flags) {
    why = "it is not the sixteen values of a car's state";
    return std::nullopt;
  }
  // Clamping further down would not catch a NaN: std::clamp compares, and a NaN comes out of it
  // unchanged.
  if (!Finite(*position) || !Finite(*velocity) || !std::isfinite(*steer) || !std::isfinite(*rpm) ||
      !std::isfinite(*left) || !std::isfinite(*right)) {
    why = "a value is no finite number";
    return std::nullopt;
  }
  const std::optional<glm::quat> unit = Unit(*rotation);
  if (!unit) {
    why = "its rotation has no length";
    return std::nullopt;
  }
  // Widened first because the difference of two 32-bit chunks can overflow an int. With a local
  // chunk of 40, chunk 1040 is still accepted and 1041 is refused.
  if (std::llabs(static_cast<long long>(*chunk) - localChunk) > MaxChunkDistance) {
    why = "its chunk is more than " + std::to_string(MaxChunkDistance) + " chunks away";
    return std::nullopt;
  }
  if (glm::length(*position) > MaxChunkOffset) {
    why = "its position is farther than 10 km from its chunk's origin";
    return std::nullopt;
  }
  CarStateRecord r;
  r.chunk = *chunk;
  r.position = *position;
  r.rotation = *unit;
  // From here on out-of-range values are limited, not refused: a throttle of 1.2 would become 1
  // and the record still counts.
  r.velocity = LimitLength(*velocity, MaxSpeed);
  r.throttle = std::clamp(*throttle, 0.0f, 1.0f);
  r.brake = std::clamp(*brake, 0.0f, 1.0f);
  r.steer = std::clamp(*steer, -1.0f, 1.0f);
  r.handbrake = std::clamp(*handbrake, 0.0f, 1.0f);
  r.nos = std::clamp(*nos, 0.0f, 1.0f);
  r.clutch = std::clamp(*clutch, 0.0f, 1.0f);
  // std::clamp requires that the upper bound is not below the lower one; the inner maximum ensures
  // it, and a negative maxEngineRPM simply yields 0.
  r.engineRPM = std::clamp(*rpm, 0.0f, std::max(0.0f, maxEngineRPM));
  r.gear = *gear;  // the gearbox keeps it among its gears
  r.direction = *direction == -1 ? -1 : 1;
  r.differentialLeft = *left;
  r.differentialRight = *right;
  r.flags = *flags;
  return r;
}

namespace car_state {

// The same call switches both ways: true when the network is to write these parts, false to hand
// them back. A part the car does not have is skipped.
void SetReplicaOverrides(Kestro_CarController& car, bool replica) {
  if (Kestro_Input* input = car.Inputs()) {
    input->overrideInternalInputs = replica;
    input->overrideExternalInputs = replica;
  }
  if (Kestro_Engine* engine = car.Engine()) engine->overrideEngineRPM = replica;
  if (Kestro_Clutch* clutch = car.Clutch()) clutch->overrideClutch = replica;
  if (Kestro_Gearbox* gearbox = car.Gearbox()) gearbox->overrideGear = replica;
  if (Kestro_Differential* differential = car.Differential()) differential->overrideDifferential = replica;
}

void Feed(Kestro_CarController& car, const ReplicaFeed& feed) {
  if (Kestro_Input* input = car.Inputs()) {
    // A fresh object per call, handed over to the input stage, so nothing here writes to it
    // afterwards.
    auto inputs = std::make_shared<Kestro_Inputs>();
    inputs->throttleInput = feed.gasInput;
    inputs->brakeInput = feed.brakeInput;
    inputs->steerInput = feed.steerInput;
    inputs->handbrakeInput = feed.handbrakeInput;
    inputs->nosInput = feed.boostInput;
    inputs->clutchInput = feed.clutchInput;
    input->OverrideInputs(std::move(inputs));
  }
  if (Kestro_Engine* engine = car.Engine()) engine->engineRPM = feed.engineRPM;
  // The clutch value goes to two places, into the inputs above and directly into the clutch.
  if (Kestro_Clutch* clutch = car.Clutch()) clutch->clutchInput = feed.clutchInput;
  // The second argument is true for any direction but 1. Records from Read hold just 1 or -1, so
  // there it means reverse.
  if (Kestro_Gearbox* gearbox = car.Gearbox()) gearbox->OverrideGear(feed.gear, feed.direction != 1);
  if (Kestro_Differential* differential = car.Differential())
    differential->OverrideDifferential(feed.differentialOutputLeft, feed.differentialOutputRight);
  car.direction = feed.direction;
  car.carParams = static_cast<CarParams>(feed.carParams);
}

void LogDropped(mp::PeerLogLimiter& limiter, const char* component, const mp::MessageInfo& info,
                const std::string& why, const engine::Object* context) {
  std::uint64_t heldBack = 0;
  // The key holds the sender but not the component or view, so all callers sharing a limiter share
  // one allowance per actor. Allow also fills in how many lines were suppressed, and the next line
  // let through reports that count.
  if (!limiter.Allow("car state " + std::to_string(info.senderActor),
                     engine::Time::realtimeSinceStartupAsDouble(), &heldBack)) {
    return;
  }
  engine::Debug::LogWarning(
      std::string("[") + component + "] A record of view " + std::to_string(info.viewId) + " from actor " +
          std::to_string(info.senderActor) + " dropped, targets kept: " + why +
          (heldBack > 0 ? " (" + std::to_string(heldBack) + " more like it were not logged)" : ""),
      context);
}

}  // namespace car_state

}  // namespace tarn
