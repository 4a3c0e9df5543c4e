#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/render/Sprite.h"

namespace tarn::engine::ui {
class Button;
class Image;
class RectTransform;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

// One tile of the car strip: the car's picture and name, a highlight while it is the
// car in the garage, and, for a car not owned, a dimmed picture under a locked overlay
// with the badge of how the car is obtained.
class CarStripItem : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> _button;
  engine::Ref<engine::ui::Image> _icon;
  engine::Ref<engine::ui::RichText> _label;
  engine::Ref<engine::GameObject> _selectedState;        // the current car, owned (or no locked highlight)
  engine::Ref<engine::GameObject> _selectedLockedState;  // the current car, not owned
  engine::Ref<engine::GameObject> _lockedState;
  engine::Ref<engine::ui::Image> _badge;
  engine::Ref<engine::ui::Image> _tierBackground;
  engine::Ref<engine::GameObject> _shine;
  float _lockedIconAlpha = 0.45F;  // picture opacity of a car not owned
  std::string _carKey;
  std::function<void(const std::string&)> _onClick;
  bool _isSelected = false;
  bool _isOwned = true;
  engine::SpritePtr _badgeSprite;

  const std::string& CarKey() const { return _carKey; }
  engine::ui::RectTransform* Rect() const;

  // The label shows the key until a display name is set; the tile starts unselected.
  void Setup(std::string_view carKey, std::function<void(const std::string&)> onClick);
  void SetSelected(bool selected);
  void SetOwned(bool owned);
  void SetName(std::string_view text);
  // Pictures change only when both the image and the sprite exist.
  void SetIcon(const engine::SpritePtr& sprite);
  void SetBadge(const engine::SpritePtr& sprite);
  void SetTier(const engine::SpritePtr& background, bool shine);

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void ApplySelected();
  void ApplyLocked();
  void OnClick();

  std::uint64_t _listener = 0;
};

}  // namespace tarn
