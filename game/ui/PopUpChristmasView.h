#pragma once

// The labels, ads logo and play button of the Christmas invitation. Each setter returns
// the view so that a refresh reads as one chain; a part left unassigned is skipped.

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace tarn::engine::ui {
class Button;
class Image;
class LocalizedLabel;
class RectTransform;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class PopUpChristmasView : public engine::Component {
 public:
  // The key a localised label shows when it is given none.
  static constexpr std::string_view EmptyKey = "Empty";

  engine::Ref<engine::ui::RichText> _textEventCount;
  engine::Ref<engine::ui::LocalizedLabel> _textFirstRaceIsFree;
  engine::Ref<engine::ui::RichText> _textTimeLeft;
  engine::Ref<engine::ui::Image> _imageAdsLogo;
  engine::Ref<engine::ui::Button> _button;

  PopUpChristmasView& SetEnableAdsLogo(bool enabled);
  PopUpChristmasView& SetTetxtPumpkinCount(std::string_view text);
  PopUpChristmasView& SetTextFirstRaceIsFree(std::string_view key);
  PopUpChristmasView& SetTextTimeLeft(std::string_view text);
  PopUpChristmasView& SetButtonInteractable(bool interactable);

  // The invitation's own part of a pop-up template: the count, time and free-race
  // labels under `content`, the ads logo on `play`, and the view with its controller
  // on the pop-up's root (which carries the PopUp). Returns the view.
  static PopUpChristmasView* AddTo(engine::GameObject& popUpRoot, engine::ui::RectTransform& content,
                                   engine::ui::Button& play);

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
