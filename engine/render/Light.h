/*
 * Stores a light's settings for other code to read; nothing here lights a scene. The setters for
 * intensity, range and spot angle bring numbers beyond a limit back to it, while the rest store
 * their argument as given. The defaults describe a white point light without shadows.
 */
#pragma once

#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace tarn::engine {

// The values are spelled out, so reordering the names leaves each number as it is.
enum class LightType { Spot = 0, Directional = 1, Point = 2, Rectangle = 3, Disc = 4 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
// Vertex lights are the cheap per-vertex kind the game uses on low settings.
enum class LightRenderMode { Auto = 0, ForcePixel = 1, ForceVertex = 2 };

// A light source: headless only its settings, readable back.
class Light : public Component {
 public:
  LightType type() const { return type_; }
  void SetType(LightType type) { type_ = type; }
  Color color() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }
  float intensity() const { return intensity_; }
  // Negative input becomes 0 without an error, so -2 reads back as 0.
  void SetIntensity(float value) { intensity_ = value < 0.0F ? 0.0F : value; }
  float range() const { return range_; }  // m
  void SetRange(float value) { range_ = value < 0.0F ? 0.0F : value; }
  float spotAngle() const { return spotAngle_; }  // degrees, full cone
  // Held to 1..179 degrees: 0 becomes 1 and 200 becomes 179.
  void SetSpotAngle(float value) { spotAngle_ = value < 1.0F ? 1.0F : (value > 179.0F ? 179.0F : value); }
  LightShadows shadows() const { return shadows_; }
  void SetShadows(LightShadows value) { shadows_ = value; }
  float shadowStrength() const { return shadowStrength_; }
  void SetShadowStrength(float value) { shadowStrength_ = value; }
  LightRenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(LightRenderMode mode) { renderMode_ = mode; }
  int cullingMask() const { return cullingMask_; }
  void SetCullingMask(int mask) { cullingMask_ = mask; }
  float bounceIntensity() const { return bounceIntensity_; }
  void SetBounceIntensity(float value) { bounceIntensity_ = value; }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  LightType type_ = LightType::Point;
  Color color_ = Color::white();
  float intensity_ = 1.0F;
  float range_ = 10.0F;
  float spotAngle_ = 30.0F;
  LightShadows shadows_ = LightShadows::None;
  float shadowStrength_ = 1.0F;
  LightRenderMode renderMode_ = LightRenderMode::Auto;
  // -1 has every bit set, so the mask starts with all 32 layers included.
  int cullingMask_ = -1;
  float bounceIntensity_ = 1.0F;
};

}  // namespace tarn::engine
