#pragma once

// The labels, ads logo and play button of a seasonal event pop-up. Each setter returns
// the view so that a refresh reads as one chain.

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace tarn::engine::ui {
class Button;
class Image;
class LocalizedLabel;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class PopUpView : public engine::Component {
 public:
  // The key a localised label shows when it is given none.
  static constexpr std::string_view EmptyKey = "Empty";

  engine::Ref<engine::ui::RichText> _textPumpkinCount;
  engine::Ref<engine::ui::LocalizedLabel> _textFirstRaceIsFree;
  engine::Ref<engine::ui::RichText> _textTimeLeft;
  engine::Ref<engine::ui::Image> _imageAdsLogo;
  engine::Ref<engine::ui::Button> _button;

  PopUpView& SetTetxtPumpkinCount(std::string_view text);
  PopUpView& SetTextTimeLeft(std::string_view text);
  PopUpView& SetEnableAdsLogo(bool enabled);
  PopUpView& SetButtonInteractable(bool interactable);
  PopUpView& SetTextFirstRaceIsFree(std::string_view key);

  bool WantsFrameCallbacks() const override { return false; }
};

// The play buttons of the three seasonal pop-ups. Each remembers, until the game is
// closed, that it was pressed; the main menu's automatic offers read the flags.
template <class Tag>
class PopUpPlayButton : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> _button;

  // False when the game starts; never saved.
  static bool& PlayPressed();

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

namespace popup_detail {
struct Halloween;
struct SakuraSpirit;
struct Winter;
}  // namespace popup_detail

using PopUpHalloweenPlayButton = PopUpPlayButton<popup_detail::Halloween>;
using PopUpSakuraSpiritButton = PopUpPlayButton<popup_detail::SakuraSpirit>;
using PopUpWinterPlayButton = PopUpPlayButton<popup_detail::Winter>;

extern template class PopUpPlayButton<popup_detail::Halloween>;
extern template class PopUpPlayButton<popup_detail::SakuraSpirit>;
extern template class PopUpPlayButton<popup_detail::Winter>;

}  // namespace tarn
