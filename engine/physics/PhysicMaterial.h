#pragma once

#include <memory>
#include <string>

#include "engine/json/Fields.h"

namespace tarn::engine {

// How the values of two touching materials combine (the higher-ranked mode wins:
// Average < Minimum < Multiply < Maximum).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

// Surface values of a collider. Materials are shared by pointer and compared by
// identity (the wheels look their ground up by which material a hit collider uses);
// load them with Resources::Load<PhysicMaterial>(path) so one path is one object.
struct PhysicMaterial {
  std::string name;
  float dynamicFriction = 0.6f;  // friction coefficient while sliding
  float staticFriction = 0.6f;   // friction coefficient at rest (Bullet uses one value: the larger)
  float bounciness = 0.0f;       // restitution, 0..1
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  TARN_FIELDS(name, dynamicFriction, staticFriction, bounciness, frictionCombine, bounceCombine)
};

using PhysicMaterialPtr = std::shared_ptr<PhysicMaterial>;

}  // namespace tarn::engine
