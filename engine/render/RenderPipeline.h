#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/json/Fields.h"

namespace tarn::engine {

// The render pipeline's settings asset. The game may hold several (one per quality
// level) and switch values on all of them, so they are shared by pointer.
struct RenderPipelineAsset {
  std::string name = "Render Pipeline Asset";
  float renderScale = 1.0F;  // 0.1..2, fraction of the screen's resolution drawn
  int msaaSampleCount = 1;   // 1, 2, 4 or 8
  bool supportsHDR = true;
  float shadowDistance = 50.0F;  // m
  bool supportsCameraDepthTexture = false;
  bool supportsCameraOpaqueTexture = false;
  TARN_FIELDS(name, renderScale, msaaSampleCount, supportsHDR, shadowDistance, supportsCameraDepthTexture,
              supportsCameraOpaqueTexture)
};

using RenderPipelineAssetPtr = std::shared_ptr<RenderPipelineAsset>;

// The pipeline in use, per application: the current quality level's own asset when
// it has one, else the default asset.
class GraphicsSettings {
 public:
  static RenderPipelineAssetPtr defaultRenderPipeline();
  static void SetDefaultRenderPipeline(RenderPipelineAssetPtr asset);
  static RenderPipelineAssetPtr currentRenderPipeline();
};

// A post-processing volume; headless its effects are only its switch and weight.
class Volume : public Component {
 public:
  bool isGlobal() const { return isGlobal_; }
  void SetIsGlobal(bool value) { isGlobal_ = value; }
  float weight() const { return weight_; }  // 0..1
  void SetWeight(float value) { weight_ = value < 0.0F ? 0.0F : (value > 1.0F ? 1.0F : value); }
  float priority() const { return priority_; }
  void SetPriority(float value) { priority_ = value; }
  const std::string& profile() const { return profile_; }  // the profile asset's name
  void SetProfile(std::string name) { profile_ = std::move(name); }
  // Enabled on an active object with some weight.
  bool isApplied() const { return isActiveAndEnabled() && weight_ > 0.0F; }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  bool isGlobal_ = true;
  float weight_ = 1.0F;
  float priority_ = 0.0F;
  std::string profile_;
};

enum class AntialiasingMode {
  None = 0,
  FastApproximateAntialiasing = 1,
  SubpixelMorphologicalAntiAliasing = 2
};

// The render pipeline's data beside a camera: its post-processing switch and the
// like. It sits on the camera's object; a camera without it has none of these.
class UniversalAdditionalCameraData : public Component {
 public:
  bool renderPostProcessing() const { return renderPostProcessing_; }
  void SetRenderPostProcessing(bool value) { renderPostProcessing_ = value; }
  AntialiasingMode antialiasing() const { return antialiasing_; }
  void SetAntialiasing(AntialiasingMode mode) { antialiasing_ = mode; }
  bool renderShadows() const { return renderShadows_; }
  void SetRenderShadows(bool value) { renderShadows_ = value; }
  bool requiresDepthTexture() const { return requiresDepthTexture_; }
  void SetRequiresDepthTexture(bool value) { requiresDepthTexture_ = value; }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  bool renderPostProcessing_ = false;
  AntialiasingMode antialiasing_ = AntialiasingMode::None;
  bool renderShadows_ = true;
  bool requiresDepthTexture_ = false;
};

}  // namespace tarn::engine
