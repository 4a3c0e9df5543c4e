/*
 * Takes the control from the first enabled marker that surrounds something; enabled but empty
 * markers do not end the search.
 */
#include "engine/ui/FocusFrameMarker.h"

#include "engine/core/GameObject.h"

namespace tarn::engine::ui {

GameObject* FocusFrameMarker::Current() {
  for (const FocusFrameMarker* marker : FindObjectsOfType<FocusFrameMarker>())
    if (marker->enabled())
      if (GameObject* control = marker->surrounded()) return control;
  return nullptr;
}

}  // namespace tarn::engine::ui
