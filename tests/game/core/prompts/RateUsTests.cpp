/*
 * Plays the rating prompt from its trigger through the pop-up and star choice to a scripted store
 * review, and checks what stays in the preferences across launches. The fixture stands for one
 * launch: it installs the scripted review client, then builds, registers and starts the view
 * service. A relaunch takes these down, restarts the application and sets them up again, while
 * stored counters survive. The last test follows the analytics user id from the gate to the
 * clipboard and makes sure it stays out of the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/device/Clipboard.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/core/prompts/FirebaseUserID.h"
#include "game/core/prompts/RateUsController.h"
#include "game/core/services/RateUsHandler.h"
#include "game/core/services/RateUsViewService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "game/remote/analytics/TenjinProvider.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/ScriptedAdsClients.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class RateUsTest : public test::AppFixture {
 protected:
  RateUsTest() { Launch(); }
  // The locator was given the raw pointer of view. This body runs before the members are
  // destroyed, so the entry is gone before the service is.
  ~RateUsTest() override { ServiceLocator::Unregister<RateUsViewService>(); }
  void Launch() {
    RateUsController::RegisterTemplate();
    review = std::make_shared<platform::ScriptedReviewClient>();
    platform::ReviewClient::SetDefaultInstance(review);
    view = std::make_unique<RateUsViewService>();
    ServiceLocator::Register<RateUsViewService>(view.get());
    view->Prepare();
    view->Initialize();
  }
  // Order matters: the service is unregistered, then destroyed while its application still exists,
  // and only then does the restart happen. Launch() also makes a new review client, so its launch
  // count starts at 0.
  void Relaunch() {
    ServiceLocator::Unregister<RateUsViewService>();
    view.reset();
    Restart();
    Launch();
  }
  static RateUsController* PopUp() { return engine::FindObjectOfType<RateUsController>(); }

  std::shared_ptr<platform::ScriptedReviewClient> review;
  std::unique_ptr<RateUsViewService> view;
};

TEST_F(RateUsTest, ThePromptShowsOncePerLaunchThreeTimesAtMost) {
  for (int launch = 1; launch <= 4; ++launch) {
    EXPECT_EQ(RateUsHandler::TryShowRateUs(), launch <= 3) << launch;
    EXPECT_EQ(RateUsViewService::IsShowen(), launch <= 3);
    EXPECT_FALSE(RateUsHandler::TryShowRateUs()) << "a second trigger in the same launch";
    // In the fourth launch nothing was shown, so there is no pop-up to close.
    if (RateUsController* popUp = PopUp()) popUp->Close();
    Tick();
    EXPECT_FALSE(RateUsViewService::IsShowen());
    Relaunch();
  }
  // Refused attempts are not counted: the fourth launch and the second trigger in each launch
  // leave the number at 3.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(RateUsHandler::_rateusKey), 3);
}

TEST_F(RateUsTest, AfterAConfirmationThePromptNeverShowsAgain) {
  ASSERT_TRUE(RateUsHandler::TryShowRateUs());
  PopUp()->Confirm();
  Tick();
  EXPECT_EQ(engine::PlayerPrefs::GetInt(RateUsHandler::RateUsCompleteKey), 1);
  EXPECT_EQ(PopUp(), nullptr);
  Relaunch();
  // Only one of the three showings was used, so the refusal comes from the stored confirmation and
  // not from the limit.
  EXPECT_FALSE(RateUsHandler::TryShowRateUs());
}

TEST_F(RateUsTest, HighRatingsAndAnyOrganicRatingOpenTheReview) {
  const struct {
    bool organic;
    int star;  // from 0
    bool reviews;
  } cases[] = {{false, 2, false}, {false, 3, true}, {true, 0, true}};
  // Star 2 is the third star and opens no review, star 3 is the fourth and does. For an organic
  // user even the first star is enough.
  for (const auto& c : cases) {
    Relaunch();
    TenjinProvider::SetOrganicUser(c.organic);
    ASSERT_TRUE(RateUsHandler::TryShowRateUs());
    RateUsController* popUp = PopUp();
    ASSERT_FALSE(popUp->_ok->interactable()) << "OK waits for a star";
    popUp->ChooseStar(c.star);
    EXPECT_TRUE(popUp->_ok->interactable());
    // Choosing a star also lights the ones below it: star 2 turns on toggles 0 to 2 and leaves 3
    // and 4 off.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(popUp->_toggles[i]->isOn(), i <= c.star) << i;
    EXPECT_EQ(review->launches, c.reviews ? 1 : 0) << c.star;
    Seconds(0.2F);
    // A finished review confirms by itself; otherwise the player still decides.
    EXPECT_EQ(engine::PlayerPrefs::HasKey(RateUsHandler::RateUsCompleteKey), c.reviews) << c.star;
    // Both keys are removed because the restart keeps them: the confirmation from one row would
    // block the prompt in the next, and the showings would add up.
    engine::PlayerPrefs::DeleteKey(RateUsHandler::RateUsCompleteKey);
    engine::PlayerPrefs::DeleteKey(RateUsHandler::_rateusKey);
  }
}

TEST_F(RateUsTest, AReviewErrorIsLoggedAndLeavesThePopUpOpen) {
  review->requestError = platform::ReviewErrorCode::NetworkError;
  ASSERT_TRUE(RateUsHandler::TryShowRateUs());
  PopUp()->ChooseStar(4);
  Seconds(0.2F);
  EXPECT_TRUE(log().Contains("RequestReviewFlow failed: 2"));
  EXPECT_TRUE(RateUsViewService::IsShowen());
}

TEST_F(RateUsTest, ADelayedPromptWithoutAConnectionIsPostponed) {
  // The delay ends between 4.9 s and 5.1 s. At that point the prompt is only marked as due, and no
  // pop-up appears.
  view->ShowRateUs();
  Seconds(4.9F);
  EXPECT_FALSE(RateUsViewService::MustShowenAfter());
  Seconds(0.2F);
  EXPECT_TRUE(RateUsViewService::MustShowenAfter());
  EXPECT_FALSE(RateUsViewService::IsShowen());
}

TEST_F(RateUsTest, TheUserIdIsCopiedButNeverLogged) {
  auto analytics = std::make_shared<platform::FakeAnalyticsClient>();
  platform::FakeAnalyticsClient::Install(analytics);
  engine::GameObject::Create("Id")->AddComponent<FirebaseUserID>();
  engine::GameObject* buttonObject = engine::GameObject::Create("CopyUserIdButton");
  auto* button = buttonObject->AddComponent<engine::ui::Button>();
  buttonObject->AddComponent<CopyFirebaseUserID>();
  Frames(3);
  button->onClick.Invoke();
  EXPECT_EQ(engine::GUIUtility::systemCopyBuffer(), "empty") << "the gate is not open yet";
  FirebaseGate::OnResult(true, "Available");
  Frames(3);
  EXPECT_EQ(FirebaseUserID::UserID(), analytics->instanceId);
  EXPECT_TRUE(log().Contains("Firebase User Id : <redacted>"));
  EXPECT_TRUE(log().Contains("App instance ID: <redacted>"));
  // Searches every line for the raw id, so a leak through some other message is caught as well.
  for (const auto& line : log().lines()) EXPECT_EQ(line.text.find(analytics->instanceId), std::string::npos);
  EXPECT_FALSE(button->interactable()) << "resting after the first copy";
  // The button rests after a copy, so this wait has to pass before the second click can replace
  // "empty" with the real id.
  Seconds(2.1F);
  button->onClick.Invoke();
  EXPECT_EQ(engine::GUIUtility::systemCopyBuffer(), analytics->instanceId);
}

}  // namespace
}  // namespace tarn
