#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace tarn::engine {
class Application;
}

namespace tarn::engine::ui {

class BaseRaycaster;
class Canvas;
class EventSystem;
class Graphic;
class LayoutGroup;
class LocalizedLabel;
class MaskableGraphic;
class RectMask2D;
class RectTransform;
class Selectable;

// What the interface keeps per application: the enabled canvases, raycasters,
// selectables and event systems, the queues of layouts and meshes to rebuild late
// in the frame, and the localisation hook. Lives in the application's state.
struct UIRegistry {
  std::vector<Canvas*> canvases;  // enable order
  std::vector<BaseRaycaster*> raycasters;
  std::vector<Selectable*> selectables;  // the engine's order: removal moves the last into the gap
  std::vector<EventSystem*> eventSystems;
  std::vector<LayoutGroup*> layoutGroups;
  std::vector<RectMask2D*> rectMasks;
  std::vector<LocalizedLabel*> localizedLabels;
  std::vector<Ref<RectTransform>> layoutQueue;
  std::vector<Ref<Graphic>> graphicQueue;
  std::function<std::optional<std::string>(std::string_view key)> localizedTextResolver;
  Event<> willRenderCanvases;
  int nextRenderOrder = 0;
  bool performingLayout = false;
  bool updating = false;
  bool clipping = false;  // some graphic may be culled by a 2D rect mask
  Subscription frameStep;
  // Snapshots the canvas update walks (a callback may enable or disable a canvas or a
  // control); kept so a frame reuses their storage instead of allocating.
  std::vector<Canvas*> canvasSnapshot;
  std::vector<LayoutGroup*> layoutGroupSnapshot;
  std::vector<Selectable*> selectableSnapshot;
  // The clipping pass's path of rect-mask rectangles, grouped per object, and the
  // objects above a canvas, kept for their storage.
  std::vector<Rect> clipRects;
  std::vector<std::size_t> clipGroups;
  std::vector<const Transform*> clipAncestors;
  // The graphics the clipping pass culled, and the objects that hold or are above a
  // culled graphic or an enabled rect mask: the only places outside a mask where the
  // pass has anything to do.
  std::vector<Ref<MaskableGraphic>> culledGraphics;
  std::vector<const Transform*> clipInteresting;  // sorted
  // Open `RaycastReuse` scopes, and the number of the outermost one (0 before any).
  int raycastReuseDepth = 0;
  std::uint64_t raycastReuseScope = 0;

  // The registry of the application that owns `object` (the current one when the
  // object belongs to none).
  static UIRegistry& Of(const Object& object);
  static UIRegistry& Current();

  // Hooks the canvas update into the end of every frame of `app` (once).
  void EnsureFrameStep(Application& app);
  // Layouts, clipping, transitions and dirty meshes, in that order.
  void UpdateCanvases();
  void ProcessLayoutQueue();
  void ProcessGraphicQueue();
};

template <class T>
void AddUnique(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveValue(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace tarn::engine::ui
