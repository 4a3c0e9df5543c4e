/*
 * Checks a flag that says whether an ad is showing: Begin raises it, End lowers it, and without an
 * End it lapses after 180 seconds of real time. The flag belongs to the current application, and
 * the fixture's Tick moves the clock that the limit is measured on.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/remote/analytics/AdPresentation.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class AdPresentationTest : public test::AppFixture {};

TEST_F(AdPresentationTest, ShowsBetweenBeginAndEnd) {
  EXPECT_FALSE(AdPresentation::IsShowing());
  Tick(1.0f);
  AdPresentation::Begin();
  EXPECT_TRUE(AdPresentation::IsShowing());
  Tick(10.0f);
  EXPECT_TRUE(AdPresentation::IsShowing());
  AdPresentation::End();
  EXPECT_FALSE(AdPresentation::IsShowing());
}

TEST_F(AdPresentationTest, ALostEndExpiresAfter180SecondsOfRealTime) {
  Tick(5.0f);
  AdPresentation::Begin();
  // Game time stands still while an ad shows; the limit counts real time.
  engine::Time::SetTimeScale(0.0f);
  Tick(179.5f);
  EXPECT_TRUE(AdPresentation::IsShowing());
  // This brings the time since Begin to exactly 180 s, which already counts as expired.
  Tick(0.5f);
  EXPECT_FALSE(AdPresentation::IsShowing());
}

TEST_F(AdPresentationTest, BeginRestartsTheLimit) {
  AdPresentation::Begin();
  Tick(170.0f);
  AdPresentation::Begin();
  // The first Begin is now 340 s old and the second only 170 s, so the flag stays up only if Begin
  // moves the start.
  Tick(170.0f);
  EXPECT_TRUE(AdPresentation::IsShowing());
}

TEST_F(AdPresentationTest, AnAdAtTheVeryStartCounts) {
  // Started at real time 0, which is a valid start.
  AdPresentation::Begin();
  EXPECT_TRUE(AdPresentation::IsShowing());
}

TEST_F(AdPresentationTest, EachApplicationHasItsOwnFlag) {
  AdPresentation::Begin();
  engine::Application other;
  engine::Application::Scope scope(other);
  EXPECT_FALSE(AdPresentation::IsShowing());
}

}  // namespace
}  // namespace tarn
