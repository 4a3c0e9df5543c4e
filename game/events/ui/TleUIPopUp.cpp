/*
 * Fills and wires the menu window of one event: it reads the event's item from TleService, shows
 * what places or seconds are worth, feeds the score to the reward track and turns clicks into
 * events. Control runs from OnEnable, which subscribes to the panels, to Initialize, which hands
 * them their data. The position rows answer through OnInitialize, and that makes the centre panel
 * visible. Button listeners are dropped on disable, so a pop-up switched off and on has to be
 * initialised again.
 */
#include "game/events/ui/TleUIPopUp.h"

#include <cmath>

#include "engine/localization/Localization.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/events/TleService.h"
#include "game/events/ui/TleScrollController.h"

namespace tarn {

namespace {

void Show(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (engine::GameObject* o = go.Get()) o->SetActive(shown);
}

}  // namespace

// ---- the rows ----

void TlePositionItemUI::SetVale(int place, int points) {
  // The suffix comes from the row's map: place 2 with 30 points gives "2nd" before the translated
  // word, and "+ 30 pts". A place without an entry, such as 5 with the default map, is shown
  // without a suffix.
  const auto it = additionalTextForNumber.find(place);
  const std::string suffix = it != additionalTextForNumber.end() ? it->second : std::string();
  if (engine::ui::RichText* text = description.Get())
    text->SetText(engine::FormatString("{0}{1} {2}", place, suffix,
                                       engine::Localization::GetTranslation("Place", "place")));
  if (engine::ui::RichText* text = winPointDescription.Get())
    text->SetText(engine::FormatString("+ {0} pts", points));
}

void TlePositionUI::OffAll() {
  for (const engine::Ref<TlePositionItemUI>& row : tlePositionItemUIs)
    if (TlePositionItemUI* item = row.Get()) item->gameObject()->SetActive(false);
}

// Seconds are floored and minutes are not carried into hours: 125.7 becomes 02:05 and 3725 becomes
// 62:05.
std::string TlePositionUI::SecondsToMMSS(float seconds) {
  const int s = static_cast<int>(std::floor(seconds));
  return engine::FormatString("{0:00}:{1:00}", s / 60, s % 60);
}

// All rows are hidden first, then those of the given kind are collected in list order and switched
// on. A race without points shows no rows, but OnInitialize is raised all the same.
void TlePositionUI::Initialize(tarn::TLEEventType kind, const std::vector<int>* points, float time) {
  OffAll();
  tLEEvent = kind;
  currentTlePositionItemUIs.clear();
  for (const engine::Ref<TlePositionItemUI>& row : tlePositionItemUIs)
    if (const TlePositionItemUI* item = row.Get(); item != nullptr && item->tLEEventType == kind)
      currentTlePositionItemUIs.push_back(row);
  if (kind == tarn::TLEEventType::Race && points != nullptr) {
    // The shorter list sets the limit: with 4 rows and 3 point values the fourth row stays hidden.
    // Index 0 is place 1.
    for (std::size_t i = 0; i < currentTlePositionItemUIs.size() && i < points->size(); ++i) {
      TlePositionItemUI* item = currentTlePositionItemUIs[i].Get();
      item->gameObject()->SetActive(true);
      item->SetVale(static_cast<int>(i) + 1, (*points)[i]);
    }
  } else if (kind == tarn::TLEEventType::Collection) {
    for (const engine::Ref<TlePositionItemUI>& row : currentTlePositionItemUIs) {
      row->gameObject()->SetActive(true);
      if (engine::ui::RichText* text = row->winPointDescription.Get()) text->SetText(SecondsToMMSS(time));
    }
  }
  OnInitialize.Invoke();
}

// ---- the panels ----

void TleTopPanelController::Initialize(TleService* /*service*/) {
  // Dropping the old listener first keeps a repeated Initialize from raising the event twice per
  // click.
  Disable();
  if (engine::ui::Button* button = back.Get())
    _listener = button->onClick.AddListener([this] { OnBackButtonClickedEvent.Invoke(); });
}

void TleTopPanelController::Disable() {
  if (engine::ui::Button* button = back.Get(); button != nullptr && _listener != 0)
    button->onClick.RemoveListener(_listener);
  _listener = 0;
}

void TleTopPanelController::SetBackButtonInteractablility(bool value) {
  if (engine::ui::Button* button = back.Get()) button->SetInteractable(value);
}

void TleCenterPanelController::Initialize(const TLEInfo& settingsInfo, const TLEBonusInfo& bonusInfo) {
  tleBonusInfo = bonusInfo;
  // The local settings own scoreForPlace, whose address goes to the rows, so they must live until
  // positions->Initialize returns.
  const std::shared_ptr<ITleSettings> settings = BuildSettings(settingsInfo);
  const auto* race = dynamic_cast<const RaceTLESettings*>(settings.get());
  const auto* collection = dynamic_cast<const CollectionTLESettings*>(settings.get());
  TlePositionUI* positions = tlePositionUI.Get();
  if (positions == nullptr) return;
  // Subscribed before the call below because that call raises OnInitialize, which is what shows
  // the panel; the other way round it would stay hidden.
  _initialized = positions->OnInitialize.Subscribe([this] { Show(); });
  positions->Initialize(settingsInfo.type, race != nullptr ? &race->scoreForPlace : nullptr,
                        collection != nullptr ? collection->Time : 0.0F);
}

void TleCenterPanelController::Show() {
  // The qualified name is needed: inside this struct a plain Show finds the member, not the
  // helper.
  tarn::Show(content, true);
  tarn::Show(Header, true);
  tarn::Show(adsDescriptions, tleBonusInfo.type == BonusScoreType::ADS);
}

void TleCenterPanelController::Hide() {
  tarn::Show(content, false);
  tarn::Show(Header, false);
  tarn::Show(adsDescriptions, false);
}

void TleBottoomPanelController::Initialize(const TLEBonusInfo& bonusInfo,
                                           const std::vector<ScoreThreshold>& thresholds, TleService* service,
                                           TLEType eventType, const TLEAdditioanalData* additionalData) {
  IsEnergyEnabled = service != nullptr && service->IsEnergyEnabled();
  tLE = eventType;
  Disable();
  if (engine::ui::Button* button = startButton.Get())
    _startListener = button->onClick.AddListener([this] { OnStartButtonClickedEvent.Invoke(); });
  if (tarn::TleScrollController* track = tleScrollController.Get())
    track->Initialize(eventType, service != nullptr ? service->GetScore(eventType) : 0, thresholds,
                      additionalData);
  engine::ui::Button* ads = ADSBonusButton.Get();
  // Hidden until the bonus proves to be an ad bonus with matching settings; the early returns
  // below leave it so.
  if (ads != nullptr) ads->gameObject()->SetActive(false);
  if (bonusInfo.type != BonusScoreType::ADS || ads == nullptr) return;
  const std::shared_ptr<ITleBonusSettings> bonus = BuildBonus(bonusInfo);
  const auto* adBonus = dynamic_cast<const ADSTLEBonusSettings*>(bonus.get());
  if (adBonus == nullptr) return;
  const int points = adBonus->pointsPerAd;
  ads->gameObject()->SetActive(true);
  if (engine::ui::RichText* text = ADSBonusText.Get())
    text->SetText(engine::FormatString("+{0}pts. {1}", points,
                                       engine::Localization::GetTranslation("ADS_free", "for FREE")));
  if (engine::ui::RichText* text = ADSBonusButtonText.Get()) {
    // The pattern carries its own {0}: with 50 points the English text reads "Watch an AD and earn
    // FREE +50 pts instantly". A translation must keep that placeholder for the points to appear.
    const std::string pattern =
        engine::Localization::GetTranslation("Wach_AD_TLE", "Watch an AD and earn FREE {0} instantly");
    text->SetText(engine::FormatString(pattern, engine::FormatString("+{0} pts", points)));
  }
  _adsListener = ads->onClick.AddListener([this] { OnADSClickedEvent.Invoke(); });
}

void TleBottoomPanelController::Enable() {
  // Hides the ad button left from an earlier showing; Initialize turns it on again if the event
  // has an ad bonus.
  if (engine::ui::Button* ads = ADSBonusButton.Get()) ads->gameObject()->SetActive(false);
}

void TleBottoomPanelController::Disable() {
  if (engine::ui::Button* button = startButton.Get(); button != nullptr && _startListener != 0)
    button->onClick.RemoveListener(_startListener);
  if (engine::ui::Button* button = ADSBonusButton.Get(); button != nullptr && _adsListener != 0)
    button->onClick.RemoveListener(_adsListener);
  // Zero marks no listener, so a second Disable removes nothing.
  _startListener = _adsListener = 0;
}

void TleBottoomPanelController::CompleteADSRewarded() {
  if (engine::ui::Button* ads = ADSBonusButton.Get()) ads->SetInteractable(false);
  if (engine::ui::RichText* text = ADSBonusText.Get()) text->SetText("Reward Claimed");
}

// ---- the pop-up ----

void TleUIPopUp::OnEnable() {
  centerPanelController.Hide();
  bottomPanelController.Enable();
  _back = topPanelController.OnBackButtonClickedEvent.Subscribe([this] { OnClosePopUp.Invoke(); });
  _start =
      bottomPanelController.OnStartButtonClickedEvent.Subscribe([this] { OnStartRaceEvent.Invoke(eventId); });
  _ads = bottomPanelController.OnADSClickedEvent.Subscribe([this] { OnAds(); });
  // Enabled again after its first frame: the listeners come back with it.
  if (_initialized) {
    // OnDisable removed the button listeners, and Initialize returns at once while this flag is
    // set. On the first enable the flag is false and Start does the work.
    _initialized = false;
    Initialize();
  }
}

void TleUIPopUp::OnDisable() {
  topPanelController.Disable();
  bottomPanelController.Disable();
  centerPanelController.Hide();
  _back.Reset();
  _start.Reset();
  _ads.Reset();
}

void TleUIPopUp::Initialize() {
  if (_initialized) return;
  tleService = ServiceContext::TleService();
  const TleItem* item = tleService != nullptr ? tleService->GetTleItemInfo(eventId) : nullptr;
  // The flag stays unset here, so a later call can still fill the window once the item is found.
  if (item == nullptr) return;
  _initialized = true;
  topPanelController.Initialize(tleService);
  centerPanelController.Initialize(item->tLESettings, item->TLEBonusInfo);
  bottomPanelController.Initialize(item->TLEBonusInfo, item->ScoreThresholdForReward, tleService, eventId,
                                   tleService->Configs ? &tleService->Configs->AdditionalData() : nullptr);
}

void TleUIPopUp::OnAds() {
  AdsManagerService* ads = ServiceContext::AdsManagerService();
  if (ads == nullptr) return;
  // The pop-up may be gone when the ad ends, so the callback holds a Ref and checks both it and
  // the service again.
  engine::Ref<TleUIPopUp> self = this;
  ads->ShowRewardedAd(
      [self] {
        TleUIPopUp* popUp = self.Get();
        TleService* service = ServiceContext::TleService();
        if (popUp == nullptr || service == nullptr) return;
        // The score is read after this call, so the track gets the total as it stands once the
        // reward is handed over.
        service->RewardedComplete(popUp->eventId);
        if (TleScrollController* track = popUp->bottomPanelController.Track())
          track->AddScoreAnimation(service->GetScore(popUp->eventId), {});
      },
      {});
}

}  // namespace tarn
