/*
 * Holds the settings of three scene components as plain values; no method here draws, projects or
 * culls. The setters store what they are given, except the one for the fade factor, which clamps
 * it. Each setting stands alone, so changing one never adjusts another.
 */
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

namespace tarn::engine {

// Glare drawn where a bright light faces the camera.
class LensFlare : public Component {
 public:
  float brightness() const { return brightness_; }
  void SetBrightness(float value) { brightness_ = value; }
  Color color() const { return color_; }
  void SetColor(const Color& value) { color_ = value; }
  float fadeSpeed() const { return fadeSpeed_; }
  void SetFadeSpeed(float value) { fadeSpeed_ = value; }
  const std::string& flare() const { return flare_; }  // the flare asset's name
  void SetFlare(std::string name) { flare_ = std::move(name); }

  // No code here runs per frame, so the component declines the callbacks.
  bool WantsFrameCallbacks() const override { return false; }

 private:
  float brightness_ = 1.0F;
  Color color_ = Color::white();
  float fadeSpeed_ = 3.0F;
  std::string flare_;
};

// Projects a material onto the surfaces inside its box.
class DecalProjector : public Component {
 public:
  // Null until SetMaterial is called, so a reader has to check it first.
  const MaterialPtr& material() const { return material_; }
  void SetMaterial(MaterialPtr material) { material_ = std::move(material); }
  glm::vec3 size() const { return size_; }  // m: width, height, projection depth
  void SetSize(const glm::vec3& value) { size_ = value; }
  glm::vec3 pivot() const { return pivot_; }
  void SetPivot(const glm::vec3& value) { pivot_ = value; }
  float fadeFactor() const { return fadeFactor_; }  // 0..1
  // Keeps the factor within 0..1: -0.2 is stored as 0, 1.5 as 1 and 0.4 as it is.
  void SetFadeFactor(float value) { fadeFactor_ = value < 0.0F ? 0.0F : (value > 1.0F ? 1.0F : value); }
  float drawDistance() const { return drawDistance_; }  // m
  void SetDrawDistance(float value) { drawDistance_ = value; }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  MaterialPtr material_;
  glm::vec3 size_{1.0F, 1.0F, 1.0F};
  // The 0.5 is half of the default depth of 1. SetSize leaves the pivot alone, so a caller who
  // changes the depth must move it too to keep that ratio.
  glm::vec3 pivot_{0.0F, 0.0F, 0.5F};
  float fadeFactor_ = 1.0F;
  float drawDistance_ = 1000.0F;
};

// A box in which occlusion culling is computed.
class OcclusionArea : public Component {
 public:
  glm::vec3 center() const { return center_; }
  void SetCenter(const glm::vec3& value) { center_ = value; }
  glm::vec3 size() const { return size_; }  // m
  void SetSize(const glm::vec3& value) { size_ = value; }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  glm::vec3 center_{0.0F};
  glm::vec3 size_{1.0F};
};

}  // namespace tarn::engine
