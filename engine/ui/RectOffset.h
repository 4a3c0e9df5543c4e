#pragma once

namespace tarn::engine::ui {

// Pixels inside (padding) or around (margin) a rectangle.
struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
};

}  // namespace tarn::engine::ui
