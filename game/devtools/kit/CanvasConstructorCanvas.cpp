// The kit's canvases and layer: the one part of the kit a build without the developer
// tools compiles, for the hidden menu's empty root canvas.

#include "engine/ui/Canvas.h"

#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "game/devtools/kit/CanvasConstructor.h"

namespace tarn {

namespace {

// The flag, not the number, marks the lookup as done, so whatever number it gave, -1 included, is
// kept without asking again.
struct KitLayer {
  int layer = -1;
  bool looked = false;
};

}  // namespace

int CanvasConstructor::layer() {
  KitLayer& state = engine::Statics<KitLayer>();
  if (!state.looked) {
    state.layer = engine::LayerMask::NameToLayer("UI");
    state.looked = true;
  }
  return state.layer;
}

// Returns the canvas together with its rect, so a caller can set sorting or reparent it without
// another component lookup. The object gets no parent and no sorting order here; both are left to
// the caller.
std::pair<engine::ui::Canvas*, engine::ui::RectTransform*> CanvasConstructor::CreateCanvas(
    std::string name, engine::ui::RenderMode mode) {
  engine::GameObject* object = engine::ui::CreateUIObject(std::move(name));
  object->SetLayer(layer());
  auto* canvas = object->AddComponent<engine::ui::Canvas>();
  canvas->SetRenderMode(mode);
  object->AddComponent<engine::ui::GraphicRaycaster>();
  auto* scaler = object->AddComponent<engine::ui::CanvasScaler>();
  // No reference resolution is given, so scaling works from the scaler's own default.
  scaler->SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetScreenMatchMode(engine::ui::CanvasScaler::ScreenMatchMode::Expand);
  return {canvas, object->GetComponent<engine::ui::RectTransform>()};
}

// Builds on the two-value overload, which this one needs for its canvas pointer, and hands back
// the rect alone.
engine::ui::RectTransform* CanvasConstructor::CreateCanvas(std::string name, engine::ui::RenderMode mode,
                                                           int sortingOrder) {
  auto [canvas, rect] = CreateCanvas(std::move(name), mode);
  canvas->SetSortingOrder(sortingOrder);
  return rect;
}

}  // namespace tarn
