#pragma once

#include "engine/ui/RectTransform.h"

namespace tarn::engine::ui {

// Reads the layout sizes of a rectangle from its layout elements.
namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis);
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
inline float GetMinWidth(const RectTransform& rect) { return GetMinSize(rect, 0); }
inline float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
inline float GetFlexibleWidth(const RectTransform& rect) { return GetFlexibleSize(rect, 0); }
inline float GetMinHeight(const RectTransform& rect) { return GetMinSize(rect, 1); }
inline float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
inline float GetFlexibleHeight(const RectTransform& rect) { return GetFlexibleSize(rect, 1); }
}  // namespace LayoutUtility

// Runs layouts: now, or late in the frame for the layout roots marked dirty.
class LayoutRebuilder {
 public:
  // Calculates and sets the layout of `rect` and what it controls below it, now.
  static void ForceRebuildLayoutImmediate(RectTransform* rect);
  // Queues the layout root above `rect` (the top of the chain of layout groups it
  // sits in) for the canvas update.
  static void MarkLayoutForRebuild(RectTransform* rect);
};

}  // namespace tarn::engine::ui
