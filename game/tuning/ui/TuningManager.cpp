/*
 * Steers the tuning screen from opening to purchase. Choosing a group opens the second panel,
 * which selects its first category; that choice arrives in ShowCategoryPanels, which moves the
 * camera and swaps the active category view. The view reports its price, and ShowBuyButton weighs
 * it against the player's money to offer buying or a reward video. SelectedCategory,
 * _currentCategoryView and openPanel carry the state between these steps, and Return clears all
 * three. Set currentCar before OpeningTuningCanvas, which hands it to the panels.
 */
#include "game/tuning/ui/TuningManager.h"

#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/input/touch/TouchInput.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/PlayerData.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/run/Linker.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/garage/CameraPositionData.h"
#include "game/tuning/garage/CarTuningCameraData.h"
#include "game/tuning/ui/PartButtons.h"
#include "game/tuning/ui/SwitchButtonsPanel.h"
#include "game/tuning/ui/TuningCategoryNavigation.h"
#include "game/tuning/ui/TuningCategoryView.h"
#include "game/ui/menu/MenuCamera.h"
#include "game/vehicle/CarRoot.h"

namespace tarn::TuningUI {

namespace {

using Step = FirstSessionEventType;

void Send(Step step) { FirebaseAnalytic::FirstSessionEvent(step); }

// Prefers the data of the fitted CarTuning component to the car's own; null only without a car.
const TuningData* CarTuningData(tarn::CarRoot* car) {
  if (car == nullptr) return nullptr;
  if (tarn::CarTuning* tuning = car->carTuning.Get()) return &tuning->tuningData;
  return &car->_tuningData;
}

void SetLabel(const engine::Ref<engine::ui::RichText>& label, const std::string& text) {
  if (engine::ui::RichText* shown = label.Get()) shown->SetText(text);
}

template <class T>
void SetShown(const engine::Ref<T>& component, bool shown) {
  if (T* c = component.Get()) c->gameObject()->SetActive(shown);
}

}  // namespace

// OnDisable leaves these two button listeners in place, unlike the panel subscriptions, which are
// made anew in each OnEnable.
void TuningManager::Awake() {
  Linker::Register(&Linker::TuningManager, this);
  if (engine::ui::Button* buy = buyButton.Get())
    _buyListener = buy->onClick.AddListener([this] { BuyDetail(); });
  if (engine::ui::Button* reward = rewardButton.Get())
    _rewardListener = reward->onClick.AddListener([this] { RewardVideo(); });
}

// Paired with OnDisable, so a disabled manager does not react to choices made in the panels.
void TuningManager::OnEnable() {
  if (TuningCategoryGroupPanel* groups = _categoryGroupSelectionPanel.Get())
    _groupSelected = groups->OnCategoryGroupSelected.Subscribe(
        [this](TuningCategoryGroup group) { ChangeMainCategory(group); });
  if (TuningCategoryPanel* categories = _categorySelectionPanel.Get()) {
    _categorySelected = categories->OnCategorySelected.Subscribe(
        [this](TuningCategory category, bool sound) { ShowCategoryPanels(category, sound); });
    _returned = categories->OnReturn.Subscribe([this] { Return(); });
  }
}

void TuningManager::OnDisable() {
  _groupSelected.Reset();
  _categorySelected.Reset();
  _returned.Reset();
}

void TuningManager::OpeningTuningCanvas() {
  if (engine::GameObject* back = backToTuning.Get()) back->SetActive(true);
  for (const engine::Ref<engine::GameObject>& hidden : inactivePanels)
    if (engine::GameObject* go = hidden.Get()) go->SetActive(false);
  // SellectTunning reads the car from its own panel, so the car is handed out before a group can
  // be chosen. The strip gets it separately, whether or not allPanels lists it.
  for (const engine::Ref<TuningPanel>& panel : allPanels)
    if (TuningPanel* p = panel.Get()) p->CarRoot = currentCar;
  if (SwitchButtonsPanel* strip = switchButtonsPanel.Get()) strip->CarRoot = currentCar;
  if (TuningCategoryGroupPanel* groups = _categoryGroupSelectionPanel.Get()) groups->Init(currentCar.Get());
  if (MenuCamera* camera = virtualcameraMain.Get()) camera->SetDefaultData();
  Show(Panel::FirstTuningPanel);
  Send(Step::TuningOpen);
}

// Acts as a back button first: with a category selected it only returns to the groups. Return sets
// SelectedCategory to None, so the next call closes the screen.
void TuningManager::CloseTuningCanvas() {
  if (SelectedCategory != TuningCategory::None) {
    Return();
    return;
  }
  for (const engine::Ref<engine::GameObject>& hidden : inactivePanels)
    if (engine::GameObject* go = hidden.Get()) go->SetActive(true);
  Close();
  Send(Step::TuningClose);
  if (MenuCamera* camera = virtualcameraMain.Get()) camera->ChangeBorders(-180.0F, 180.0F, true);
  if (!AdditionalParamsService::Donate()) Send(Step::TuningInterAfterClosing);
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    ads->ShowInterstitial(InterstitialTriggerType::exit_tuning);
  if (engine::GameObject* back = backToTuning.Get()) back->SetActive(false);
  ShowBuyButton(false, false);
}

void TuningManager::ChangeMainCategory(TuningCategoryGroup category) {
  Send(Step::TuningClickFirstCategory);
  Sound(ClickToFirstCategory);
  // Cleared first, so a group without panel data ends in the null check below and does not reuse
  // the previous group's entry.
  openPanel = nullptr;
  if (_panelsData)
    for (const OpenPanels& entry : _panelsData->openPanels)
      if (entry.category == category) {
        // Points into the list held by _panelsData, so that list must not change while a group is
        // open.
        openPanel = &entry;
        break;
      }
  HideCareerPartButton();
  HideTLEPartButton();
  Show(Panel::SecondTuningPanel);
  if (openPanel == nullptr) {
    engine::Debug::LogError("[Tuning] No panel data for group " + std::string(ToString(category)), this);
    return;
  }
  if (TuningCategoryPanel* categories = _categorySelectionPanel.Get()) categories->SellectTunning(*openPanel);
}

// Reached by a tap and also, with sound false, when the panel selects its first category. The
// camera part comes before the check for an unchanged category, so tapping the current category
// again brings its camera view back without touching the category view.
void TuningManager::ShowCategoryPanels(TuningCategory selectedCategory, bool sound) {
  Send(Step::TuningClickSecondCategory);
  if (_cameraPositionsData) {
    const CameraPosition* position = nullptr;
    for (const CameraPosition& entry : _cameraPositionsData->Data)
      if (entry.SecondCategory == selectedCategory) {
        position = &entry;
        break;
      }
    if (position != nullptr) {
      // A copy, since a point on the car may override it and the shared camera data must stay as
      // it is.
      CameraPosition view = *position;
      MenuCamera* camera = virtualcameraMain.Get();
      if (tarn::CarRoot* car = currentCar.Get())
        if (const auto* points = car->gameObject()->GetComponent<CarTuningCameraData>()) {
          CarTuningCameraPoint* point = nullptr;
          // Without a camera or an origin the override is worked out from the zero vector.
          const glm::vec3 origin =
              camera != nullptr && camera->Origin() ? camera->Origin()->position() : glm::vec3(0.0F);
          if (points->TryGetPoint(selectedCategory, point) && point != nullptr)
            view = point->CreateOverride(view, origin);
        }
      if (camera != nullptr)
        camera->SetCameraData(view.XPos, view.YPos, view.ZPos, view.Fov, view.YPosOffsetAmin,
                              view.pivotOffsetFromSpawnPoint, view.XOffsetFromCenter);
    }
  }
  // Going on with the same category would deactivate its view and so throw away changes not yet
  // bought.
  if (selectedCategory == SelectedCategory) return;
  if (sound) Sound(ClickToSecondCategory);
  // The old view reverts its unsaved changes before the next one starts on the same car.
  if (TuningCategoryView* current = _currentCategoryView.Get()) current->Deactivate();
  SelectedCategory = selectedCategory;
  ShowBuyButton(false, false);
  HideCareerPartButton();
  HideTLEPartButton();
  for (const auto& [category, view] : _availableCategories) {
    if (category != selectedCategory) continue;
    // Set before Activate, because a price reported during activation makes ShowBuyButton look at
    // _currentCategoryView.
    _currentCategoryView = view;
    if (TuningCategoryView* next = view.Get()) next->Activate(*this);
    break;
  }
  // Every category other than RimsPaint sets the default again, so leaving RimsPaint for another
  // one needs no step of its own.
  SetTouchSensitivity(selectedCategory == TuningCategory::RimsPaint ? RimsPaintSensitivity
                                                                    : DefaultSensitivity);
}

void TuningManager::Return() {
  Send(Step::TuningReturnToMainCategorys);
  if (MenuCamera* camera = virtualcameraMain.Get()) camera->ChangeBorders(-180.0F, 180.0F, true);
  SetTouchSensitivity(DefaultSensitivity);
  // Leaving a category gives up what was not saved: Deactivate reverts it, and only then is the
  // reference dropped.
  if (TuningCategoryView* current = _currentCategoryView.Get()) current->Deactivate();
  _currentCategoryView = nullptr;
  if (currentCar) engine::Resources::UnloadUnusedAssets();
  // The sound depends on the category being left, so SelectedCategory is cleared only after this
  // switch. The three paint categories share one sound, None, InteriorDecor_0 and Neon are silent,
  // and the others use ClickDetailReturn.
  switch (SelectedCategory) {
    case TuningCategory::BodyPaint:
    case TuningCategory::RimsPaint:
    case TuningCategory::GlassPaint:
      Sound(ClickPaintReturn);
      break;
    case TuningCategory::None:
    case TuningCategory::InteriorDecor_0:
    case TuningCategory::Neon:
      break;
    default:
      Sound(ClickDetailReturn);
      break;
  }
  ShowBuyButton(false, false);
  HideCareerPartButton();
  HideTLEPartButton();
  openPanel = nullptr;
  Show(Panel::FirstTuningPanel);
  // None stands for the group level: CloseTuningCanvas now closes the screen, and
  // ShowCategoryPanels treats even the category just left as a new choice.
  SelectedCategory = TuningCategory::None;
  if (MenuCamera* camera = virtualcameraMain.Get()) camera->SetDefaultData();
}

// Closes every panel of another type in the same pass; panels that share the type open together.
void TuningManager::Show(Panel panel) {
  for (const engine::Ref<TuningPanel>& ref : allPanels) {
    TuningPanel* p = ref.Get();
    if (p == nullptr) continue;
    if (p->type == panel) {
      p->Open();
    } else {
      p->Close();
    }
  }
}

// Unlike Return, this opens no panel afterwards and leaves SelectedCategory alone;
// CloseTuningCanvas calls it only when that is None.
void TuningManager::Close() {
  ShowBuyButton(false, false);
  if (TuningCategoryView* current = _currentCategoryView.Get()) current->Deactivate();
  _currentCategoryView = nullptr;
  for (const engine::Ref<TuningPanel>& ref : allPanels)
    if (TuningPanel* p = ref.Get()) p->Close();
}

// The price comes from the current view, so passing true means "work it out again" and does not
// force the button on. Without a view, or with a price of zero or less, both buttons are hidden.
void TuningManager::ShowBuyButton(bool show, bool needAnalytic) {
  TuningCategoryView* view = _currentCategoryView.Get();
  if (!show || view == nullptr) {
    SetLabel(buybuttonText, "0");
    SetShown(buyButton, false);
    SetLabel(rewardText, "");
    SetShown(rewardButton, false);
    return;
  }
  const int price = view->TotalPrice;
  if (price <= 0) {
    SetShown(rewardButton, false);
    SetLabel(buybuttonText, "0");
    SetShown(buyButton, false);
    return;
  }
  // Comes after the price check, so a save or revert, which reports a price of zero, sends no
  // event.
  if (needAnalytic) Send(Step::TuningScrollOrChangeSettings);
  const int money = PlayerData::Money();
  engine::ui::Button* buy = buyButton.Get();
  if (money < price) {
    // The buy button stays visible to show the price but cannot be pressed, while the reward
    // button appears beside it.
    if (buy != nullptr) buy->SetInteractable(false);
    // The rewards that fit into the shortfall, plus one for the rest. With a price of 4000, 1500
    // in hand and PriceForReward at 1000, the shortfall of 2500 gives 2 + 1 = 3, shown as 0/3. A
    // PriceForReward of zero skips the division and gives 1.
    rewardCounts = (PriceForReward != 0 ? (price - money) / PriceForReward : 0) + 1;
    SetLabel(rewardText, "0/" + std::to_string(rewardCounts));
    SetShown(rewardButton, true);
  } else {
    if (buy != nullptr) buy->SetInteractable(true);
    SetLabel(rewardText, "");
    SetShown(rewardButton, false);
  }
  SetLabel(buybuttonText, std::to_string(price));
  SetShown(buyButton, true);
}

void TuningManager::BuyDetail() {
  Send(Step::TuningBuy);
  TuningCategoryView* view = _currentCategoryView.Get();
  if (view == nullptr) return;
  // Read before Save, which sets TotalPrice to zero; the later steps all use this copy. Having
  // exactly the price is enough, as it is in ShowBuyButton.
  const int price = view->TotalPrice;
  if (PlayerData::Money() < price) return;
  // The save comes first and hides the button, so a second tap finds nothing to buy;
  // with the money checked above the spend cannot fail.
  view->Save();
  LessMoney(price);
  Sound(ClickBuy);
  ShowBuyButton(false, false);
  SendTuningAnalytics(price);
  if (StellanAchievementsService* achievements = StellanAchievementsService::Instance())
    if (tarn::CarRoot* car = currentCar.Get()) achievements->NotifyCarTuned(car->key());
}

// Takes the money and reports the same sum, so the balance and the analytics agree.
void TuningManager::LessMoney(int price) {
  PlayerData::RemoveMoney(price);
  FirebaseAnalytic::LessMoney(SpentMoneyType::Tuning, price);
}

void TuningManager::RewardVideo() {
  if (AdsManagerService* ads = ServiceContext::AdsManagerService()) {
    // The ad can end after this manager is destroyed, so the callback holds a Ref and checks it
    // before use.
    engine::Ref<TuningManager> self(this);
    ads->ShowRewardedAd(
        [self] {
          if (TuningManager* manager = self.Get()) manager->TuningExtraMoney();
        },
        {});
  }
  Send(Step::TuningRewardOpen);
}

void TuningManager::TuningExtraMoney() {
  Send(Step::TuningRewardSuccssed);
  Sound(ClickBuy);
  PlayerData::AddMoney(RewardMoney);
  FirebaseAnalytic::MoreMoney(AddMoneyType::Reward, RewardMoney);
  // Compared after the reward has been added; the button pulses only once the money covers the
  // price.
  if (const TuningCategoryView* view = _currentCategoryView.Get();
      view != nullptr && PlayerData::Money() >= view->TotalPrice)
    PulseBuyButton();
  // Refreshes both buttons for the new balance: buying is enabled if the money now suffices,
  // otherwise the reward count is worked out again. No event is sent, since the player changed no
  // setting.
  ShowBuyButton(true, false);
}

// Each pulse grows the button to 1.05 of its size, shrinks it to 0.8 and brings it back. The
// factors apply to the scale read at the start, so the steps do not build on one another.
void TuningManager::PulseBuyButton() {
  engine::ui::Button* buy = buyButton.Get();
  if (buy == nullptr) return;
  engine::Transform* target = buy->transform();
  const glm::vec3 normal = target->localScale();
  // The tweens run on after this method returns. If the transform is destroyed meanwhile, the
  // getter gives a scale of one and the setter does nothing.
  engine::Ref<engine::Transform> ref(target);
  const auto scaleTo = [ref, normal](float factor, float seconds) {
    return engine::Tweens::To<glm::vec3>([ref] { return ref ? ref->localScale() : glm::vec3(1.0F); },
                                         [ref](glm::vec3 v) {
                                           if (engine::Transform* t = ref.Get()) t->SetLocalScale(v);
                                         },
                                         normal * factor, seconds)
        .SetTarget(ref.Get());
  };
  engine::Sequence pulses = engine::Tweens::Sequence();
  pulses.SetTarget(target);
  for (int pulse = 0; pulse < 2; ++pulse) {
    // A pulse takes 0.35 + 0.6 + 0.5 = 1.45 seconds and the next starts at 1.6, which leaves a
    // rest of 0.15. The second pulse has its steps at 1.6, 1.95 and 2.55 and ends at 3.05.
    const float start = pulse * (0.35F + 1.25F);
    pulses.Insert(start, scaleTo(1.05F, 0.35F));
    pulses.Insert(start + 0.35F, scaleTo(0.8F, 0.6F));
    pulses.Insert(start + 0.95F, scaleTo(1.0F, 0.5F));
  }
}

void TuningManager::SetTouchSensitivity(float sensitivity) {
  if (engine::TouchPad* pad = touchpad.Get()) pad->sensitivity = sensitivity;
}

// The two part buttons exclude each other, so each Show method hides the other button first.
void TuningManager::ShowCareerPartButton(const GameItemInfoPtr& globalGameItem) {
  HideTLEPartButton();
  if (CareerPartButton* button = _carrerPartButton.Get()) button->Show(globalGameItem);
}

void TuningManager::ShowTLEPartButton(const GameItemInfoPtr& globalGameItem) {
  HideCareerPartButton();
  if (TLEPartButton* button = _tlePartButton.Get()) button->Show(globalGameItem);
}

void TuningManager::HideCareerPartButton() {
  if (CareerPartButton* button = _carrerPartButton.Get()) button->Hide();
}

void TuningManager::HideTLEPartButton() {
  if (TLEPartButton* button = _tlePartButton.Get()) button->Hide();
}

// Plays nothing without a clip or a main camera, as the source is created on the camera's object.
void TuningManager::Sound(const engine::AudioClipPtr& audioClip) {
  engine::Camera* camera = engine::Camera::main();
  if (!audioClip || camera == nullptr) return;
  Tarn_CreateAudioSource::NewAudioSource(camera->gameObject(), audioClip->name, 0.0F, 0.0F, 2.0F, audioClip,
                                         false, true, true);
}

// Folds the detail types into coarser analytics parts; luk and ubka, for instance, both count as
// Side_Skirts. An empty result means the purchase is not reported.
std::optional<AnalyticTuningPart> TuningManager::AnalyticTuning(TuningType type) {
  switch (type) {
    case TuningType::wheel:
    case TuningType::wheelDiameter:
      return AnalyticTuningPart::Wheels_Rims;
    case TuningType::mirror:
      return AnalyticTuningPart::Side_Mirrors;
    case TuningType::guba:
    case TuningType::frontHrom:
      return AnalyticTuningPart::Front_Styling;
    case TuningType::luk:
    case TuningType::ubka:
      return AnalyticTuningPart::Side_Skirts;
    case TuningType::rearDiff:
    case TuningType::rearHrom:
    case TuningType::rearSecondHrom:
    case TuningType::rearLight:
      return AnalyticTuningPart::Back_Styling;
    case TuningType::plavnik:
    case TuningType::sideHrom:
    case TuningType::sideSecondHrom:
      return AnalyticTuningPart::Side_Styling;
    case TuningType::spoiler:
      return AnalyticTuningPart::Back_Spoiler;
    case TuningType::frontLight:
      return AnalyticTuningPart::Front_Headlights;
    case TuningType::frontBumper:
      return AnalyticTuningPart::Front_Bumper;
    case TuningType::rearBumper:
      return AnalyticTuningPart::Back_Bumper;
    case TuningType::exhaust:
      return AnalyticTuningPart::Back_Exhaust;
    case TuningType::bonnet:
      return AnalyticTuningPart::Front_Hood;
    case TuningType::skin:
      return AnalyticTuningPart::Paint_Skins;
    // These three have no part and are logged as errors, while types not listed at all give an
    // empty result silently.
    case TuningType::frontWindow:
    case TuningType::rearWindow:
    case TuningType::frontSecondHrom:
      engine::Debug::LogError(" Tuning type " + std::string(tarn::ToString(type)));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Serves categories for which the car's tuning data has no entry; those without a part here go
// unreported.
std::optional<AnalyticTuningPart> TuningManager::AnalyticCategory(TuningCategory category) {
  switch (category) {
    case TuningCategory::BodyPaint:
      return AnalyticTuningPart::Paint_Body;
    case TuningCategory::RimsPaint:
      return AnalyticTuningPart::Paint_Rims;
    case TuningCategory::GlassPaint:
      return AnalyticTuningPart::Paint_Tinting;
    case TuningCategory::Stance:
      return AnalyticTuningPart::Wheels_Stance;
    default:
      return std::nullopt;
  }
}

void TuningManager::SendTuningAnalytics(int price) {
  tarn::CarRoot* car = currentCar.Get();
  if (car == nullptr) return;
  const TuningData* data = CarTuningData(car);
  const TuningDataCategoryInfo* entry = nullptr;
  // An entry in the car's data decides by its tuning type, and the category itself is asked only
  // when there is no entry. BodyPaint without an entry becomes Paint_Body. An entry whose type has
  // no part is not looked up a second time by category.
  const std::optional<AnalyticTuningPart> part =
      data != nullptr && data->TryGetTuningCategory(SelectedCategory, entry)
          ? AnalyticTuning(entry->TuningType)
          : AnalyticCategory(SelectedCategory);
  if (part) FirebaseAnalytic::TuningPurchase(car->key(), *part, price);
}

}  // namespace tarn::TuningUI
