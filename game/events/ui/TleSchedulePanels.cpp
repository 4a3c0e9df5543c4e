/*
 * Fills and refreshes the event cards of the schedule screen and wires its buttons. The centre
 * panel matches each event to an existing card by id, moves it into order and initialises it; an
 * event without a card is skipped. A card then keeps itself current from its own timer, the day
 * change, time shifts and score changes, all while it is enabled. Clicks go from card to panel,
 * which adds the pop-up as source.
 */
#include "game/events/ui/TleSchedulePanels.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/text/Format.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/TimeService.h"
#include "game/events/TleScheduleUI.h"
#include "game/events/TleService.h"

namespace tarn {

namespace {

// Indexed by the numeric weekday, Sunday at 0.
constexpr std::array<const char*, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

}  // namespace

// ---- the top bar ----

void TleScheduleTopPanel::OnEnable() {
  // Initialize just sets the flag, so it must run before the panel is enabled for the back button
  // to work. A non-zero id means the listener is already attached.
  if (!isInitialize || _listener != 0) return;
  if (engine::ui::Button* button = backButton.Get())
    _listener = button->onClick.AddListener([this] { OnBackButtonClickedEvent.Invoke(); });
}

void TleScheduleTopPanel::OnDisable() {
  if (engine::ui::Button* button = backButton.Get(); button != nullptr && _listener != 0)
    button->onClick.RemoveListener(_listener);
  // Reset even when the button is gone, or the next OnEnable would take the listener as still
  // attached.
  _listener = 0;
}

// ---- a card ----

std::string TleDayScheduleItem::DaysText(const std::vector<engine::DayOfWeek>& days) {
  std::string text;
  for (const engine::DayOfWeek day : days) {
    const int n = static_cast<int>(day);
    if (n < 0 || n > 6) continue;  // no weekday: left out of the list, kept in the arithmetic
    // Tests the text rather than the position, so a skipped first entry leaves no leading comma:
    // 9, Monday, Friday gives "Mon, Fri".
    if (!text.empty()) text += ", ";
    text += kDayNames[static_cast<std::size_t>(n)];
  }
  return text;
}

std::string TleDayScheduleItem::Countdown(const engine::DateTime& target, const engine::DateTime& now) {
  const engine::TimeSpan exact = target - now;
  if (exact.Ticks() <= 0) return "00D:00H:00M";
  // Whole minutes, rounded up: the card never shows less time than is left, and reads
  // 00D:14H:00M from 10:00 until 10:01.
  constexpr std::int64_t kMinute = engine::TimeSpan::TicksPerMinute;
  // Adding a minute less one tick before the division rounds up: 90 s becomes 2 minutes, while
  // exactly 60 s stays 1.
  const engine::TimeSpan left((exact.Ticks() + kMinute - 1) / kMinute * kMinute);
  return engine::FormatString("{0:D2}D:{1:D2}H:{2:D2}M", left.Days(), left.Hours(), left.Minutes());
}

void TleDayScheduleItem::Initialize(ITLE* event) {
  _targetTLE = event;
  if (event == nullptr || event->Info() == nullptr) return;
  targerEventId = event->Info()->EventId;
  if (engine::ui::RichText* text = tleName.Get())
    text->SetText(engine::FormatString("{0}", ToString(targerEventId)));
  // Must be copied before Refresh, which does nothing while the list is empty.
  activeDays = event->Info()->EventActiveDays;
  if (engine::ui::RichText* text = tleDays.Get()) text->SetText(DaysText(activeDays));
  // Called directly because a card that is already active gets no OnEnable from the activation
  // below.
  Refresh();
  if (engine::ui::Button* button = click.Get()) {
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([this] { OnClickEvent.Invoke(targerEventId); });
  }
  gameObject()->SetActive(true);
}

void TleDayScheduleItem::Refresh() {
  if (activeDays.empty()) return;
  const TleService* service = ServiceContext::TleService();
  const bool running = service != nullptr && service->IsEventActive(targerEventId);
  // Read once, so the target and the time left are measured from the same instant.
  const engine::DateTime now = TimeService::Now();
  const engine::DateTime midnight = now.Date();
  std::string text;
  if (running) {
    const int n = TleService::DaysDuration(activeDays, static_cast<int>(now.DayOfWeek()));
    // Counted from today's midnight: n = 0 ends at the coming midnight, and n = 2 on a Monday ends
    // on Thursday at 00:00.
    text = engine::Localization::GetTranslation("Ends_in", "Ends in") + " " +
           Countdown(midnight + engine::TimeSpan((n + 1) * engine::TimeSpan::TicksPerDay), now);
  } else {
    text = engine::Localization::GetTranslation("Starts_in", "Starts in") + " " +
           Countdown(now + TleService::StartFrom(activeDays, now), now);
  }
  if (engine::ui::RichText* label = tleDaysForComplete.Get()) label->SetText(text);
  if (engine::GameObject* cover = blocker.Get()) cover->SetActive(!running);
  if (engine::ui::Button* button = click.Get()) button->SetInteractable(running);
  UpdateProgress();
}

void TleDayScheduleItem::UpdateProgress() {
  engine::ui::RichText* text = tleEventProgress.Get();
  const TleService* service = ServiceContext::TleService();
  if (_targetTLE == nullptr || text == nullptr || service == nullptr) return;
  const std::vector<ScoreThreshold>& thresholds = _targetTLE->Info()->ScoreThresholdForReward;
  // The last threshold counts as the full score, so the list has to run from lowest to highest.
  const int max = thresholds.empty() ? 0 : thresholds.back().Score;
  const int score = service->GetScore(targerEventId);
  // Rounds down, so 100% appears only at the full score: 150 of 400 gives 37 and 399 of 400 gives
  // 99. The min caps higher scores, the 64-bit product cannot overflow, and a maximum of 0 reads
  // as 0%.
  const int percent =
      max > 0 ? static_cast<int>(static_cast<std::int64_t>(std::min(score, max)) * 100 / max) : 0;
  text->SetText(engine::FormatString("{0}%", percent));
}

void TleDayScheduleItem::OnEventScroreChanged(TLEType type) {
  if (_targetTLE != nullptr && _targetTLE->Info()->EventId == type) UpdateProgress();
}

void TleDayScheduleItem::OnEnable() {
  // Catches up on whatever changed while the card was disabled and had no subscriptions.
  Refresh();
  _dayChanged = TimeService::OnDayChanged().Subscribe([this] { Refresh(); });
  _timeShifted = TimeService::OnTimeShifted().Subscribe([this] { Refresh(); });
  if (TleService* service = ServiceContext::TleService())
    _score = service->OnEventScoreChanged().Subscribe([this](TLEType type) { OnEventScroreChanged(type); });
}

void TleDayScheduleItem::OnDisable() {
  _dayChanged.Reset();
  _timeShifted.Reset();
  _score.Reset();
}

void TleDayScheduleItem::Update() {
  updateTimer += engine::Time::unscaledDeltaTime();
  if (updateTimer < UpdateInterval) return;
  // Set to zero rather than reduced by the interval, so one long frame causes a single refresh.
  updateTimer = 0;
  Refresh();
}

// ---- the card list ----

void TleScheduleCenterPanel::Prepare() {
  for (const engine::Ref<TleDayScheduleItem>& card : tleDayScheduleItems)
    if (TleDayScheduleItem* item = card.Get()) item->gameObject()->SetActive(false);
}

void TleScheduleCenterPanel::Initialize(const std::vector<ITLE*>& events) {
  // Ends the subscriptions of the previous call, which would otherwise report each click twice.
  _clicks.clear();
  for (ITLE* event : events) {
    if (event == nullptr || event->Info() == nullptr) continue;
    // The cards must already carry their event ids here, since the id is what selects them.
    const auto it = std::find_if(tleDayScheduleItems.begin(), tleDayScheduleItems.end(),
                                 [event](const engine::Ref<TleDayScheduleItem>& card) {
                                   return card && card->targerEventId == event->Info()->EventId;
                                 });
    if (it == tleDayScheduleItems.end()) continue;
    TleDayScheduleItem* card = it->Get();
    // Moving each card to the end in turn gives the cards the order of the event list.
    card->transform()->SetAsLastSibling();
    card->Initialize(event);
    _clicks.push_back(card->OnClickEvent.Subscribe(
        [this](TLEType type) { OnScheduleItemClickedEvent.Invoke(type, TLESourceType::Events_popUp); }));
  }
}

// ---- the modes screen's button ----

void TLE_OpenButton::Awake() {
  if (engine::ui::Button* b = button.Get())
    b->onClick.AddListener([this] {
      if (TleScheduleUI* schedule = _tleScheduleUI.Get()) schedule->Show(TLESourceType::Modes_menu);
    });
}

void TLE_OpenButton::OnEnable() {
  engine::ui::Button* b = button.Get();
  engine::ui::AspectRatioFitter* fitter = aspectRatioFitter.Get();
  engine::ui::RectTransform* rect = rectTransform.Get();
  // Checked together before anything changes, so a partly wired button is left as it was.
  if (b == nullptr || fitter == nullptr || rect == nullptr) {
    engine::Debug::LogError("TLE_OpenButton: Missing references in the inspector.", this);
    return;
  }
  const TleService* service = ServiceContext::TleService();
  if (service == nullptr) {
    b->gameObject()->SetActive(false);
    return;
  }
  const bool active = service->IsActive();
  b->gameObject()->SetActive(active);
  fitter->SetAspectRatio(active ? aspectRatioTLE : aspectRatioDefault);
  // Changes the bottom edge alone and keeps x. The layout is chosen on enabling, so a change of
  // the service's state shows the next time this component is enabled.
  rect->SetOffsetMin({rect->offsetMin().x, active ? 120.0F : 60.0F});
}

}  // namespace tarn
