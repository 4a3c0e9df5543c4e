#pragma once

// The scene editor's line drawing, headless: a recorder of coloured lines and wire
// spheres. It records only while a caller runs an editor pass (Record); everywhere
// else a draw call is a cheap no-op, so code that draws for the editor can stay in
// play. Play never runs a pass; tests and editor aids do, and read what was drawn.
// The drawing colour starts each pass white and is per application.

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/math/Color.h"

namespace tarn::engine {

struct EditorLine {
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  Color color;
  bool operator==(const EditorLine&) const = default;
};

struct EditorWireSphere {
  glm::vec3 center{0.0f};
  float radius = 0.0f;  // m
  Color color;
  bool operator==(const EditorWireSphere&) const = default;
};

// What one editor pass drew, in drawing order.
struct EditorDrawingRecord {
  std::vector<EditorLine> lines;
  std::vector<EditorWireSphere> wireSpheres;
};

class EditorDrawing {
 public:
  // Runs `draw` as an editor pass of the current application and returns what it
  // drew. A pass inside a pass records into the outer one's record.
  static EditorDrawingRecord Record(const std::function<void()>& draw);
  // Whether a pass is running in the current application.
  static bool isDrawing();

  static Color color();
  static void SetColor(const Color& color);
  static void DrawLine(const glm::vec3& from, const glm::vec3& to);
  static void DrawWireSphere(const glm::vec3& center, float radius);

  EditorDrawing() = delete;
};

}  // namespace tarn::engine
