#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine {
class Camera;
struct ScreenData;
class Material;
}  // namespace tarn::engine

namespace tarn::engine::ui {

class CanvasScaler;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// A component that may veto a raycast at a screen point (groups, masks).
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(glm::vec2 screenPoint, const Camera* eventCamera) const = 0;
};

// The authored sorting layers, in draw order ("Default" first). Per application.
class SortingLayer {
 public:
  static void SetLayers(std::vector<std::string> names);
  static const std::vector<std::string>& layers();
  // The id of a name; 0 ("Default") for unknown names.
  static int NameToID(std::string_view name);
  static std::string IDToName(int id);
  static int GetLayerValueFromID(int id);
};

// The root of an interface tree. A root canvas in a screen mode drives its own
// rectangle: the screen's size divided by the scale factor, centred on the screen,
// scaled by the factor, so world x and y are screen pixels for an overlay.
class Canvas final : public UIBehaviour {
 public:
  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  // No enabled canvas above it.
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  bool overrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool value) { overrideSorting_ = value; }
  int sortingLayerID() const { return sortingLayerID_; }
  void SetSortingLayerID(int id) { sortingLayerID_ = id; }
  std::string sortingLayerName() const;
  void SetSortingLayerName(std::string_view name);
  Camera* worldCamera() const { return worldCamera_.Get(); }
  void SetWorldCamera(Camera* camera);
  float planeDistance() const { return planeDistance_; }
  void SetPlaneDistance(float value);
  bool pixelPerfect() const;
  void SetPixelPerfect(bool value) { pixelPerfect_ = value; }
  // A root canvas takes its factor from an enabled canvas scaler when it has one.
  float scaleFactor() const;
  void SetScaleFactor(float value);
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void SetReferencePixelsPerUnit(float value) { referencePixelsPerUnit_ = value; }
  int targetDisplay() const { return targetDisplay_; }
  void SetTargetDisplay(int display) { targetDisplay_ = display; }
  // The order in which root canvases started drawing (later ones draw on top of
  // equal sorting).
  int renderOrder() const { return renderOrder_; }
  Rect pixelRect() const;

  // Engine use: the canvas whose sorting this one's graphics follow (itself when it
  // is a root or overrides sorting) and whether it draws as an overlay.
  Canvas* sortingCanvas() const;
  bool drawsAsOverlay() const;
  // Engine use: the factor of a root canvas on `screen`.
  float RootScaleFactor(const ScreenData& screen) const;

  // Runs the late-frame canvas update now: layouts, clipping, meshes.
  static void ForceUpdateCanvases();
  static Event<>& willRenderCanvases();
  static std::shared_ptr<Material> GetDefaultCanvasMaterial();

  void OnEnable() override;
  void OnDisable() override;

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  int sortingLayerID_ = 0;
  Ref<Camera> worldCamera_;
  float planeDistance_ = 100.0F;
  bool pixelPerfect_ = false;
  float scaleFactor_ = 1.0F;
  float referencePixelsPerUnit_ = 100.0F;
  int targetDisplay_ = 0;
  int renderOrder_ = 0;
  ComponentCache<CanvasScaler> scaler_;  // asked every time the canvas places its rectangle
};

// Sets the scale factor of its (root) canvas.
class CanvasScaler final : public UIBehaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  enum class Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

  ScaleMode uiScaleMode() const { return uiScaleMode_; }
  void SetUiScaleMode(ScaleMode mode);
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float value);
  glm::vec2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(glm::vec2 value);
  ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
  void SetScreenMatchMode(ScreenMatchMode mode);
  // 0 matches the width, 1 the height; blended in log space between them.
  float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  void SetMatchWidthOrHeight(float value);
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void SetReferencePixelsPerUnit(float value) { referencePixelsPerUnit_ = value; }
  Unit physicalUnit() const { return physicalUnit_; }
  void SetPhysicalUnit(Unit unit);
  float fallbackScreenDPI() const { return fallbackScreenDPI_; }
  void SetFallbackScreenDPI(float value);
  float defaultSpriteDPI() const { return defaultSpriteDPI_; }
  void SetDefaultSpriteDPI(float value);
  float dynamicPixelsPerUnit() const { return dynamicPixelsPerUnit_; }
  void SetDynamicPixelsPerUnit(float value) { dynamicPixelsPerUnit_ = value; }

  // The factor for a screen of this size.
  float ScaleFactorFor(float screenWidth, float screenHeight, float dpi) const;
  // The factor for the current screen.
  float ComputeScaleFactor() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Refresh();
  ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1.0F;
  glm::vec2 referenceResolution_{800.0F, 600.0F};
  ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight_ = 0.0F;
  float referencePixelsPerUnit_ = 100.0F;
  Unit physicalUnit_ = Unit::Points;
  float fallbackScreenDPI_ = 96.0F;
  float defaultSpriteDPI_ = 96.0F;
  float dynamicPixelsPerUnit_ = 1.0F;
};

// Fades, disables and lets taps through a whole subtree. Groups combine down the
// hierarchy until a group that ignores its parents.
class CanvasGroup final : public UIBehaviour, public ICanvasRaycastFilter {
 public:
  float alpha() const { return alpha_; }
  void SetAlpha(float value);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool value) { interactable_ = value; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool value) { blocksRaycasts_ = value; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool value) { ignoreParentGroups_ = value; }

  bool IsRaycastLocationValid(glm::vec2 screenPoint, const Camera* eventCamera) const override {
    return blocksRaycasts_;
  }

  // The product of the enabled groups' alphas over `object` and its ancestors.
  static float InheritedAlpha(const GameObject& object);
  // False when an enabled group over `object` is not interactable.
  static bool GroupsAllowInteraction(const GameObject& object);

 private:
  float alpha_ = 1.0F;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace tarn::engine::ui
