/*
 * Shows one car tile and reports its clicks with the car's key. The setters store selection,
 * ownership and badge, then the two Apply methods derive which overlays are on, so the setters can
 * come in any order after Setup. Parts that are not wired up are skipped.
 */
#include "game/ui/menu/CarStripItem.h"

#include <utility>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tarn {

namespace {
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* go = object.Get()) go->SetActive(active);
}
}  // namespace

engine::ui::RectTransform* CarStripItem::Rect() const {
  return gameObject()->GetComponent<engine::ui::RectTransform>();
}

void CarStripItem::Awake() {
  if (engine::ui::Button* button = _button.Get())
    _listener = button->onClick.AddListener([this] { OnClick(); });
}

// The listener captures `this`, so it must not outlive the tile.
void CarStripItem::OnDestroy() {
  if (engine::ui::Button* button = _button.Get()) button->onClick.RemoveListener(_listener);
}

void CarStripItem::OnClick() {
  if (_onClick) _onClick(_carKey);
}

// The key serves as the label until SetName replaces it. Selection is reset, but ownership, icon,
// badge and tier stay, so a reused tile needs those set again.
void CarStripItem::Setup(std::string_view carKey, std::function<void(const std::string&)> onClick) {
  _carKey = std::string(carKey);
  _onClick = std::move(onClick);
  SetName(carKey);
  SetSelected(false);
}

void CarStripItem::SetSelected(bool selected) {
  _isSelected = selected;
  ApplySelected();
}

void CarStripItem::SetOwned(bool owned) {
  _isOwned = owned;
  // Ownership also decides which of the two selection overlays is shown.
  ApplySelected();
  ApplyLocked();
  if (engine::ui::Image* icon = _icon.Get()) {
    engine::Color color = icon->color();
    color.a = owned ? 1.0F : _lockedIconAlpha;
    icon->SetColor(color);
  }
}

void CarStripItem::SetName(std::string_view text) {
  if (engine::ui::RichText* label = _label.Get()) label->SetText(text);
}

void CarStripItem::SetIcon(const engine::SpritePtr& sprite) {
  engine::ui::Image* icon = _icon.Get();
  // A null sprite leaves the previous picture in place.
  if (icon != nullptr && sprite) icon->SetSprite(sprite);
}

void CarStripItem::SetBadge(const engine::SpritePtr& sprite) {
  _badgeSprite = sprite;
  engine::ui::Image* badge = _badge.Get();
  if (badge != nullptr && sprite) badge->SetSprite(sprite);
  // A null badge leaves the old sprite in the image, but the overlay state must follow the new
  // value.
  ApplyLocked();
}

void CarStripItem::SetTier(const engine::SpritePtr& background, bool shine) {
  if (engine::ui::Image* tier = _tierBackground.Get()) {
    tier->gameObject()->SetActive(background != nullptr);
    if (background) tier->SetSprite(background);
  }
  SetActive(_shine, shine && background != nullptr);
}

// Without a separate locked variant, the one selection overlay serves owned and locked cars alike.
void CarStripItem::ApplySelected() {
  if (!_selectedLockedState) {
    SetActive(_selectedState, _isSelected);
    return;
  }
  SetActive(_selectedState, _isSelected && _isOwned);
  SetActive(_selectedLockedState, _isSelected && !_isOwned);
}

// A tile with a badge image but no badge for its open type shows no overlay: an empty
// frame would say nothing about how to get the car.
void CarStripItem::ApplyLocked() {
  SetActive(_lockedState, !_isOwned && (!_badge || _badgeSprite != nullptr));
}

}  // namespace tarn
