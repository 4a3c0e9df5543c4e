/*
 * Declares a pop-up component that owns three plain panel structs by value, and a list component
 * for the position rows. Panels turn button clicks into their own events; the pop-up subscribes to
 * those and acts on them or passes them on, adding its eventId to a start. Rows of both kinds sit
 * in one list, which shows the ones whose kind matches the event.
 */
#pragma once

// The main-menu window of one event: what places or the run length are worth, the
// reward track, the start button and, for an ad bonus, the bonus button. It starts
// nothing itself: the schedule screen handles its events.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "game/remote/sections/TleSections.h"

namespace tarn::engine::ui {
class Button;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class TleScrollController;
class TleService;
struct TLEAdditioanalData;

class TlePositionItemUI : public engine::Component {
 public:
  tarn::TLEEventType tLEEventType = tarn::TLEEventType::Race;
  engine::Ref<engine::ui::RichText> description;
  engine::Ref<engine::ui::RichText> winPointDescription;
  // Places outside this map get no suffix; the defaults stop at 4, so a longer ladder needs more
  // entries.
  std::map<int, std::string> additionalTextForNumber{{1, "st"}, {2, "nd"}, {3, "rd"}, {4, "th"}};

  tarn::TLEEventType Kind() const { return tLEEventType; }
  void SetVale(int place, int points);
  bool WantsFrameCallbacks() const override { return false; }
};

class TlePositionUI : public engine::Component {
 public:
  // Raised at the end of Initialize; the centre panel waits for it before showing itself.
  engine::Event<> OnInitialize;
  std::vector<engine::Ref<TlePositionItemUI>> tlePositionItemUIs;

  // points is read during the call and not kept; null means no place scores. time is in seconds
  // and counts for Collection.
  void Initialize(tarn::TLEEventType kind, const std::vector<int>* points, float time);
  void OffAll();
  static std::string SecondsToMMSS(float seconds);
  const std::vector<engine::Ref<TlePositionItemUI>>& CurrentRows() const { return currentTlePositionItemUIs; }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  tarn::TLEEventType tLEEvent = tarn::TLEEventType::None;
  std::vector<engine::Ref<TlePositionItemUI>> currentTlePositionItemUIs;
};

struct TleTopPanelController {
  engine::Event<> OnBackButtonClickedEvent;
  engine::Ref<engine::ui::Button> back;
  void Initialize(TleService* service);
  void Disable();
  void SetBackButtonInteractablility(bool value);

 private:
  // Id returned by AddListener; 0 means none is registered.
  std::uint64_t _listener = 0;
};

// NOLINTNEXTLINE(bugprone-exception-escape): the throw it sees is inside nlohmann::json, noexcept here
struct TleCenterPanelController {
  engine::Ref<TlePositionUI> tlePositionUI;
  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::GameObject> Header;
  engine::Ref<engine::GameObject> adsDescriptions;
  float fadeDuration = 0.25F;  // s; not used
  // Copied in Initialize before the rows raise OnInitialize, since Show reads its type.
  TLEBonusInfo tleBonusInfo;

  void Initialize(const TLEInfo& settingsInfo, const TLEBonusInfo& bonusInfo);
  void Show();
  void Hide();

 private:
  engine::Subscription _initialized;
};

struct TleBottoomPanelController {
  engine::Event<> OnStartButtonClickedEvent;
  engine::Event<> OnADSClickedEvent;
  engine::Ref<engine::ui::Button> startButton;
  engine::Ref<tarn::TleScrollController> tleScrollController;
  engine::Ref<engine::GameObject> bonusContentPanel;
  engine::Ref<engine::ui::Button> ADSBonusButton;
  engine::Ref<engine::ui::RichText> ADSBonusButtonText;
  engine::Ref<engine::ui::RichText> ADSBonusText;
  bool IsEnergyEnabled = false;
  TLEType tLE = TLEType::None;

  tarn::TleScrollController* Track() const { return tleScrollController.Get(); }
  void Initialize(const TLEBonusInfo& bonusInfo, const std::vector<ScoreThreshold>& thresholds,
                  TleService* service, TLEType eventType, const TLEAdditioanalData* additionalData);
  // Called by the pop-up before Initialize: it hides the ad button rather than starting anything.
  void Enable();
  void Disable();
  void SetEnergyEnabled(bool value) { IsEnergyEnabled = value; }
  void CompleteADSRewarded();

 private:
  std::uint64_t _startListener = 0, _adsListener = 0;
};

class TleUIPopUp : public engine::Component {
 public:
  // Carries eventId, so one handler can serve several pop-ups.
  engine::Event<TLEType> OnStartRaceEvent;
  engine::Event<> OnClosePopUp;
  // Must name an event the service knows by the time Start runs, or the window stays unfilled.
  TLEType eventId = TLEType::None;
  TleTopPanelController topPanelController;
  TleCenterPanelController centerPanelController;
  TleBottoomPanelController bottomPanelController;

  TLEType EventId() const { return eventId; }
  void Initialize();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override { Initialize(); }
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void OnAds();

  TleService* tleService = nullptr;
  // True once an item was found and the panels were filled; OnEnable clears it to force a refill.
  bool _initialized = false;
  engine::Subscription _back, _start, _ads;
};

}  // namespace tarn
