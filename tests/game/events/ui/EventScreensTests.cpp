// The figures of the event screens: the reward track's segments, the countdown texts
// of badges and cards, the badge carousel's pages and the pop-up's place rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/events/ui/TLEBadgeController.h"
#include "game/events/ui/TleSchedulePanels.h"
#include "game/events/ui/TleScrollController.h"
#include "game/events/ui/TleUIPopUp.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Builds a label on a UI object of its own and hands it back as the RichText the controllers'
// fields take, so a test can wire a controller by hand and read back what it wrote.
engine::ui::RichText* Text(const char* name) {
  return engine::ui::CreateUIObject(name)->AddComponent<engine::ui::TextLabel>();
}

// One step of the reward track: reaching `score` points earns `amount`. The reward travels as a
// type plus JSON text, the same shape the remote section uses for its thresholds.
ScoreThreshold Money(int score, int amount) {
  ScoreThreshold threshold;
  threshold.Score = score;
  threshold.RewardInfo =
      RewardInfo(RewardType::Currency, R"({"currency":0,"amount":)" + std::to_string(amount) + "}");
  return threshold;
}

using EventScreensTest = test::AppFixture;

// Each slider covers the stretch from the previous step's score to its own. With steps at 100, 300
// and 600 and 450 points, the first two are full and the third shows (450 - 300) / (600 - 300) =
// 0.5. The total in the text is the last step's score.
TEST_F(EventScreensTest, TheTrackFillsASegmentPerStep) {
  auto* track = engine::ui::CreateUIObject("Track")->AddComponent<TleScrollController>();
  track->claimedPointsText = Text("Points");
  for (int i = 0; i < 3; ++i)
    track->sliders.emplace_back(engine::ui::CreateUIObject("Segment")->AddComponent<engine::ui::Slider>());
  track->Initialize(TLEType::SakuraSpirit, 450, {Money(100, 1), Money(300, 2), Money(600, 3)}, nullptr);
  EXPECT_FLOAT_EQ(track->sliders[0]->value(), 1.0F);
  EXPECT_FLOAT_EQ(track->sliders[1]->value(), 1.0F);
  EXPECT_FLOAT_EQ(track->sliders[2]->value(), 0.5F);
  EXPECT_EQ(track->claimedPointsText->text(), "<color=#FFC508>450</color>/600");
  // The argument is the new total, not a difference: adding -20 to 450 would leave 430. A negative
  // total is held at 0, which also empties the first segment.
  track->UpdateProgress(-20);
  EXPECT_EQ(track->claimedPoints, 0);
  EXPECT_FLOAT_EQ(track->sliders[0]->value(), 0.0F);
}

TEST_F(EventScreensTest, CountdownTexts) {
  const engine::TimeSpan dayHoursMinutes(1, 3, 5, 0);
  // The flag asks for the short form, which keeps the two largest units: days and hours from one
  // day up, hours and minutes from one hour up, minutes and seconds below that. The long form has
  // three units, and drops the seconds once there are days to show.
  EXPECT_EQ(TLETimerUI::FormatTime(dayHoursMinutes, false), "01d:03h:05m");
  EXPECT_EQ(TLETimerUI::FormatTime(dayHoursMinutes, true), "01d:03h");
  EXPECT_EQ(TLETimerUI::FormatTime(engine::TimeSpan(0, 0, 59), true), "00m:59s");
  EXPECT_EQ(TLETimerUI::FormatTime(engine::TimeSpan(2, 30, 0), true), "02h:30m");
  EXPECT_EQ(TLETimerUI::FormatTime(engine::TimeSpan::Zero(), false), "00h:00m:00s");

  using D = engine::DateTime;
  struct Case {
    const char* what;
    D target, now;
    const char* text;
  };
  // The countdown has no seconds, so a started minute counts as a whole one. In the third case 1
  // day 13:59:46 remain, which becomes 1 day 14:00. A target already passed, even by one second,
  // gives zeros and not a negative time.
  const std::vector<Case> cases = {
      {"Sat/Sun seen Friday 18:00", D(2025, 6, 7, 0, 0, 0), D(2025, 6, 6, 18, 0, 0), "00D:06H:00M"},
      {"Fri/Sat running Friday 18:00", D(2025, 6, 8, 0, 0, 0), D(2025, 6, 6, 18, 0, 0), "01D:06H:00M"},
      {"seconds past the minute round up", D(2025, 6, 7, 0, 0, 0), D(2025, 6, 5, 10, 0, 14), "01D:14H:00M"},
      {"passed", D(2025, 6, 7, 0, 0, 0), D(2025, 6, 7, 0, 0, 1), "00D:00H:00M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TleDayScheduleItem::Countdown(c.target, c.now), c.text);
  }
  // The value 9 is no day of the week; it has to vanish together with its separator, leaving no
  // gap between Saturday and Sunday.
  EXPECT_EQ(TleDayScheduleItem::DaysText({engine::DayOfWeek::Friday, engine::DayOfWeek::Saturday,
                                          static_cast<engine::DayOfWeek>(9), engine::DayOfWeek::Sunday}),
            "Fri, Sat, Sun");
}

TEST_F(EventScreensTest, TheCarouselPagesByItselfAndSnapsAfterASwipe) {
  // Three pages of 300 in a window of 300.
  engine::GameObject* root = engine::ui::CreateUIObject("Badges");
  auto* rootRect = root->GetComponent<engine::ui::RectTransform>();
  rootRect->SetSizeDelta({300.0F, 150.0F});
  auto* content = engine::ui::AddUIChild(rootRect, "Content");
  // The content hangs from the window's left edge, so position 0 shows the first page and position
  // 1 the last. It is 600 wider than the window, which puts the pages at 0, 0.5 and 1.
  content->SetAnchorMin({0.0F, 0.5F});
  content->SetAnchorMax({0.0F, 0.5F});
  content->SetPivot({0.0F, 0.5F});
  content->SetSizeDelta({900.0F, 150.0F});
  auto* scroll = root->AddComponent<engine::ui::ScrollRect>();
  scroll->SetContent(content);
  scroll->SetViewport(rootRect);
  auto* carousel = root->AddComponent<TLEBadgeCarousel>();
  carousel->scrollRect = scroll;
  carousel->Setup(3);
  EXPECT_TRUE(scroll->horizontal());
  // 301 steps of 1/60 s are about 5.02 s, just past the 5 s a page stays. The extra step keeps
  // rounding in the summed floats from ending the loop short of the turn.
  for (int i = 0; i < 301; ++i) carousel->Step(1.0F / 60.0F);
  EXPECT_EQ(carousel->CurrentPage(), 1);
  struct Case {
    float released;
    int page;
  };
  // The released position times 2, the last page's index, is rounded to a page. 0.25 and 0.75 lie
  // exactly halfway, at 0.5 and 1.5, and go to the even pages 0 and 2; 0.6 gives 1.2 and so page
  // 1. That case comes last because the next check starts from page 1.
  for (const Case& c : std::vector<Case>{{0.25F, 0}, {0.75F, 2}, {0.6F, 1}}) {
    carousel->OnBeginDrag();
    scroll->SetHorizontalNormalizedPosition(c.released);
    carousel->OnEndDrag();
    EXPECT_EQ(carousel->CurrentPage(), c.page);
  }
  // The paging waits 3 s after a swipe before it counts again.
  for (int i = 0; i < 5 * 60; ++i) carousel->Step(1.0F / 60.0F);
  EXPECT_EQ(carousel->CurrentPage(), 1);
  // A single page leaves nothing to swipe to, so dragging is switched off.
  carousel->Setup(1);
  EXPECT_FALSE(scroll->horizontal());
}

TEST_F(EventScreensTest, ThePopUpListsWhatEachPlaceIsWorth) {
  engine::GameObject* root = engine::ui::CreateUIObject("Positions");
  auto* positions = root->AddComponent<TlePositionUI>();
  for (int i = 0; i < 3; ++i) {
    auto* row = engine::ui::CreateUIObject("Row")->AddComponent<TlePositionItemUI>();
    row->description = Text("Description");
    row->winPointDescription = Text("Points");
    positions->tlePositionItemUIs.emplace_back(row);
  }
  // Four places are worth points but there are only three rows, so the fourth place is left out.
  // The list is passed by address and is kept in a local that outlives the checks.
  const std::vector<int> points{100, 60, 30, 10};
  positions->Initialize(TLEEventType::Race, &points, 0.0F);
  std::vector<std::string> shown;
  for (const auto& row : positions->tlePositionItemUIs)
    if (row->gameObject()->activeSelf())
      shown.push_back(row->description->text() + " / " + row->winPointDescription->text());
  EXPECT_EQ(shown, (std::vector<std::string>{"1st place / + 100 pts", "2nd place / + 60 pts",
                                             "3rd place / + 30 pts"}));
  // From the first argument comes the place. The ordinal endings seen for the first three places
  // are not used for place 5.
  positions->tlePositionItemUIs[0]->SetVale(5, 1);
  EXPECT_EQ(positions->tlePositionItemUIs[0]->description->text(), "5 place");
  // Fractions of a second are cut off, not rounded: 90.7 s is read as 90 s, one minute and thirty
  // seconds.
  EXPECT_EQ(TlePositionUI::SecondsToMMSS(90.7F), "01:30");
}

}  // namespace
}  // namespace tarn
