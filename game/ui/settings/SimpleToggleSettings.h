#pragma once

#include <array>

#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PersistentEvent.h"
#include "engine/ui/ScreenView.h"

namespace tarn::engine::ui {
class Image;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

// What the sprite check-mark toggles share: a marked flag, the click the player marks
// them with, and a look drawn from two sprites (marked, unmarked) with black text on
// the marked one. Unmarking the rest of a row is the owner's work.
class SpriteCheckmarkToggle : public engine::Component,
                              public engine::ui::IPointerClickHandler,
                              public engine::ui::IScreenViewDescribed {
 public:
  // 0 marked, 1 unmarked.
  std::array<engine::SpritePtr, 2> clickSprites;
  engine::Ref<engine::ui::Image> mainImage;
  engine::Ref<engine::ui::TextGraphic> textToggle;  // optional
  bool clicked = false;
  // Raised when the player marks the toggle (never for one already marked).
  engine::ui::PersistentEvent<> click;

  // Marks the toggle; nothing when it already is.
  void OnCheckMark();
  // Unmarks it and draws the unmarked look, also when it already was.
  void OffCheckmark();
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;

  // Makes the toggle reachable by the controller navigation.
  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

  std::string ScreenKind() const override { return "Toggle"; }
  std::string ScreenState() const override { return clicked ? "on" : "off"; }

 protected:
  virtual void DrawLook(bool marked);
};

// A tab of a screen: marks itself at start when startClicked.
class SimpleTogglePart : public SpriteCheckmarkToggle {
 public:
  bool startClicked = false;

  void Start() override;
  bool WantsFrameCallbacks() const override { return true; }

  std::string ScreenKind() const override { return "Tab"; }
  std::string ScreenState() const override { return "interactable"; }
  bool ScreenSelected() const override { return clicked; }
};

// One choice of a settings row; `index` is the value the row's owner reads.
class SimpleToggleSettings : public SpriteCheckmarkToggle {
 public:
  int index = 0;
  engine::Ref<engine::ui::Image> secondImage;  // optional, coloured as the text

 protected:
  void DrawLook(bool marked) override;
};

}  // namespace tarn
