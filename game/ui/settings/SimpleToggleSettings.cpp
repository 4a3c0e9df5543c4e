/*
 * Draws a marked flag as a sprite and an ink colour: a press or a tab's Start sets the flag
 * through OnCheckMark, and the virtual DrawLook repaints from it.
 */
#include "game/ui/settings/SimpleToggleSettings.h"

#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/input/NavigableClickTarget.h"

namespace tarn {

namespace {
engine::Color InkFor(bool marked) { return marked ? engine::Color::black() : engine::Color::white(); }
}  // namespace

void SpriteCheckmarkToggle::OnCheckMark() {
  if (clicked) return;
  clicked = true;
  DrawLook(true);
}

void SpriteCheckmarkToggle::OffCheckmark() {
  clicked = false;
  DrawLook(false);
}

void SpriteCheckmarkToggle::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
  if (clicked) return;
  // Listeners run before the mark, so they still see `clicked` false. If one marks this toggle
  // itself, the call below returns at once.
  click.Invoke();
  OnCheckMark();
}

void SpriteCheckmarkToggle::Awake() { NavigableClickTarget::Ensure(gameObject()); }

void SpriteCheckmarkToggle::DrawLook(bool marked) {
  if (engine::ui::Image* image = mainImage.Get()) image->SetSprite(clickSprites[marked ? 0 : 1]);
  if (engine::ui::TextGraphic* text = textToggle.Get()) text->SetColor(InkFor(marked));
}

void SimpleTogglePart::Start() {
  if (startClicked) OnCheckMark();
}

void SimpleToggleSettings::DrawLook(bool marked) {
  // The base draws the sprite and text first; this adds the second image.
  SpriteCheckmarkToggle::DrawLook(marked);
  if (engine::ui::Image* image = secondImage.Get()) image->SetColor(InkFor(marked));
}

}  // namespace tarn
