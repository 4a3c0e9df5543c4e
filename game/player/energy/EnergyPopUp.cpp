/*
 * Builds the energy pop-up's object tree in code and runs it: showing, hiding, and the rewarded ad
 * that refills energy. RegisterTemplate wires the references that Awake later uses to attach its
 * listeners. A tap travels from the button through the item's Click event to OnItemClick, which
 * requests an ad, and the ad's completion grants the energy and closes the pop-up. Visibility
 * lives in the canvas group alone, so the object stays active while hidden.
 */
#include "game/player/energy/EnergyPopUp.h"

#include <functional>
#include <utility>

#include "engine/core/Resources.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

namespace {

// Only a tap by the player counts as UserClick; MainMenu, Race and GameOverPanel are all reported
// as Auto.
EnergyShowType ShowTypeOf(ShownedType source) {
  return source == ShownedType::UserClick ? EnergyShowType::UserClick : EnergyShowType::Auto;
}

engine::ui::RichText* AddLabel(engine::ui::RectTransform* parent, std::string name, std::string text) {
  auto* label =
      engine::ui::AddUIChild(parent, std::move(name))->gameObject()->AddComponent<engine::ui::TextLabel>();
  label->SetText(std::move(text));
  return label;
}

}  // namespace

// ---- one offer ----

void EnergyUIItem::Awake() {
  if (engine::ui::Button* button = ClickButton.Get())
    clickListener_ = button->onClick.AddListener([this] { Click.Invoke(EnergyType); });
}

void EnergyUIItem::OnDestroy() {
  // The listener captures this, so it must go with the component. The button may already be gone,
  // hence the check.
  if (engine::ui::Button* button = ClickButton.Get()) button->onClick.RemoveListener(clickListener_);
}

void EnergyUIItem::SetData(const EnergyServiceConfig::EnergyData&, int ADSRestore) {
  // Inside this class the member EnergyType hides the enum of the same name, so the enum has to be
  // written with its namespace. With ADSRestore at 3 the label reads "3x".
  if (EnergyType != tarn::EnergyType::ADS) return;
  if (engine::ui::RichText* text = restoreText.Get()) text->SetText(engine::FormatString("{0}x", ADSRestore));
}

void EnergyUIItem::SetSettings(const EnergyUIItemData& data) {
  _data = data;
  EnergyType = data.EnergyConfig;
  if (engine::ui::Image* image = MainContentImage.Get()) image->SetSprite(data.Sprite);
}

// ---- the pop-up ----

void EnergyPopUp::RegisterTemplate() {
  // The lambda only describes how to build the tree. The template has to be registered before the
  // energy service loads it by the same path, or the service runs without a pop-up.
  engine::Resources::RegisterTemplate(std::string(TemplatePath), [] {
    using namespace engine::ui;
    engine::GameObject* root = CreateUIObject("[EnergyPopUp]");
    // Over the menu and the career screen (20) it is opened from, under the loading
    // screen (100): made at boot, it would otherwise draw under every later canvas.
    constexpr int kPopUpOrder = 30;
    root->AddComponent<Canvas>()->SetSortingOrder(kPopUpOrder);
    auto* group = root->AddComponent<CanvasGroup>();
    auto* rootRect = root->GetComponent<RectTransform>();

    auto* backgroundImage = AddUIChild(rootRect, "Background")->gameObject()->AddComponent<Image>();
    RectTransform* contentRect = AddUIChild(rootRect, "Content");

    RectTransform* adsRect = AddUIChild(contentRect, "AdsItem");
    auto* adsImage = adsRect->gameObject()->AddComponent<Image>();
    auto* adsButton = adsRect->gameObject()->AddComponent<Button>();
    auto* adsItem = adsRect->gameObject()->AddComponent<EnergyUIItem>();
    adsItem->EnergyType = tarn::EnergyType::ADS;
    adsItem->ClickButton = adsButton;
    adsItem->MainContentImage = adsImage;
    adsItem->valueText = AddLabel(adsRect, "Value", "AD");
    adsItem->restoreText = AddLabel(adsRect, "Restore", "");

    RectTransform* closeRect = AddUIChild(contentRect, "Close");
    closeRect->gameObject()->AddComponent<Image>();
    auto* closeButton = closeRect->gameObject()->AddComponent<Button>();

    RectTransform* currencyRect = AddUIChild(rootRect, "Currency");
    AddLabel(currencyRect, "Money", "");

    auto* popUp = root->AddComponent<EnergyPopUp>();
    popUp->canvasGroup = group;
    popUp->close = closeButton;
    // Awake subscribes to the offers in this list and SetConfig updates them, so an offer left out
    // would neither react to taps nor show its amount.
    popUp->energyItems.emplace_back(adsItem);
    popUp->currency = currencyRect->gameObject();
    popUp->background = backgroundImage;
    popUp->content = contentRect;
    return root;
  });
}

void EnergyPopUp::Awake() {
  for (const engine::Ref<EnergyUIItem>& ref : energyItems) {
    if (EnergyUIItem* item = ref.Get())
      itemSubscriptions_.push_back(
          item->Click.Subscribe([this](tarn::EnergyType type) { OnItemClick(type); }));
  }
  // The overload without an argument is used because nothing was open yet, so no close event may
  // be reported.
  Hide();
  if (engine::ui::Button* button = close.Get())
    closeListener_ = button->onClick.AddListener([this] { Close(); });
  if (engine::GameObject* counter = currency.Get()) counter->SetActive(false);
  engine::DontDestroyOnLoad(gameObject());
}

void EnergyPopUp::OnDestroy() {
  // These subscriptions capture this as well, so they are dropped before the component goes away.
  itemSubscriptions_.clear();
  if (engine::ui::Button* button = close.Get()) button->onClick.RemoveListener(closeListener_);
}

bool EnergyPopUp::IsActive() const {
  const engine::ui::CanvasGroup* group = canvasGroup.Get();
  // The exact comparison works because SetVisible writes exactly 1 or 0. A fade through values in
  // between would read as not showing.
  return group != nullptr && group->alpha() == 1.0F;
}

void EnergyPopUp::SetConfig(const EnergyServiceConfig::EnergyData& settings, int ADSRestore) {
  energyConfig = settings;
  for (const engine::Ref<EnergyUIItem>& ref : energyItems) {
    if (EnergyUIItem* item = ref.Get()) item->SetData(settings, ADSRestore);
  }
}

void EnergyPopUp::Show(ModeType mode, ShownedType source) {
  // Kept so that the close event names the same mode as the open event.
  modeType = mode;
  FirebaseAnalytic::EnergyMenuOpen(mode, ShowTypeOf(source));
  if (engine::GameObject* counter = currency.Get()) counter->SetActive(isNeedCurrency);
  SetVisible(true);
}

void EnergyPopUp::Hide() { SetVisible(false); }

// The player's close button and a finished ad come through here; the service hides through the
// plain overload, which reports nothing.
void EnergyPopUp::Hide(EnergyClickEventType how) {
  Hide();
  FirebaseAnalytic::EnergyMenuClose(how, modeType);
}

void EnergyPopUp::Close() { Hide(EnergyClickEventType::Close); }

void EnergyPopUp::SetVisible(bool visible) {
  engine::ui::CanvasGroup* group = canvasGroup.Get();
  if (group == nullptr) return;
  group->SetAlpha(visible ? 1.0F : 0.0F);
  // Input is switched together with opacity, since the hidden pop-up's object stays active and
  // must not take taps meant for what lies beneath it.
  group->SetInteractable(visible);
  group->SetBlocksRaycasts(visible);
}

void EnergyPopUp::OnItemClick(tarn::EnergyType type) {
  if (type != tarn::EnergyType::ADS) return;
  // The ad may end after the pop-up is gone (application shutdown).
  engine::Ref<EnergyPopUp> self = this;
  AdsManagerService* ads = ServiceContext::AdsManagerService();
  if (ads == nullptr) return;
  ads->ShowRewardedAd(
      [self] {
        if (EnergyPopUp* popUp = self.Get()) popUp->OnRewardedAdComplete();
      },
      {});
}

void EnergyPopUp::OnRewardedAdComplete() {
  // The service already hides the pop-up, but without analytics. The Hide below repeats that
  // harmlessly and reports the close as earned by an ad.
  if (EnergyService* service = ServiceContext::EnergyService()) service->RestoreEnergyForRewarded();
  Hide(EnergyClickEventType::Reward_ad);
}

}  // namespace tarn
