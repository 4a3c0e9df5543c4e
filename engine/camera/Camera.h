#pragma once

#include <array>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"

namespace tarn::engine {

// The engine camera, as values: nothing is drawn, but its lens, clip planes and
// projection are those a renderer would use. The view looks along the object's +Z
// (left-handed, Y up); the screen is Screen's size in pixels, origin bottom left.
class Camera : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  // The first enabled camera (in creation order) on an active object tagged
  // "MainCamera"; null when there is none.
  static Camera* main();
  // Every enabled camera on an active object, in creation order.
  static std::vector<Camera*> allCameras();

  // Vertical field of view in degrees (perspective only).
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool value) { orthographic_ = value; }
  // Half the view's height in world units (orthographic only).
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float value) { orthographicSize_ = value; }
  float nearClipPlane() const { return nearClipPlane_; }  // m
  void SetNearClipPlane(float value) { nearClipPlane_ = value; }
  float farClipPlane() const { return farClipPlane_; }  // m
  void SetFarClipPlane(float value) { farClipPlane_ = value; }
  float depth() const { return depth_; }
  void SetDepth(float value) { depth_ = value; }
  int cullingMask() const { return cullingMask_; }
  void SetCullingMask(int mask) { cullingMask_ = mask; }
  const Color& backgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(const Color& c) { backgroundColor_ = c; }

  // Per layer: beyond this distance objects of the layer are culled; 0 uses the
  // far clip plane.
  const std::array<float, 32>& layerCullDistances() const { return layerCullDistances_; }
  void SetLayerCullDistances(const std::array<float, 32>& distances) { layerCullDistances_ = distances; }
  bool layerCullSpherical() const { return layerCullSpherical_; }
  void SetLayerCullSpherical(bool value) { layerCullSpherical_ = value; }
  // The render pipeline's post-processing switch of this camera.
  bool renderPostProcessing() const { return renderPostProcessing_; }
  void SetRenderPostProcessing(bool value) { renderPostProcessing_ = value; }

  // The part of the screen it covers, in 0..1 of the screen.
  const Rect& rect() const { return rect_; }
  void SetRect(const Rect& r) { rect_ = r; }
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // Pixels (x, y) and the depth in metres along the view direction (z), negative
  // for points behind the camera.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // As WorldToScreenPoint with x and y in 0..1 of the camera's rectangle.
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  // The inverses: z is the depth in metres in front of the camera.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  // From the near plane through the screen point, in world space.
  Ray ScreenPointToRay(const glm::vec3& screen) const;
  Ray ViewportPointToRay(const glm::vec3& viewport) const;

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  // View space: +Z forward from the camera, metres.
  glm::vec3 ToView(const glm::vec3& world) const;
  glm::vec3 FromView(const glm::vec3& view) const;
  // Half extents of the view at depth 1 (perspective) or in world units
  // (orthographic).
  glm::vec2 HalfExtents() const;

  float fieldOfView_ = 60.0F;
  bool orthographic_ = false;
  float orthographicSize_ = 5.0F;
  float nearClipPlane_ = 0.3F;
  float farClipPlane_ = 1000.0F;
  float depth_ = 0.0F;
  int cullingMask_ = -1;
  Color backgroundColor_{0.19215687F, 0.3019608F, 0.4745098F, 0.0F};
  std::array<float, 32> layerCullDistances_{};
  bool layerCullSpherical_ = false;
  bool renderPostProcessing_ = false;
  Rect rect_{0.0F, 0.0F, 1.0F, 1.0F};
};

}  // namespace tarn::engine
