/*
 * Follows the garage tutorial's stored state and the button its view highlights. The state is
 * first moved alone, through Bootstrap, scene loads and spending. The view then runs over a remote
 * configuration whose flag comes from a fake server, from preferences or from built-in defaults.
 * Last, the menu is booted and the highlighted buttons are pressed through to the purchase. The
 * cases meet in one preference, StateKey, which has to hold its value before the view starts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenView.h"
#include "game/base/GameSections.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/player/PlayerData.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "game/scene/run/SceneInitializer.h"
#include "game/tuning/ui/GarageTutorial.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/MenuBoot.h"

namespace tarn::TuningUI::Tutorial {
namespace {

using State = GarageTutorial::State;

class GarageTutorialStateTest : public test::AppFixture {};

TEST_F(GarageTutorialStateTest, AFreshInstallWaitsForItsFirstDriveAndASpendEndsItBeforeThat) {
  GarageTutorial::Bootstrap();
  EXPECT_EQ(GarageTutorial::Current(), State::WaitingForRace);
  // The raw number is checked because it is what stays on the device between launches: renumbering
  // State would misread progress already stored.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(GarageTutorial::StateKey), 1);

  // A scene without a gameplay controller changes nothing; a driving scene makes it ready.
  GarageTutorial::OnSceneLoaded({}, engine::LoadSceneMode::Single);
  EXPECT_EQ(GarageTutorial::Current(), State::WaitingForRace);
  // The second call passes the same empty scene as the first, so the presence of this component is
  // what moves the state to Ready.
  engine::GameObject::Create("SceneInitializer")->AddComponent<SceneInitializer>();
  GarageTutorial::OnSceneLoaded({}, engine::LoadSceneMode::Single);
  EXPECT_EQ(GarageTutorial::Current(), State::Ready);

  GarageTutorial::OnMoneySpent();
  EXPECT_EQ(GarageTutorial::Current(), State::Done);
  // Set back by hand to reach the other path: here a spend goes from WaitingForRace straight to
  // Done, without passing Ready.
  GarageTutorial::SetCurrent(State::WaitingForRace);
  GarageTutorial::OnMoneySpent();
  EXPECT_EQ(GarageTutorial::Current(), State::Done) << "a spend before the first drive never shows it";
}

TEST_F(GarageTutorialStateTest, AnInstallThatHadOpenedBeforeNeverShowsIt) {
  engine::PlayerPrefs::SetInt(FirebaseAnalytic::FirstOpenKey, 1);
  GarageTutorial::Bootstrap();
  EXPECT_EQ(GarageTutorial::Current(), State::None);
  // None could also be a stored value, so the key is checked too: for such an install Bootstrap
  // writes nothing.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(GarageTutorial::StateKey));
}

// Where a start's remote values came from and the section's flag.
struct RemoteFlagCase {
  const char* name;
  bool online;
  const char* server;  // the section's text a fetch brings; null: none
  const char* cached;  // the section's text kept from an earlier launch; null: none
  bool defaultOff;     // the built-in section switched off (it ships on)
  // What the start must end with, like the two fields below; the fields above are what it is
  // given.
  RemoteValuesSource source;
  State state;
  bool viewStays;  // an active flag waits for the garage's arrow
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
// Without it a failing case is printed as raw bytes.
void PrintTo(const RemoteFlagCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* kOff = R"({"isActive":false})";
constexpr const char* kOn = R"({"isActive":true})";

// The view alone over a remote configuration service fed by a fake client.
class GarageTutorialRemoteFlagTest : public test::AppFixture,
                                     public ::testing::WithParamInterface<RemoteFlagCase> {
 protected:
  // The fixture keeps its own reference, so a test can still set server values after SetUp has
  // installed the client.
  std::shared_ptr<platform::FakeRemoteConfigClient> client =
      std::make_shared<platform::FakeRemoteConfigClient>();
  std::shared_ptr<platform::FakeAnalyticsClient> analytics =
      std::make_shared<platform::FakeAnalyticsClient>();
  // Registered in the locator by address, so the registration must not outlast the fixture.
  RemoteConfigService remote;

  void SetUp() override {
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    platform::RemoteConfigClient::SetDefaultInstance(client);
    platform::FakeAnalyticsClient::Install(analytics);
    auto* resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
    resources->ConfigData = RemoteConfigData::Load();
    FirebaseGate::StartCheck();
    FirebaseAnalytic::Start();
    FirebaseGate::StartWatchdog();
    ServiceLocator::Register<RemoteConfigService>(&remote);
  }
  void TearDown() override {
    // The service is disposed and the locator emptied before the base teardown, while the member
    // the locator points to still exists.
    remote.Dispose();
    ServiceLocator::Clear();
    AppFixture::TearDown();
  }
};

// An off flag ends the tutorial as Done only when this start's values came from the server. Off
// from the cache or the defaults removes the view but leaves Ready stored, so the tutorial is
// still due at a later launch.
TEST_P(GarageTutorialRemoteFlagTest, OnlyTheServerSwitchesItOffForGood) {
  const RemoteFlagCase& c = GetParam();
  engine::Network::SetInternetReachability(c.online
                                               ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                               : engine::NetworkReachability::NotReachable);
  if (c.server != nullptr) client->SetServerValues({{"GarageTutorial", c.server}});
  // A cached section is stored under its own name as the preference key. Like the server's values,
  // it has to be there before the service is prepared and initialized.
  if (c.cached != nullptr) engine::PlayerPrefs::SetString("GarageTutorial", c.cached);
  GarageTutorial::SetCurrent(State::Ready);
  remote.Prepare();
  remote.Initialize();
  // Waits at most 600 frames; the assertion after it tells a start that did not finish from one
  // that finished with a wrong result.
  for (int i = 0; i < 600 && !RemoteConfigService::IsDone(); ++i) Tick();
  ASSERT_TRUE(RemoteConfigService::IsDone());
  if (c.defaultOff) {
    GarageTutorialConfig* section = nullptr;
    ASSERT_TRUE(remote.TryGetConfig(section));
    // TryGetConfig hands out a pointer to the section, so this edit changes the built-in values
    // themselves. It comes after loading and before the view is created.
    section->isActive = false;
  }
  engine::GameObject::Create("GarageTutorialView")->AddComponent<GarageTutorialView>();
  Seconds(1.0F);

  EXPECT_EQ(RemoteConfigService::StartupSource(), c.source);
  EXPECT_EQ(GarageTutorial::Current(), c.state);
  // The stored number is compared as well, so a change that reached only memory, or only the
  // preferences, would fail.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(GarageTutorial::StateKey), static_cast<int>(c.state));
  // With the flag off the view has removed itself within the second, whatever the source; with it
  // on, it is still waiting.
  EXPECT_EQ(engine::FindObjectOfType<GarageTutorialView>() != nullptr, c.viewStays);
}

// OffFromServer and OffFromCache carry the same text and differ in its origin: fetched online it
// gives Done, read from preferences while offline it leaves Ready.
INSTANTIATE_TEST_SUITE_P(Sources, GarageTutorialRemoteFlagTest,
                         ::testing::Values(RemoteFlagCase{"OffFromServer", true, kOff, nullptr, false,
                                                          RemoteValuesSource::Server, State::Done, false},
                                           RemoteFlagCase{"OffFromDefaults", false, nullptr, nullptr, true,
                                                          RemoteValuesSource::Defaults, State::Ready, false},
                                           RemoteFlagCase{"OffFromCache", false, nullptr, kOff, false,
                                                          RemoteValuesSource::Cache, State::Ready, false},
                                           RemoteFlagCase{"OnFromServer", true, kOn, nullptr, false,
                                                          RemoteValuesSource::Server, State::Ready, true},
                                           RemoteFlagCase{"OnFromDefaults", false, nullptr, nullptr, false,
                                                          RemoteValuesSource::Defaults, State::Ready, true}),
                         [](const ::testing::TestParamInfo<RemoteFlagCase>& info) {
                           // This becomes part of the test's name, where GoogleTest wants unique
                           // names made of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

class GarageTutorialViewTest : public test::MenuBootFixture {
 protected:
  // Presses the first captured element that has this name and a Button, then returns. Reaching the
  // end means there was none, which fails the test but does not stop the caller.
  static void PressOnScreen(const std::string& name) {
    for (const auto& element : engine::ui::ScreenView::Capture())
      if (element.object && element.object->name() == name)
        if (auto* button = element.object->GetComponent<engine::ui::Button>()) return button->Press();
    FAIL() << name << " is not on screen";
  }
  // Returns the tutorial's actions in the order they were written, one for each matching line of
  // the analytics file; lines of other events are skipped.
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    std::ifstream in(dataPath() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      // The searched text is 10 characters long, so the value starts at + 10 and runs to the next
      // quote: "Action":"buy_show" gives buy_show.
      const auto at = line.find("\"Action\":\"");
      if (line.find("\"GarageTutorial\"") != std::string::npos && at != std::string::npos)
        out.push_back(line.substr(at + 10, line.find('"', at + 10) - at - 10));
    }
    return out;
  }
};

TEST_F(GarageTutorialViewTest, AfterTheFirstDriveTheArrowThenTheBuyButtonAreHighlighted) {
  // Stored before the boot, so the menu comes up as it would after a finished first drive.
  engine::PlayerPrefs::SetInt(GarageTutorial::StateKey, static_cast<int>(State::Ready));
  BootToMenu();
  // The connection panel of an offline boot covers the arrow: nothing is highlighted yet.
  Seconds(1.0F);
  EXPECT_EQ(GarageTutorialView::Highlighted(), nullptr);
  // A covered arrow does not count as shown, so the tutorial is not used up while the panel is
  // open.
  EXPECT_EQ(GarageTutorial::Current(), State::Ready);
  PressOnScreen("CloseBtn");
  Seconds(0.5F);
  ASSERT_NE(GarageTutorialView::Highlighted(), nullptr);
  EXPECT_EQ(GarageTutorialView::Highlighted()->name(), "NextCarBtn");
  EXPECT_EQ(GarageTutorial::Current(), State::Done) << "done once the arrow is first clickable";
  EXPECT_NE(engine::ui::ScreenView::Render().find("(covered) <SettingsBtn>"), std::string::npos)
      << "the dimmed screen takes every other tap";

  GarageTutorialView::Highlighted()->GetComponent<engine::ui::Button>()->Press();
  // The highlight can be empty on the way from the arrow to the buy button, so null is ruled out
  // before the name is read. The state is already Done here, yet the running view carries on to
  // its second step.
  for (int i = 0; i < 600 && (GarageTutorialView::Highlighted() == nullptr ||
                              GarageTutorialView::Highlighted()->name() != "BuyBtn");
       ++i)
    Tick();
  ASSERT_NE(GarageTutorialView::Highlighted(), nullptr);
  EXPECT_EQ(GarageTutorialView::Highlighted()->name(), "BuyBtn");
  GarageTutorialView::Highlighted()->GetComponent<engine::ui::Button>()->Press();
  Seconds(0.5F);
  EXPECT_EQ(GarageTutorialView::Highlighted(), nullptr);
  // The view removes itself after its last step instead of staying idle in the menu.
  EXPECT_EQ(engine::FindObjectOfType<GarageTutorialView>(), nullptr);
  // The whole list is compared, so a step reported twice or out of order fails as well.
  EXPECT_EQ(Actions(), (std::vector<std::string>{"arrow_show", "arrow_click", "buy_show", "buy_click"}));
}

}  // namespace
}  // namespace tarn::TuningUI::Tutorial
