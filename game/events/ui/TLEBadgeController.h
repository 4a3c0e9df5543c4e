/*
 * Declares components that hand an event type down and clicks back up. The controller owns the
 * list of badges and fills each one; a badge passes its type to its timer and reports clicks
 * through its own event. The carousel is independent of the badges and is driven by a page count,
 * drag callbacks and frame time.
 */
#pragma once

// The main menu's badges of the events running today, in a carousel that pages by
// itself, and the countdown label of an event.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/core/TimeSpan.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn::engine::ui {
class Button;
class Image;
class RichText;
class ScrollRect;
}  // namespace tarn::engine::ui

namespace tarn {

class TleService;
struct TleBadgeInfo;

class TLETimerUI : public engine::Component {
 public:
  // {0} is the translated wording and {1} the formatted time.
  static constexpr const char* FORMAT_START = "{0} {1}";
  static constexpr const char* FORMAT_END = "{0} {1}";

  // None means no event: Run then starts nothing.
  TLEType _targetTLEType = TLEType::None;
  engine::Ref<engine::ui::RichText> _text;
  // Shows the two largest useful units, such as 03h:05m, instead of days, hours and minutes.
  bool _useCompactFormat = false;
  // Shows the bare time without wording.
  bool _onlyActiveTime = false;

  void Initialize(TLEType type);
  void Run();
  void Stop();
  std::string FormatTime(const engine::TimeSpan& time) const;
  static std::string FormatTime(const engine::TimeSpan& time, bool compact);

  void OnEnable() override { Run(); }
  void OnDisable() override { Stop(); }
  bool WantsFrameCallbacks() const override { return true; }

 private:
  engine::Task<> Countdown();
  // Empty while no countdown runs.
  engine::Coroutine _updateRoutine;
};

class TLEBadgeItem : public engine::Component {
 public:
  engine::Event<TLEType> OnBadgeClicked;
  engine::Ref<TLETimerUI> timerUI;
  engine::Ref<engine::ui::Image> badgeIcon;
  engine::Ref<engine::ui::Button> button;
  TLEType eventId = TLEType::None;

  void Initialize(const TleBadgeInfo& info);
  bool WantsFrameCallbacks() const override { return false; }
};

class TLEBadgeCarousel : public engine::Component {
 public:
  engine::Ref<engine::ui::ScrollRect> scrollRect;
  // Share of the remaining distance covered per second, capped at the whole distance in one frame.
  float snapSpeed = 10;
  float autoSwitchInterval = 5;  // s
  float resumeDelay = 3;         // s

  void Setup(int pageCount);
  float GetPagePosition(int page) const;
  int CurrentPage() const { return currentPage; }
  // Holds off both paging and easing until OnEndDrag, so the strip does not pull against the
  // finger.
  void OnBeginDrag() { isDragging = true; }
  void OnDrag() {}
  void OnEndDrag();
  // One frame of the paging, with the frame's time (the frame step passes its own).
  void Step(float deltaTime);

  void Update() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  int currentPage = 0;
  int totalPages = 0;
  // Seconds counted toward the next automatic page; it stands still during a drag and the delay
  // after it.
  float timer = 0;
  bool isDragging = false;
  float resumeTimer = 0;
};

class TLEBadgeController : public engine::Component {
 public:
  static engine::Event<TLEType, TLESourceType>& OnBadgeClickedEvent();

  engine::Ref<engine::Transform> content;
  std::string badgeTemplate;  // template path of a TLEBadgeItem
  engine::Ref<TLEBadgeCarousel> carousel;

  void Initialize();
  void Clear();
  void OnDayChanged();
  void OnBadgeClicked(TLEType type);
  const std::vector<engine::Ref<TLEBadgeItem>>& ActiveBadges() const { return activeBadges; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  // Holds references, so a badge destroyed elsewhere reads as null and Clear skips it.
  std::vector<engine::Ref<TLEBadgeItem>> activeBadges;
  std::vector<engine::Subscription> _clicks;
  // Borrowed from ServiceContext, null until Start; Initialize then just clears the row.
  TleService* tleService = nullptr;
  engine::Subscription _dayChanged;
};

}  // namespace tarn
