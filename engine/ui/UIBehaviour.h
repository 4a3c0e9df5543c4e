#pragma once

#include "engine/core/Object.h"
#include "engine/ui/ComponentCache.h"

namespace tarn::engine::ui {

class RectTransform;

// The base of the interface components. They take no per-frame callbacks unless
// they ask for them: the canvas update at the end of the frame does their work.
class UIBehaviour : public Component {
 public:
  bool IsActive() const { return isActiveAndEnabled(); }
  // The object's rectangle; one is added when the object has none yet, since every
  // interface component needs one. Null only while the object is being destroyed.
  RectTransform* rectTransform() const;
  // The rectangle of this object changed size (raised only while active and enabled).
  virtual void OnRectTransformDimensionsChange() {}
  bool WantsFrameCallbacks() const override { return false; }

 private:
  ComponentCache<RectTransform> rect_;
};

}  // namespace tarn::engine::ui
