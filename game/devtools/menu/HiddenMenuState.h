#pragma once

// The hidden menu's per-application state, shared by its start-up part and its window.

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "game/devtools/menu/HiddenMenu.h"
#include "game/devtools/menu/HiddenMenuSettings.h"

namespace tarn::engine::ui {
class Canvas;
}

namespace tarn {

struct HiddenMenuState {
  engine::Ref<engine::ui::Canvas> RootCanvas;
  engine::Ref<HiddenMenuBehaviour> _behaviour;
  std::shared_ptr<HiddenMenu::HiddenWindow> _currentWindow;
  std::shared_ptr<HiddenMenuSettings> _settings;
  std::optional<std::vector<StaticExtension>> extensions;  // a test's blocks
};

}  // namespace tarn
