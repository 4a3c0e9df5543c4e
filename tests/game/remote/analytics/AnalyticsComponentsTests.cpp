/*
 * Attaches the analytics components to game objects and checks that button presses, focus changes
 * and shutdown turn into funnel events at a fake client. The fixture plays the first launch with
 * the gate open, since the funnel is closed in later launches. A press passes from the button to
 * the component and on to FirebaseAnalytic, where the rules about the first run and one-time steps
 * are applied.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "game/remote/analytics/FirstSessionButton.h"
#include "game/remote/analytics/FirstSessionLogger.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using platform::FakeAnalyticsClient;

// The first launch of an install, with analytics open.
class AnalyticsComponentsTest : public test::AppFixture {
 protected:
  // The client is in place before the gate opens, and FirstOpen and NewUser come last, as at
  // start-up. Without them the launch would not be marked as the first.
  AnalyticsComponentsTest() {
    FakeAnalyticsClient::Install(fake);
    FirebaseAnalytic::Start();
    FirebaseGate::OnResult(true, "Available");
    FirebaseAnalytic::FirstOpen();
    FirebaseAnalytic::NewUser();
  }

  // Lists the Action of each numbered funnel event, which is its second parameter, hence index 1.
  // One-time steps use their own event names and are skipped.
  std::vector<std::string> FunnelActions() const {
    std::vector<std::string> actions;
    for (const auto& e : fake->events())
      if (e.name == "FirstSessionEvent") actions.push_back((*e.parameters)[1].Text());
    return actions;
  }

  std::shared_ptr<FakeAnalyticsClient> fake = std::make_shared<FakeAnalyticsClient>();
};

TEST_F(AnalyticsComponentsTest, AFunnelButtonReportsItsStepWhileEnabledAndUntilTheFirstRun) {
  engine::GameObject* go = engine::GameObject::Create("SettingsButton");
  auto* button = go->AddComponent<engine::ui::Button>();
  auto* funnel = go->AddComponent<FirstSessionButton>();
  funnel->type = FirstSessionEventType::SettingsOpen;
  // The step is set after creation, as the editor's value would be; the click reads it.
  button->Press();
  funnel->SetEnabled(false);
  button->Press();
  funnel->SetEnabled(true);
  button->Press();
  // Three presses give two events, because the middle one fell while the component was disabled.
  // The same step may repeat in this funnel.
  EXPECT_EQ(FunnelActions(), (std::vector<std::string>{"SettingsOpen", "SettingsOpen"}));

  FirebaseAnalytic::MimiGameStart(TraceName::Free, ModeType::Offline, InviteInRoomType::Create, "Rio", 1);
  button->Press();
  // The component is still enabled; the run that has started is what stops the third event.
  EXPECT_EQ(FunnelActions().size(), 2u);
}

TEST_F(AnalyticsComponentsTest, AOneTimeStepButtonSendsOncePerInstall) {
  engine::GameObject* go = engine::GameObject::Create("PlayButton");
  auto* button = go->AddComponent<engine::ui::Button>();
  go->AddComponent<FirebaseEventForFirstEvent>()->_firstSession = FirstSession::C_Play;
  button->Press();
  button->Press();
  EXPECT_EQ(fake->eventNames(), std::vector<std::string>{"C_Play"});

  // Without a button on its object the component does nothing, and dies quietly.
  engine::GameObject* bare = engine::GameObject::Create("Bare");
  bare->AddComponent<FirebaseEventForFirstEvent>();
  engine::Destroy(bare);
  engine::Destroy(go);
  // A frame passes after both objects are destroyed, so an error raised during their removal would
  // be in the log by now.
  Tick();
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(AnalyticsComponentsTest, TheLoggerReportsFocusAndQuitting) {
  auto* logger = engine::GameObject::Create("Logger")->AddComponent<FirstSessionLogger>();
  EXPECT_EQ(FirstSessionLogger::Instance(), logger);
  app().RaiseFocus(false);
  app().RaiseFocus(true);
  app().Shutdown();
  EXPECT_EQ(FunnelActions(),
            (std::vector<std::string>{"OnApplicationFocusFalse", "OnApplicationFocus", "OnApplicationOuit"}));
  // Focus lost, focus regained and quitting each count as a step, and the last is counted even
  // though the application is shutting down.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstSessionEvent"), 3);
}

}  // namespace
}  // namespace tarn
