/*
 * Declares the parts of the schedule screen, which talk upward through events and do not know the
 * screen that listens. The panel works on a fixed set of cards: Prepare hides them, Initialize
 * fills and shows those with an event. Each card refreshes itself while enabled, and the open
 * button holds a direct reference to the screen it shows.
 */
#pragma once

// The schedule screen's parts: its top bar, the card list, one card per event, and the
// modes screen's button that opens the screen.

#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn::engine::ui {
class AspectRatioFitter;
class Button;
class RectTransform;
class RichText;
class ScrollRect;
}  // namespace tarn::engine::ui

namespace tarn {

class ITLE;
class TleScheduleUI;

class TleScheduleTopPanel : public engine::Component {
 public:
  engine::Event<> OnBackButtonClickedEvent;
  engine::Ref<engine::ui::Button> backButton;
  // While false, OnEnable attaches no listener.
  bool isInitialize = false;
  void Initialize() { isInitialize = true; }
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  // Id of the attached click listener, 0 for none.
  std::uint64_t _listener = 0;
};

class TleDayScheduleItem : public engine::Component {
 public:
  static constexpr float UpdateInterval = 60;  // s of real time between refreshes

  engine::Event<TLEType> OnClickEvent;
  // Set on the card beforehand, as the centre panel finds the card for an event by it.
  TLEType targerEventId = TLEType::None;
  engine::Ref<engine::ui::RichText> tleName;
  engine::Ref<engine::ui::RichText> tleDays;
  engine::Ref<engine::ui::RichText> tleEventProgress;
  engine::Ref<engine::ui::RichText> tleDaysForComplete;
  // Covers the card while its event is not running; the button is disabled at the same time.
  engine::Ref<engine::GameObject> blocker;
  engine::Ref<engine::ui::Button> click;

  TLEType TargetEventID() const { return targerEventId; }
  void Initialize(ITLE* event);
  void Refresh();
  void UpdateProgress();
  // "{0:D2}D:{1:D2}H:{2:D2}M" to the target in whole minutes rounded up, "00D:00H:00M"
  // once it passed.
  static std::string Countdown(const engine::DateTime& target, const engine::DateTime& now);
  // The weekdays 0-6 as "Mon, Tue, …"; other numbers are left out.
  static std::string DaysText(const std::vector<engine::DayOfWeek>& days);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void OnEventScroreChanged(TLEType type);

  // Unscaled seconds since the last timed refresh; other refreshes do not reset it.
  float updateTimer = 0;
  // Copy of the event's days; empty until Initialize, and Refresh then leaves the card alone.
  std::vector<engine::DayOfWeek> activeDays;
  // Borrowed, not owned: the event must outlive the card's use of it.
  ITLE* _targetTLE = nullptr;
  // Held from OnEnable to OnDisable, so a hidden card does no work.
  engine::Subscription _dayChanged, _timeShifted, _score;
};

class TleScheduleCenterPanel : public engine::Component {
 public:
  engine::Event<TLEType, TLESourceType> OnScheduleItemClickedEvent;
  engine::Ref<engine::ui::ScrollRect> scroll;
  // The cards to choose from; none are created at run time.
  std::vector<engine::Ref<TleDayScheduleItem>> tleDayScheduleItems;

  void Prepare();
  void Initialize(const std::vector<ITLE*>& events);
  bool WantsFrameCallbacks() const override { return false; }

 private:
  // Replaced on each Initialize, one per filled card.
  std::vector<engine::Subscription> _clicks;
};

class TLE_OpenButton : public engine::Component {
 public:
  engine::Ref<TleScheduleUI> _tleScheduleUI;
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::ui::AspectRatioFitter> aspectRatioFitter;
  engine::Ref<engine::ui::RectTransform> rectTransform;
  // Width to height ratio while the event service is active; the other value applies when it is
  // not.
  float aspectRatioTLE = 1.9F;
  float aspectRatioDefault = 2.2F;

  void Awake() override;
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return true; }
};

}  // namespace tarn
