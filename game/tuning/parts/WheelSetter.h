#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/render/Mesh.h"
#include "game/base/IKestro_WheelModel.h"

namespace tarn::engine {
class MeshFilter;
}

namespace tarn {

// The tuning's component on one visible wheel model: the rims are mounted on its
// rims slot, the diameter scales that slot, the wheel scale stretches the model's
// own y and z, and the width stretches an intermediate node along x only. Once the
// wheel wraps the model in a pivot, that node sits between the pivot and the model,
// so the width grows about the hub. Its tyre mesh gives the physical wheel radius.
class WheelSetter : public engine::Component, public IKestro_WheelModel {
 public:
  // The axes of the tyre mesh that count for the radius.
  enum Axis : std::uint8_t { X = 1, Y = 2, Z = 4 };

  engine::Ref<engine::MeshFilter> _meshFilter;  // shows the tyre
  engine::Ref<engine::Transform> _rimsSlot;     // where rims mount; the diameter scale acts on it
  engine::Ref<engine::Transform> _scalePoser;   // carries the width on x
  std::uint8_t _radiusAxis = X | Y;
  float _width = 1.0F;  // width factor

  engine::Transform* RimsRoot() const { return _rimsSlot.Get(); }

  // Shows `mesh` and scales the rims slot to (1, scale, scale).
  void UpdateDiameter(const engine::MeshPtr& mesh, float scale);
  // Keeps the width and stretches the scale poser along x.
  void UpdateWidth(float value);
  // m: the largest half-extent of the tyre mesh along the radius axes, through the
  // scales from the mesh's node up to this one. 0 without a mesh.
  float CalculateRadius() const;

  void OnWheelPivotCreated() override;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
