#pragma once

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "game/ui/menu/ModeButtonCustomBehaviour.h"

namespace tarn::engine::ui {
class Image;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

// The patrol button of the mode screen: locked, greyed and showing the chase stars
// collected until the player owns the premium police car.
class UnlockModeButton : public ModeButtonCustomBehaviour {
 public:
  static constexpr float LockedSaturation = 0.1f;

  engine::Ref<engine::ui::Image> _icon;
  engine::Ref<engine::GameObject> _blocker;  // the lock drawn over the button
  engine::Ref<engine::ui::RichText> _starsCountText;
  engine::MaterialPtr material;
  bool isEnadleMode = false;

  void OnCreated() override;
  void OnButtonClick() override;
  void OnEnable() override;
  void ResetMode();
  void DesaturateToggle(bool value);
  void SetStarsResult();
};

// The mode screen's hint of the stars still needed for the patrol.
class PatrolUnlockHint : public engine::Component {
 public:
  static constexpr const char* PhraseName = "PatrolUnlockHint";
  static constexpr const char* Fallback = "Earn {0} stars in Chase to unlock Patrol ({1}/{0})";

  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }

  // The phrase with {0} and {1} filled in; a phrase that is not a valid format gives the fallback's.
  static std::string Format(const std::string& phrase, int needed, int collected);
};

}  // namespace tarn
