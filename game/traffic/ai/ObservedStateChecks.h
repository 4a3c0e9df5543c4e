#pragma once

// What the AI cars' views accept of a received state: a peer's NaN or infinity would
// stay in the car's body for good, and a quaternion of no length is no rotation.

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "platform/multiplayer/PeerText.h"
#include "platform/multiplayer/Value.h"

namespace tarn::observed_state {

inline bool IsFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The rotation a received quaternion stands for: normalised, or nothing for one of zero
// or non-finite length. The length is taken in double so tiny parts do not vanish.
inline std::optional<glm::quat> UnitRotation(const glm::quat& q) {
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  const double length = std::sqrt(w * w + x * x + y * y + z * z);
  if (!std::isfinite(length) || !(length > 0.0)) return std::nullopt;
  return glm::quat(static_cast<float>(w / length), static_cast<float>(x / length),
                   static_cast<float>(y / length), static_cast<float>(z / length));
}

// A chunk number: any integer type within int32.
inline std::optional<int> ChunkOf(const platform::mp::Value& value) {
  const std::optional<std::int64_t> whole = value.ToInteger();
  if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*whole);
}

// What a master may send of a traffic car: nothing of the game's own moves one
// faster than this (m/s), pushed or not, nor places one farther from the origin of
// the chunk it is sent in (m).
inline constexpr float MaxTrafficSpeed = 100.0f;
inline constexpr float MaxChunkOffset = 10000.0f;
// m beyond the outer lanes' centres a traffic car may be (half a lane and a verge).
inline constexpr float LaneMargin = 6.0f;

// Said once per sender and kind per window (PeerLogLimiter): a peer that sends one
// bad value sends many, under whichever actor number.
inline void LogDroppedFromPeer(platform::mp::PeerLogLimiter& limiter, const std::string& kind, int sender,
                               const std::string& line, const engine::Object* context) {
  std::uint64_t heldBack = 0;
  if (!limiter.Allow(kind + " " + std::to_string(sender), engine::Time::realtimeSinceStartupAsDouble(),
                     &heldBack)) {
    return;
  }
  engine::Debug::LogWarning(
      line + (heldBack > 0 ? " (" + std::to_string(heldBack) + " more like it were not logged)" : ""),
      context);
}

}  // namespace tarn::observed_state
