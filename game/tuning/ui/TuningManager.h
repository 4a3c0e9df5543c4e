/*
 * Declares the controller that ties the tuning screen together. The code that builds the scene
 * fills the public references, the public state records the chosen category, group entry and
 * reward count, and the private part holds the view being edited. Other code reaches that view
 * through CurrentCategoryView. RefreshBuyButton and SetTuningPrice both end in ShowBuyButton with
 * the button shown, and only the second asks for analytics.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/tuning/TuningInfo.h"
#include "game/tuning/properties/TuningType.h"
#include "game/tuning/ui/TuningPanel.h"

namespace tarn::engine {
class TouchPad;
}  // namespace tarn::engine

namespace tarn::engine::ui {
class Button;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {
class CarRoot;
class MenuCamera;
struct CameraPositionData;
}  // namespace tarn

namespace tarn::TuningUI {

class CareerPartButton;
class SwitchButtonsPanel;
class TLEPartButton;
class TuningCategoryGroupPanel;
class TuningCategoryPanel;
class TuningCategoryView;

// The tuning screen over the garage: the group level, then a category whose view
// edits the shown car live; a buy button takes the view's price and the view saves.
class TuningManager : public ScriptInitialize {
 public:
  static constexpr int RewardMoney = 3500;  // what one rewarded ad pays, whatever PriceForReward says
  static constexpr float RimsPaintSensitivity = 1.5F;
  // The builder also writes this to the touch pad when it creates it, so the pad starts with this
  // value before SetTouchSensitivity first runs.
  static constexpr float DefaultSensitivity = 10.0F;

  // ---- scene values ----
  engine::Ref<tarn::MenuCamera> virtualcameraMain;
  std::shared_ptr<tarn::CameraPositionData> _cameraPositionsData;
  std::shared_ptr<TuningPanelData> _panelsData;
  engine::Ref<TuningCategoryGroupPanel> _categoryGroupSelectionPanel;
  engine::Ref<TuningCategoryPanel> _categorySelectionPanel;
  engine::Ref<CareerPartButton> _carrerPartButton;
  engine::Ref<TLEPartButton> _tlePartButton;
  // A list of pairs because one view can serve several categories: the parts view is entered
  // thirteen times with the same pointer, once per category. TuningCategory::None gets no entry,
  // so a lookup has to cope with a miss.
  std::vector<std::pair<TuningCategory, engine::Ref<TuningCategoryView>>> _availableCategories;
  std::vector<engine::Ref<TuningPanel>> allPanels;
  // The builder puts the menu hub's main panel here; these are plain objects, without the IsActive
  // flag that the entries of allPanels carry.
  std::vector<engine::Ref<engine::GameObject>> inactivePanels;
  engine::Ref<engine::GameObject> backToTuning;
  engine::Ref<engine::ui::Button> buyButton;
  engine::Ref<engine::ui::RichText> buybuttonText;
  engine::Ref<engine::ui::Button> rewardButton;
  engine::Ref<engine::ui::RichText> rewardText;
  engine::Ref<SwitchButtonsPanel> switchButtonsPanel;
  engine::AudioClipPtr ClickToFirstCategory, ClickToSecondCategory, ClickBuy, ClickPaintReturn,
      ClickDetailReturn;
  engine::Ref<engine::TouchPad> touchpad;
  int PriceForReward = 3500;  // money one rewarded ad counts as

  // ---- state ----
  engine::Ref<tarn::CarRoot> currentCar;  // written by the main menu
  TuningCategory SelectedCategory = TuningCategory::None;
  // Owns nothing and starts null. It is valid only as long as the OpenPanels entry it points to,
  // so a vector holding that entry must not grow or be replaced while this is set.
  const OpenPanels* openPanel = nullptr;
  int rewardCounts = 0;

  // Gives a borrowed pointer, which is null as long as no view has been set, so callers have to
  // check it.
  TuningCategoryView* CurrentCategoryView() const { return _currentCategoryView.Get(); }

  void OpeningTuningCanvas();
  void CloseTuningCanvas();
  void ChangeMainCategory(TuningCategoryGroup category);
  void ShowCategoryPanels(TuningCategory selectedCategory, bool sound);
  void Return();
  void Show(Panel panel);
  void Close();
  void ShowBuyButton(bool show, bool needAnalytic);
  void RefreshBuyButton() { ShowBuyButton(true, false); }
  void SetTuningPrice() { ShowBuyButton(true, true); }
  void BuyDetail();
  void RewardVideo();
  void TuningExtraMoney();
  void ShowCareerPartButton(const GameItemInfoPtr& globalGameItem);
  void ShowTLEPartButton(const GameItemInfoPtr& globalGameItem);
  void HideCareerPartButton();
  void HideTLEPartButton();
  void Sound(const engine::AudioClipPtr& audioClip);

  // The purchase's analytics category; none for kinds that send no event.
  static std::optional<AnalyticTuningPart> AnalyticTuning(TuningType type);
  static std::optional<AnalyticTuningPart> AnalyticCategory(TuningCategory category);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SendTuningAnalytics(int price);
  void LessMoney(int price);
  void PulseBuyButton();
  void SetTouchSensitivity(float sensitivity);

  engine::Ref<TuningCategoryView> _currentCategoryView;
  engine::Subscription _groupSelected, _categorySelected, _returned;
  std::uint64_t _buyListener = 0, _rewardListener = 0;
};

}  // namespace tarn::TuningUI
