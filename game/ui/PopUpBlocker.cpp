#include "game/ui/PopUpBlocker.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"

namespace tarn {

engine::ui::Button* MakePopUpBlocker(engine::ui::RectTransform* shade, engine::ui::Button* close) {
  engine::GameObject* go = shade->gameObject();
  // Its own canvas marks it as the pop-up's shade; a nested canvas takes rays only
  // through a raycaster of its own.
  go->AddComponent<engine::ui::Canvas>();
  go->AddComponent<engine::ui::GraphicRaycaster>();
  auto* button = go->AddComponent<engine::ui::Button>();
  button->SetTransition(engine::ui::Selectable::Transition::None);
  if (close != nullptr) button->onClick.AddPersistentListener(close, "Press", [close] { close->Press(); });
  return button;
}

}  // namespace tarn
