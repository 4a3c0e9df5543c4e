#pragma once

namespace tarn {

class Kestro_Camera;

// The gameplay scene's player camera rig as a scene piece: an object carrying
// Kestro_Camera, its "Pivot" child and under it the engine camera (tagged
// "MainCamera", with the render pipeline's camera data and the scene's audio
// listener). The scene's registry (Linker) must already be in the scene, since the
// camera registers in it when it wakes.
class CameraRigBuilder {
 public:
  static constexpr const char* RigName = "Kestro_Camera";
  static constexpr const char* PivotName = "Pivot";
  static constexpr const char* CameraName = "Main Camera";

  // Builds the rig in the active scene, awake and enabled.
  static Kestro_Camera* Build();

  CameraRigBuilder() = delete;
};

}  // namespace tarn
