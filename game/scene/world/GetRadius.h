#pragma once

#include "engine/core/Object.h"
#include "engine/physics/Collision.h"

namespace tarn {

// An editor aid: the wire box around its mesh, scaled with its object, that the scene
// editor draws. Nothing is drawn or done at run time; the box is only computed here.
class GetRadius : public engine::Component {
 public:
  // Centred on the object's position, sized by its mesh's bounds times its scale;
  // empty without a mesh.
  engine::Bounds EditorBox() const;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
