#pragma once

// What a caster casts: one settings record per kind of query, in the caster's local
// space. The records are plain values; Clone() is the copy the casters' authors ask for.

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"

namespace tarn::Vistel {

namespace Shared {

// When the updater casts a caster. The values are bits, but only single ones select a pass.
enum class UpdateType : std::uint8_t {
  None = 0,
  PerFrame = 1,        // every frame
  AfterFrame = 2,      // after all updates of a frame
  PerPhysicsStep = 4,  // every physics step
};

// Kept with the sensors' shared types; nothing reads it.
enum class ModifyType : std::uint8_t { Add = 0, Multiply = 1, Set = 2 };

}  // namespace Shared

struct RaycastSettings {
  glm::vec3 from{0.0f};                   // m, local
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // local; normalised before the cast
  float distance = 10.0f;                 // m
  int maxHits = 1;                        // hit buffer length; a negative count is 0
  engine::LayerMask layerMask{engine::kDefaultRaycastLayers};
  engine::QueryTriggerInteraction querryTriggers = engine::QueryTriggerInteraction::UseGlobal;

  RaycastSettings Clone() const { return *this; }
  bool operator==(const RaycastSettings&) const = default;
};

struct SpherecastSettings {
  glm::vec3 from{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  float distance = 10.0f;  // m
  float radius = 0.5f;     // m; at or below 0 the engine's default contact offset
  int maxHits = 1;
  engine::LayerMask layerMask{engine::kDefaultRaycastLayers};
  engine::QueryTriggerInteraction querryTriggers = engine::QueryTriggerInteraction::UseGlobal;

  SpherecastSettings Clone() const { return *this; }
  bool operator==(const SpherecastSettings&) const = default;
};

struct BoxcastSettings {
  glm::vec3 from{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  glm::vec2 extents{0.5f, 0.5f};  // m, the box's half extents across x and y
  float distance = 10.0f;         // m
  int maxHits = 1;
  engine::LayerMask layerMask{engine::kDefaultRaycastLayers};
  engine::QueryTriggerInteraction querryTriggers = engine::QueryTriggerInteraction::UseGlobal;

  BoxcastSettings Clone() const { return *this; }
  bool operator==(const BoxcastSettings&) const = default;
};

}  // namespace tarn::Vistel
