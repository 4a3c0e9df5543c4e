#pragma once

// A panel with an open and a closed look: the open button shows the visible state and
// hides the hidden one, the close button the opposite.

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace tarn::engine::ui {
class Button;
}

namespace tarn {

class UtilityPanel : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> _openButton;
  engine::Ref<engine::ui::Button> _closeButton;
  engine::Ref<engine::GameObject> _visibleState;
  engine::Ref<engine::GameObject> _hiddenState;

  void Awake() override;
  void OnDestroy() override;
  void Open() { Show(true); }
  void Close() { Show(false); }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Show(bool open);

  std::uint64_t openListener_ = 0;
  std::uint64_t closeListener_ = 0;
};

// A studio probe whose start does nothing: it carries no behaviour.
class MemoryCheck : public engine::Component {
 public:
  void Start() override {}
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
