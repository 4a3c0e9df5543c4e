/*
 * Turns the events active today into a row of clickable badges, pages through them and labels an
 * event with a live countdown. The controller subscribes to the day change in Awake, fetches the
 * service in Start and then builds; a new day clears and rebuilds the whole row. A click travels
 * from the button through the badge's own event to the controller, which raises the static event
 * with the main menu as source. The carousel knows just a page count, so it must be set up again
 * after each build.
 */
#include "game/events/ui/TLEBadgeController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/TimeService.h"
#include "game/events/TleService.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

// Reached through engine::Statics, so a listener can subscribe without holding a controller.
struct BadgeStatics {
  engine::Event<TLEType, TLESourceType> onBadgeClicked;
};

// Indexed by the numeric day of the week, so Sunday must stay at 0.
constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

}  // namespace

// ---- the countdown ----

void TLETimerUI::Initialize(TLEType type) {
  // Stored even on an inactive object: Run is skipped then, and OnEnable starts the countdown
  // later with this type.
  _targetTLEType = type;
  if (isActiveAndEnabled()) Run();
}

void TLETimerUI::Run() {
  // Ending the old routine first keeps two countdowns from writing the same label after a repeated
  // Initialize or OnEnable.
  Stop();
  if (_targetTLEType == TLEType::None || !isActiveAndEnabled()) return;
  _updateRoutine = engine::StartCoroutine(*this, Countdown());
}

void TLETimerUI::Stop() {
  if (_updateRoutine) engine::StopCoroutine(*this, _updateRoutine);
  // Clearing the handle makes a second Stop harmless.
  _updateRoutine = {};
}

std::string TLETimerUI::FormatTime(const engine::TimeSpan& time) const {
  return FormatTime(time, _useCompactFormat);
}

std::string TLETimerUI::FormatTime(const engine::TimeSpan& time, bool compact) {
  // Covers negative spans too, which arise when the countdown runs past its target.
  if (time.Ticks() < engine::TimeSpan::TicksPerSecond) return "00h:00m:00s";
  if (compact) {
    // The day test has to come first: 1 day 0 hours 5 minutes also has Hours() == 0 and would
    // otherwise read 05m:00s instead of 01d:00h.
    if (time.Days() >= 1) return engine::FormatString("{0:D2}d:{1:D2}h", time.Days(), time.Hours());
    if (time.Hours() == 0) return engine::FormatString("{0:D2}m:{1:D2}s", time.Minutes(), time.Seconds());
    return engine::FormatString("{0:D2}h:{1:D2}m", time.Hours(), time.Minutes());
  }
  return engine::FormatString("{0:D2}d:{1:D2}h:{2:D2}m", time.Days(), time.Hours(), time.Minutes());
}

// Asks the service for the time once, then subtracts a second per pass; it asks again when the
// event switches between running and waiting. The loop has no end of its own and runs until Stop.
engine::Task<> TLETimerUI::Countdown() {
  // The caller passes the state in, so the number and the "Ends in" or "Starts in" wording come
  // from the same reading.
  const auto remainingNow = [this](bool on) {
    const TleService* service = ServiceContext::TleService();
    if (service == nullptr) return engine::TimeSpan::Zero();
    return on ? service->GetEventEndDate(_targetTLEType, TimeService::Now())
              : service->GetEventStartDate(_targetTLEType, TimeService::Now());
  };
  const auto isOn = [this] {
    const TleService* service = ServiceContext::TleService();
    return service != nullptr && service->IsEventActive(_targetTLEType);
  };
  bool on = isOn();
  engine::TimeSpan remaining = remainingNow(on);
  // The first pass shows the full value: 90 s in compact form reads 01m:30s, and the next pass
  // 01m:29s.
  for (bool first = true;; first = false) {
    if (!first) {
      remaining -= engine::TimeSpan(engine::TimeSpan::TicksPerSecond);
      if (const bool now = isOn(); now != on) {
        on = now;
        // Replaces the value just decremented, as the old count led to the other end of the event.
        remaining = remainingNow(on);
      }
    }
    if (engine::ui::RichText* text = _text.Get()) {
      if (_onlyActiveTime) {
        text->SetText(FormatTime(remaining));
      } else {
        const std::string label = on ? engine::Localization::GetTranslation("Ends_in", "Ends in")
                                     : engine::Localization::GetTranslation("Starts_in", "Starts in");
        text->SetText(engine::FormatString(on ? FORMAT_END : FORMAT_START, label, FormatTime(remaining)));
      }
    }
    // Real time, so the label keeps counting while the game's time scale is zero.
    co_await engine::WaitForSecondsRealtime(1.0F);
  }
}

// ---- a badge ----

void TLEBadgeItem::Initialize(const TleBadgeInfo& info) {
  // Set before anything else because the click listener reads the member at click time, not a
  // copy.
  eventId = info.EventId;
  if (TLETimerUI* timer = timerUI.Get()) timer->Initialize(eventId);
  if (engine::ui::Image* icon = badgeIcon.Get(); icon != nullptr && !info.BackgroundImage.empty())
    icon->SetSprite(UiBuilder::Sprite(info.BackgroundImage, {240.0F, 120.0F}));
  if (engine::ui::Button* b = button.Get()) {
    // A second Initialize would otherwise raise the event twice per click. This also drops
    // listeners added elsewhere.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this] { OnBadgeClicked.Invoke(eventId); });
  }
  // Activated last, so a timer that wakes up with the badge already has its event type.
  gameObject()->SetActive(true);
}

// ---- the carousel ----

void TLEBadgeCarousel::Setup(int pageCount) {
  currentPage = 0;
  totalPages = pageCount;
  timer = 0;
  isDragging = false;
  resumeTimer = 0;
  if (engine::ui::ScrollRect* scroll = scrollRect.Get()) {
    scroll->SetHorizontal(pageCount > 1);
    if (pageCount > 0) scroll->SetHorizontalNormalizedPosition(0.0F);
  }
}

float TLEBadgeCarousel::GetPagePosition(int page) const {
  // With one page the divisor below would be zero. For four pages, page 1 sits at 1/3 and page 3
  // at 1.
  if (totalPages < 2) return 0.0F;
  return static_cast<float>(page) / static_cast<float>(totalPages - 1);
}

void TLEBadgeCarousel::OnEndDrag() {
  isDragging = false;
  // The page timer keeps its value through a drag: with the defaults, a page shown for 2 s before
  // it turns about 6 s after release, 3 s of delay plus the remaining 3 s.
  resumeTimer = resumeDelay;
  const engine::ui::ScrollRect* scroll = scrollRect.Get();
  const float position = scroll != nullptr ? scroll->horizontalNormalizedPosition() : 0.0F;
  // Halves go to the even page, as the engine rounds.
  const int nearest = static_cast<int>(std::nearbyint(position * static_cast<float>(totalPages - 1)));
  // With four pages, position 0.5 gives 1.5 and so page 2; an overscroll to 1.2 gives 4 and is
  // clamped to 3. The inner max keeps the upper bound from falling below 0 when there are no
  // pages.
  currentPage = std::clamp(nearest, 0, std::max(totalPages - 1, 0));
}

void TLEBadgeCarousel::Step(float deltaTime) {
  if (totalPages < 2 || isDragging) return;
  if (resumeTimer > 0) {
    // Just the page change waits here; the easing below still runs, so a released strip settles at
    // once.
    resumeTimer -= deltaTime;
  } else {
    timer += deltaTime;
    if (timer >= autoSwitchInterval) {
      timer = 0;
      currentPage = (currentPage + 1) % totalPages;
    }
  }
  if (engine::ui::ScrollRect* scroll = scrollRect.Get()) {
    const float at = scroll->horizontalNormalizedPosition();
    // At snapSpeed 10 a 0.016 s frame covers 16% of the remaining way. A 0.2 s frame would give 2,
    // and the clamp makes it land on the page instead of overshooting.
    const float t = std::clamp(deltaTime * snapSpeed, 0.0F, 1.0F);
    scroll->SetHorizontalNormalizedPosition(at + (GetPagePosition(currentPage) - at) * t);
  }
}

void TLEBadgeCarousel::Update() { Step(engine::Time::deltaTime()); }

// ---- the badge row ----

engine::Event<TLEType, TLESourceType>& TLEBadgeController::OnBadgeClickedEvent() {
  return engine::Statics<BadgeStatics>().onBadgeClicked;
}

void TLEBadgeController::Awake() {
  _dayChanged = TimeService::OnDayChanged().Subscribe([this] { OnDayChanged(); });
}

void TLEBadgeController::Start() {
  tleService = ServiceContext::TleService();
  Initialize();
}

void TLEBadgeController::OnDestroy() {
  // Dropped before Clear, so no day change can rebuild the row on a dying object.
  _dayChanged.Reset();
  Clear();
}

void TLEBadgeController::Clear() {
  // The click subscriptions go before the badges whose events they belong to.
  _clicks.clear();
  for (const engine::Ref<TLEBadgeItem>& badge : activeBadges)
    if (TLEBadgeItem* item = badge.Get()) engine::Destroy(item->gameObject());
  activeBadges.clear();
}

void TLEBadgeController::Initialize() {
  Clear();
  if (tleService == nullptr || !tleService->IsActive()) return;
  if (engine::Transform* root = content.Get()) root->gameObject()->SetActive(true);
  engine::Debug::Log(
      engine::FormatString("TLEBadgeController: Initialize - Creating badges for active events {0}",
                           tleService->ActiveEvents.size()));
  const engine::Template* prefab = engine::Resources::LoadTemplate(badgeTemplate);
  for (const TLEType type : tleService->ActiveEvents) {
    if (!tleService->IsEventActive(type) || prefab == nullptr || !tleService->Configs) continue;
    const TleBadgeInfo info = tleService->Configs->AdditionalData().GetBadgeInfoByID(type);
    engine::GameObject* go = engine::Instantiate(*prefab, content.Get());
    TLEBadgeItem* badge = go->GetComponent<TLEBadgeItem>();
    if (badge == nullptr) continue;
    // A None id means the configuration has no entry for this event; the badge then gets the type
    // alone and keeps the template's picture.
    badge->Initialize(info.EventId == TLEType::None ? TleBadgeInfo{type, {}} : info);
    _clicks.push_back(badge->OnBadgeClicked.Subscribe([this](TLEType t) { OnBadgeClicked(t); }));
    activeBadges.emplace_back(badge);
  }
  // Hiding the row does not end the day-change subscription, which lasts until OnDestroy, so a
  // later day with events can show it again.
  gameObject()->SetActive(!activeBadges.empty());
  if (TLEBadgeCarousel* pages = carousel.Get()) pages->Setup(static_cast<int>(activeBadges.size()));
}

void TLEBadgeController::OnDayChanged() {
  engine::Debug::Log(engine::FormatString("TLEBadgeController: day changed to {0} - rebuilding badges",
                                          kWeekdays[static_cast<std::size_t>(TimeService::DayOfWeek())]));
  Initialize();
}

void TLEBadgeController::OnBadgeClicked(TLEType type) {
  OnBadgeClickedEvent().Invoke(type, TLESourceType::Main_menu_banner);
}

}  // namespace tarn
