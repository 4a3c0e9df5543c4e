#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Dropdown.h"

namespace tarn {

// Fills a drop-down with the localisation package's languages when created, keeping
// the selected entry where the new list allows.
class LanguageDropdown : public engine::Component {
 public:
  engine::ui::Dropdown* dropdown = nullptr;

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
