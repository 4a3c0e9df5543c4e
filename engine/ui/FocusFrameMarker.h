#pragma once

// The frame a controller's focus draws round a control, as the screen view sees it: the
// game's frame keeps one marker on its own object and tells it what it surrounds. The
// view marks that control's line "> " while the marker's object is active and the
// marker enabled, so a hidden frame (touch play) marks nothing.

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace tarn::engine::ui {

class FocusFrameMarker : public Component {
 public:
  // The control the frame is drawn round now; null when it surrounds nothing.
  void Surround(GameObject* control) { surrounded_ = Ref<GameObject>(control); }
  GameObject* surrounded() const { return surrounded_.Get(); }

  // The control an active, enabled marker surrounds; null when none does.
  static GameObject* Current();

 private:
  Ref<GameObject> surrounded_;
};

}  // namespace tarn::engine::ui
