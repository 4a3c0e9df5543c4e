#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace tarn {

// A button that opens a configured link with the system's link handler.
class OpenLinkButton : public engine::Component {
 public:
  engine::ui::Button* button = nullptr;
  std::string url;

  void OnEnable() override;
  void OnDisable() override;
  // The editor's validation: takes the button of the same object when none is set.
  void OnValidate();

  void OnButtonClick();
  bool WantsFrameCallbacks() const override { return false; }

 private:
  std::uint64_t listener_ = 0;
};

}  // namespace tarn
