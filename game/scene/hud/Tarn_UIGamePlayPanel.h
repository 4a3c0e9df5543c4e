#pragma once

#include <array>
#include <string>

#include "engine/core/Object.h"

namespace tarn::engine::ui {
class Image;
class RichText;
class Slider;
}  // namespace tarn::engine::ui

namespace tarn {

class Tarn_PlayerHandler;

// The road modes' driving HUD: the money earned so far, the current high-speed time,
// the near-miss combo and the damage of the bound car. A steady HUD builds no strings:
// texts are rewritten only when their value changes, and the damage percent comes
// from strings made when the panel is created.
class Tarn_UIGamePlayPanel : public engine::Component {
 public:
  static constexpr float HiddenSlide = -500.0F;  // x offset of a slid-out badge
  static constexpr float BadgeSlideRate = 5.0F;  // fraction of the way per second
  static constexpr std::size_t LabelRoom = 32;   // bytes each counter label holds room for

  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::ui::RichText> score;
  engine::Ref<engine::ui::RichText> combo;
  engine::Ref<engine::ui::RichText> highSpeed;
  engine::Ref<engine::ui::RichText> damageText;
  engine::Ref<engine::ui::Slider> damageSlider;
  engine::Ref<engine::GameObject> _stats;
  engine::Ref<Tarn_PlayerHandler> player;

  // Binds the player's car; shows the damage bar and its percent only when the car can crash.
  void Activate(Tarn_PlayerHandler* player);
  void Deactivate();
  // Shows or hides the money, combo and high-speed block; modes call it before Activate.
  void SetStatsPanelState(bool isActive);

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  bool StatsShown() const;
  void SlideBadge(engine::ui::Image* badge, bool shown, float& offset) const;

  engine::Ref<engine::ui::Image> comboMImage;
  float _comboSlide = 0.0F;
  engine::Ref<engine::ui::Image> highSpeedImage;
  float _highSpeedSlide = 0.0F;
  std::array<std::string, 101> _percentageCache;
  float lastMoney = 0.0F;
  float lastSpeed = 0.0F;
  int lastCombo = 0;
};

}  // namespace tarn
