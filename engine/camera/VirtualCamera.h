#pragma once

// The camera rig: virtual cameras, each a pose and a lens that a brain on the main
// camera copies when that virtual camera is live. A virtual camera's pose comes
// from its rig: a body stage places it (a fixed offset from the followed object, an
// orbit around it, or a dolly on a track) and an aim stage turns it (towards the
// looked-at object). Everything is applied at once: no damping, no blends; cuts.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/camera/DollyPath.h"
#include "engine/core/Object.h"

namespace tarn::engine {

class VirtualCamera;

struct LensSettings {
  float FieldOfView = 60.0F;  // vertical, degrees
  float OrthographicSize = 5.0F;
  float NearClipPlane = 0.3F;    // m
  float FarClipPlane = 1000.0F;  // m
  float Dutch = 0.0F;            // roll about the view direction, degrees
};

// An input axis with a range, as the orbital body keeps its angle.
struct AxisState {
  float Value = 0.0F;
  float m_MinValue = -180.0F;
  float m_MaxValue = 180.0F;
  bool m_Wrap = true;  // past one end continues from the other; else clamped

  // Brings Value into the range.
  void Validate();
};

// What a virtual camera computed this frame.
struct CameraState {
  glm::vec3 position{0.0F};
  glm::quat rawOrientation{1.0F, 0.0F, 0.0F, 0.0F};  // before the lens's dutch
  LensSettings lens;
  // The orientation the camera shows: raw, then rolled by the dutch angle.
  glm::quat FinalOrientation() const;
};

// How a body stage reads the followed object's rotation.
enum class BindingMode {
  WorldSpace,               // not at all: the offset is in world axes
  LockToTargetWithWorldUp,  // its heading only
  LockToTarget,             // all of it
};

// One stage of a rig, owned by its virtual camera.
class RigComponent {
 public:
  enum class Stage { Body, Aim };
  virtual ~RigComponent() = default;
  virtual Stage stage() const = 0;
  // Changes the state being computed for `vcam`.
  virtual void MutateCameraState(const VirtualCamera& vcam, CameraState& state) = 0;
};

// Body: a fixed offset from the followed object.
class FollowBody : public RigComponent {
 public:
  glm::vec3 m_FollowOffset{0.0F, 0.0F, -10.0F};
  BindingMode m_BindingMode = BindingMode::LockToTargetWithWorldUp;

  Stage stage() const override { return Stage::Body; }
  void MutateCameraState(const VirtualCamera& vcam, CameraState& state) override;
};

// Body: an orbit around the followed object. The offset is turned about the up
// axis by m_XAxis.Value degrees (x = sideways, y = height, z = distance).
class OrbitalBody : public RigComponent {
 public:
  AxisState m_XAxis;
  glm::vec3 m_FollowOffset{0.0F, 0.0F, -10.0F};
  BindingMode m_BindingMode = BindingMode::LockToTargetWithWorldUp;

  Stage stage() const override { return Stage::Body; }
  void MutateCameraState(const VirtualCamera& vcam, CameraState& state) override;
};

// Body: a position along a dolly path.
class DollyBody : public RigComponent {
 public:
  enum class CameraUpMode {
    Default,  // the aim stage (or the object's own rotation) decides
    Path,     // faces along the track, with its roll
  };

  Ref<DollyPath> m_Path;
  float m_PathPosition = 0.0F;
  PathPositionUnits m_PositionUnits = PathPositionUnits::PathUnits;
  glm::vec3 m_PathOffset{0.0F};  // in the track's frame
  CameraUpMode m_CameraUp = CameraUpMode::Default;

  Stage stage() const override { return Stage::Body; }
  void MutateCameraState(const VirtualCamera& vcam, CameraState& state) override;
};

// Aim: looks at the looked-at object's point, moved by an offset in its own frame.
class AimComposer : public RigComponent {
 public:
  glm::vec3 m_TrackedObjectOffset{0.0F};

  Stage stage() const override { return Stage::Aim; }
  void MutateCameraState(const VirtualCamera& vcam, CameraState& state) override;
};

class VirtualCamera : public Component {
 public:
  // The enabled virtual camera on an active object with the highest priority; of
  // equal priorities the one enabled last. Null when there is none.
  static VirtualCamera* Live();

  int Priority = 10;
  Ref<Transform> Follow;
  Ref<Transform> LookAt;
  LensSettings m_Lens;

  // Adds a stage, replacing the one of the same stage kind.
  template <class T>
  T* AddRigComponent() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    SetStage(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetRigComponent() const {
    for (const auto& s : stages_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  void RemoveRigComponent(RigComponent::Stage stage);

  // Computes the state from the rig and puts the object at its raw pose (the
  // brain calls it each LateUpdate while this camera is live).
  const CameraState& UpdateCameraState();
  const CameraState& State() const { return state_; }
  bool IsLive() const { return Live() == this; }

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

  std::uint64_t activationOrder() const { return activationOrder_; }

 private:
  void SetStage(std::unique_ptr<RigComponent> stage);

  std::vector<std::unique_ptr<RigComponent>> stages_;  // body first, then aim
  CameraState state_;
  std::uint64_t activationOrder_ = 0;
};

}  // namespace tarn::engine
