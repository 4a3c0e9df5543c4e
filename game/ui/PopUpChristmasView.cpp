/*
 * Builds the invitation's labels and logo and gives the controller setters to change them. AddTo
 * creates the parts, stores them in a new view, and adds a PopUpChristmasController that points to
 * this view and holds the translation keys. From then on the controller's refreshes drive the
 * setters.
 */
#include "game/ui/PopUpChristmasView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/PopUpChristmasController.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

PopUpChristmasView& PopUpChristmasView::SetEnableAdsLogo(bool enabled) {
  if (engine::ui::Image* logo = _imageAdsLogo.Get()) logo->gameObject()->SetActive(enabled);
  return *this;
}

PopUpChristmasView& PopUpChristmasView::SetTetxtPumpkinCount(std::string_view text) {
  if (engine::ui::RichText* label = _textEventCount.Get()) label->SetText(text);
  return *this;
}

// Takes a translation key, where the count and time setters take finished text. An empty key is
// replaced by EmptyKey.
PopUpChristmasView& PopUpChristmasView::SetTextFirstRaceIsFree(std::string_view key) {
  if (engine::ui::LocalizedLabel* label = _textFirstRaceIsFree.Get())
    label->SetKey(std::string(key.empty() ? EmptyKey : key));
  return *this;
}

PopUpChristmasView& PopUpChristmasView::SetTextTimeLeft(std::string_view text) {
  if (engine::ui::RichText* label = _textTimeLeft.Get()) label->SetText(text);
  return *this;
}

PopUpChristmasView& PopUpChristmasView::SetButtonInteractable(bool interactable) {
  if (engine::ui::Button* button = _button.Get()) button->SetInteractable(interactable);
  return *this;
}

PopUpChristmasView* PopUpChristmasView::AddTo(engine::GameObject& popUpRoot,
                                              engine::ui::RectTransform& content, engine::ui::Button& play) {
  auto* view = popUpRoot.AddComponent<PopUpChristmasView>();
  // The "0/0" here and the empty time below stand until the controller's first refresh.
  view->_textEventCount =
      UiBuilder::AddLabel(&content, "EventCount", "0/0", "", {0.0F, 60.0F}, {400.0F, 70.0F}, 56.0F);
  view->_textTimeLeft = UiBuilder::AddLabel(&content, "TimeLeft", "", "", {0.0F, -20.0F}, {600.0F, 50.0F});
  engine::ui::TextLabel* free = UiBuilder::AddLabel(&content, "FirstRaceIsFree", "First run is free!",
                                                    "PopUp_FirstRunFree", {0.0F, -90.0F}, {700.0F, 50.0F});
  // The view keeps the localised label and not the text itself, because the controller switches
  // between two keys.
  view->_textFirstRaceIsFree = free->gameObject()->GetComponent<engine::ui::LocalizedLabel>();

  auto* playRect = play.gameObject()->GetComponent<engine::ui::RectTransform>();
  engine::ui::RectTransform* logo =
      UiBuilder::Child(playRect, "AdsLogo", UiBuilder::Left, {40.0F, 0.0F}, {56.0F, 56.0F});
  view->_imageAdsLogo = UiBuilder::AddImage(logo, UiBuilder::Sprite("AdsLogo", {56.0F, 56.0F}));
  // Hidden until a refresh finds that the next race needs an ad.
  logo->gameObject()->SetActive(false);
  view->_button = &play;

  auto* controller = popUpRoot.AddComponent<PopUpChristmasController>();
  // The controller's _popUp is not set here: its Awake looks for the PopUp on the same root.
  // Without one the texts still refresh, but no Type is set.
  controller->_christmasView = view;
  controller->_firstText = "PopUp_FirstRunFree";
  controller->_timeLeft = "PopUp_TimeLeft";
  controller->_watchVideoText = "PopUp_WatchVideo";
  // The units also pass through GetTranslation before they are shown, just as the longer keys do.
  controller->_dayText = "d";
  controller->_hourText = "h";
  return view;
}

}  // namespace tarn
