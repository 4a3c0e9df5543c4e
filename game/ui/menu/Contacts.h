#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace tarn::engine::ui {
class Button;
}

namespace tarn {

// The main menu's contacts button: opens the hub's link confirmation for the makers'
// social channel and shows its bonus badge until the player has once followed it.
class Contacts : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> button;
  // The link to open: the hub's social-channel link.
  std::string link;
  // The bonus badge, shown while the link bonus is still to be had.
  engine::Ref<engine::GameObject> firstLink;

  void Click();
  void UpdateFirstLinkReward();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  // Only this listener goes when the button's owner becomes inactive: the button's
  // other run-time listeners (its click sound) stay.
  std::uint64_t clickListener_ = 0;
};

}  // namespace tarn
