/*
 * Drives the simulated review client through a request and a launch, with frames stepped by hand
 * so that each answer can be placed in time. The request hands back the information object that
 * the launch needs, and both callbacks append to one list of codes, so the list's size tells
 * whether the launch has answered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "platform/store/ReviewClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn::platform {
namespace {

class ReviewClientTest : public test::AppFixture {};

// The sheet is recognised by the exact text of one label, so a change of that wording makes this
// return false.
bool SheetShown() {
  for (const engine::ui::TextLabel* label : engine::FindObjectsOfType<engine::ui::TextLabel>())
    if (label->text() == "Rate Tarn Racing") return true;
  return false;
}

TEST_F(ReviewClientTest, TheLocalStoreShowsItsSheetForTwoSecondsAfterTheInformationArrives) {
  SimulatedReviewClient store;
  std::vector<ReviewErrorCode> answers;
  std::shared_ptr<ReviewInfo> info;
  store.RequestReviewFlow([&](ReviewErrorCode error, std::shared_ptr<ReviewInfo> got) {
    answers.push_back(error);
    info = std::move(got);
  });
  EXPECT_TRUE(answers.empty()) << "answers come in a later frame";
  Tick();
  ASSERT_EQ(answers, std::vector<ReviewErrorCode>{ReviewErrorCode::NoError});
  ASSERT_NE(info, nullptr);
  store.LaunchReviewFlow(info, [&](ReviewErrorCode error) { answers.push_back(error); });
  EXPECT_TRUE(log().Contains("[Review] In-app review shown"));
  Tick();
  EXPECT_TRUE(SheetShown());
  // 1.9 s is 114 frames of 1/60 s, short of two seconds; the 12 frames of the next 0.2 s go past
  // them.
  Seconds(1.9F);
  EXPECT_EQ(answers.size(), 1U);
  Seconds(0.2F);
  EXPECT_EQ(answers.size(), 2U);
  EXPECT_EQ(answers.back(), ReviewErrorCode::NoError);
  Tick();
  EXPECT_FALSE(SheetShown());
  // Launched without information, the flow fails.
  store.LaunchReviewFlow(nullptr, [&](ReviewErrorCode error) { answers.push_back(error); });
  Tick();
  EXPECT_EQ(answers.back(), ReviewErrorCode::ErrorInternal);
}

}  // namespace
}  // namespace tarn::platform
