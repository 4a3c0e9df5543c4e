#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Renderer.h"

namespace tarn::engine {

// A strip through a list of points (world space unless told otherwise).
class LineRenderer : public Renderer {
 public:
  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New points start at the origin.
  void SetPositionCount(int count) { positions_.resize(count < 0 ? 0 : count, glm::vec3(0.0F)); }
  // An index outside the line logs an error and changes nothing.
  void SetPosition(int index, const glm::vec3& position);
  glm::vec3 GetPosition(int index) const;
  // Writes the first positionCount points of the list; the count does not change.
  void SetPositions(const std::vector<glm::vec3>& positions);
  const std::vector<glm::vec3>& GetPositions() const { return positions_; }

  float startWidth() const { return startWidth_; }
  void SetStartWidth(float width) { startWidth_ = width; }
  float endWidth() const { return endWidth_; }
  void SetEndWidth(float width) { endWidth_ = width; }
  float widthMultiplier() const { return widthMultiplier_; }
  void SetWidthMultiplier(float value) { widthMultiplier_ = value; }
  Color startColor() const { return startColor_; }
  void SetStartColor(const Color& color) { startColor_ = color; }
  Color endColor() const { return endColor_; }
  void SetEndColor(const Color& color) { endColor_ = color; }
  bool useWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool value) { useWorldSpace_ = value; }
  bool loop() const { return loop_; }
  void SetLoop(bool value) { loop_ = value; }

 private:
  std::vector<glm::vec3> positions_{glm::vec3(0.0F), glm::vec3(0.0F, 0.0F, 1.0F)};
  float startWidth_ = 1.0F;
  float endWidth_ = 1.0F;
  float widthMultiplier_ = 1.0F;
  Color startColor_ = Color::white();
  Color endColor_ = Color::white();
  bool useWorldSpace_ = true;
  bool loop_ = false;
};

// A fading strip behind a moving object. Headless no points are laid down; it
// keeps its settings and how often it was cleared.
class TrailRenderer : public Renderer {
 public:
  float time() const { return time_; }  // s a point lives
  void SetTime(float seconds) { time_ = seconds; }
  float startWidth() const { return startWidth_; }
  void SetStartWidth(float width) { startWidth_ = width; }
  float endWidth() const { return endWidth_; }
  void SetEndWidth(float width) { endWidth_ = width; }
  bool emitting() const { return emitting_; }
  void SetEmitting(bool value) { emitting_ = value; }
  float minVertexDistance() const { return minVertexDistance_; }  // m
  void SetMinVertexDistance(float value) { minVertexDistance_ = value; }
  void Clear() { ++clearCount_; }
  int clearCount() const { return clearCount_; }

 private:
  float time_ = 5.0F;
  float startWidth_ = 1.0F;
  float endWidth_ = 1.0F;
  bool emitting_ = true;
  float minVertexDistance_ = 0.1F;
  int clearCount_ = 0;
};

}  // namespace tarn::engine
