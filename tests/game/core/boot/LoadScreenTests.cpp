/*
 * Drives the loading screen from the boot scene through the intro to the main menu, with fake
 * remote config and analytics clients and a hand-fed clock. Boot builds the scene and brings the
 * services into the state a case needs; FramesUntilIntroLoad then counts frames until the start-up
 * wait ends. The remaining cases cover the menu load held behind the intro, the loading panel's
 * tip, fade and audio pause, and the single-instance rule. The fixture owns the services while the
 * locator is handed raw pointers, so they are disposed before the base tear-down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/services/FirstSessionService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

const std::string kForced = "[LoadScreen] Remote config is not ready in 10s, forcing startup";

// The boot road on test scenes: 0 the boot scene (the loading screen and its preload),
// 1 the intro, 2 the main menu; the scene services as the game registers them.
enum class Remote { Absent, NotReady, Ready };

class LoadScreenTest : public test::AppFixture {
 protected:
  // Also called again between table cases, after a restart, so everything a boot relies on has to
  // be installed here and not in the constructor.
  void SetUp() override {
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    platform::RemoteConfigClient::SetDefaultInstance(client);
    platform::FakeAnalyticsClient::Install(analytics);
    // A fetch that never answers keeps remote config unfinished until a test calls CompleteStartup
    // or the screen forces it.
    client->SetDefaultReply(platform::FakeRemoteConfigClient::Operation::Fetch,
                            {platform::FakeRemoteConfigClient::Answer::Hang});
    engine::SceneManager::RegisterScene(0, "Boot", [this] { BuildBoot(); });
    engine::SceneManager::RegisterScene(1, "Intro", [] { engine::GameObject::Create("IntroRoot"); });
    engine::SceneManager::RegisterScene(2, "Menu", [] { engine::GameObject::Create("MenuRoot"); });
    record->_videoSceneIndex = 1;
    record->_defaultMainMenuIndex = 2;
  }
  // Services go first, while the engine the fixture provides is still up. Either pointer may be
  // null, depending on what Boot was asked for.
  void TearDown() override {
    if (remote) remote->Dispose();
    if (checker) checker->Dispose();
    AppFixture::TearDown();
  }

  void BuildBoot() {
    engine::GameObject* kept = engine::GameObject::Create("ServiceResources");
    auto* resources = kept->AddComponent<ServiceResources>();
    resources->LoadingMenuData = record;
    resources->ConfigData = RemoteConfigData::Load();
    engine::DontDestroyOnLoad(kept);

    engine::GameObject* root = engine::GameObject::Create("LoadScreen");
    startup = engine::GameObject::Create("LoadingInit");
    startup->transform()->SetParent(root->transform(), false);
    // Both child panels start inactive, so a later active state can only come from the screen
    // itself.
    startup->SetActive(false);
    panel = engine::GameObject::Create("Loading");
    panel->transform()->SetParent(root->transform(), false);
    panel->SetActive(false);
    screen = root->AddComponent<LoadScreen>();
    // The references are assigned right after AddComponent, before the first frame runs the
    // start-up sequence that uses them.
    screen->loadingInitObject = startup;
    screen->loadingObject = panel;
    screen->screenData = std::make_shared<LoadScreenData>();
    // Several tips are needed for the check that a second show keeps the first one; with a single
    // tip it would pass whatever the screen did.
    for (const char* key : {"tip_a", "tip_b", "tip_c", "tip_d"})
      screen->screenData->screens.push_back(LoadingSettings{nullptr, key});
    engine::GameObject::Create("InitPreload")->AddComponent<InitPreload>()->_loadTime = preloadTime;
  }

  // Loads the boot scene with the services the case needs; the preload starts on the
  // next frame.
  void Boot(float preload, Remote remoteState, bool firstCheckDone) {
    // Must be set before the load, because BuildBoot copies it into InitPreload while the scene is
    // being built.
    preloadTime = preload;
    engine::SceneManager::LoadScene(0);
    ServiceLocator::Register<FirstSessionService>(&firstSession);
    ServiceLocator::Register<MainSceneService>(&scenes);
    scenes.Prepare();
    scenes.Initialize();
    firstSession.OnSessionTypeDefined.Invoke();
    // With Absent no remote service is registered at all, which is a different case from a
    // registered one that never finishes.
    if (remoteState != Remote::Absent) {
      FirebaseGate::StartCheck();
      FirebaseAnalytic::Start();
      remote = std::make_unique<RemoteConfigService>();
      ServiceLocator::Register<RemoteConfigService>(remote.get());
      remote->Prepare();
      // Without a restore gate CompleteStartup finishes at once, as the next assertion requires;
      // with a published gate it would still be waiting.
      if (remoteState == Remote::Ready) remote->CompleteStartup();
      ASSERT_EQ(RemoteConfigService::IsDone(), remoteState == Remote::Ready);
    }
    if (firstCheckDone) {
      // With the network unreachable the first check completes inside Initialize, so no frame has
      // to pass before the case starts.
      engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
      checker = std::make_unique<InternetConnectionCheckerService>();
      ServiceLocator::Register<InternetConnectionCheckerService>(checker.get());
      checker->Prepare();
      checker->Initialize();
      ASSERT_TRUE(checker->IsFirstCheckCompleted());
    }
    // Messages from the set-up are dropped, so the counts and order checks below see only what the
    // case itself produces.
    log().Clear();
  }

  // Frames of `dt` after the preload's first frame until the intro load starts; -1
  // when it has not started after `limit` frames.
  int FramesUntilIntroLoad(float dt, int limit = 400) {
    // This first frame is not counted, so a result of 0 means the load began in the same frame as
    // the preload.
    Tick(dt);  // InitPreload starts the start-up panel
    if (Loading::CurrentLoad()) return 0;
    for (int frame = 1; frame <= limit; ++frame) {
      Tick(dt);
      if (Loading::CurrentLoad()) return frame;
    }
    return -1;
  }

  // The fakes are shared with the platform layer, which receives them in SetUp; the fixture keeps
  // its own handle to set replies.
  std::shared_ptr<platform::FakeRemoteConfigClient> client =
      std::make_shared<platform::FakeRemoteConfigClient>();
  std::shared_ptr<platform::FakeAnalyticsClient> analytics =
      std::make_shared<platform::FakeAnalyticsClient>();
  std::shared_ptr<LoadingMenuData> record = std::make_shared<LoadingMenuData>();
  FirstSessionService firstSession;
  MainSceneService scenes;
  // Null unless Boot was asked for the service, which is why the users test the pointer first.
  std::unique_ptr<RemoteConfigService> remote;
  std::unique_ptr<InternetConnectionCheckerService> checker;
  float preloadTime = 3.0F;
  LoadScreen* screen = nullptr;
  // Checked references rather than raw pointers: the start-up panel is destroyed during the run,
  // and the reference then reads as false.
  engine::Ref<engine::GameObject> startup;
  engine::Ref<engine::GameObject> panel;
};

struct PreloadCase {
  const char* name;
  float preload;
  Remote remote;
  bool firstCheck;
  float dt;
  int frames;  // counted frames until the intro load starts
  bool forced;
};

TEST_F(LoadScreenTest, ThePreloadWaitEndsOnTheFirstFrameItMay) {
  using R = Remote;
  const std::vector<PreloadCase> cases = {
      {"all ready: 1 s of an 8 s preload", 8.0F, R::Ready, true, 0.25F, 4, false},
      {"no first check yet: the whole preload", 8.0F, R::Ready, false, 0.25F, 32, false},
      {"a 5 s frame counts 1 s", 8.0F, R::Ready, true, 5.0F, 1, false},
      {"5 s frames count 1 s each", 3.0F, R::Ready, false, 5.0F, 3, false},
      {"no preload time: at once", 0.0F, R::Ready, false, 0.25F, 0, false},
      {"remote never ready: 0.5 s then 10 s", 0.5F, R::NotReady, true, 0.25F, 42, true},
      {"no remote service: forced without it", 3.0F, R::Absent, true, 0.25F, 52, true},
  };
  for (const PreloadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.preload, c.remote, c.firstCheck);
    EXPECT_EQ(FramesUntilIntroLoad(c.dt), c.frames);
    EXPECT_EQ(log().Count(kForced), c.forced ? 1U : 0U);
    if (c.remote != R::Absent) {
      // This holds for the NotReady case too: forcing the start-up also marks the remote service
      // as done.
      EXPECT_TRUE(RemoteConfigService::IsDone()) << "forced completion";
    }
    // The count stops when the load starts; these frames let it finish and activate the intro.
    Frames(5);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Intro");
    // Dispose comes before the restart, and the reset leaves null pointers, so neither the next
    // Boot nor TearDown meets a service from the finished case.
    if (remote) remote->Dispose();
    if (checker) checker->Dispose();
    remote.reset();
    checker.reset();
    Restart();
    // Scenes and fakes are set up again for the next case, since the restart begins a new run.
    SetUp();
  }
}

TEST_F(LoadScreenTest, APendingCloudRestoreKeepsTheStartUpWaitingPastTenSeconds) {
  bool released = false;
  int cloud = 0;
  // The address of cloud identifies the gate's owner and has to be the same when the gate is
  // withdrawn. The task waits until released turns true.
  RemoteConfigService::PublishInitialRestoreGate(&cloud, [&released]() -> engine::Task<> {
    co_await engine::WaitUntil([&released] { return released; });
  });
  Boot(0.5F, Remote::NotReady, true);
  remote->CompleteStartup();  // waits for the gate
  ASSERT_TRUE(remote->IsWaitingForInitialRestore());
  // 200 frames of 0.25 s are 50 s, far beyond the 0.5 s preload and the 10 s limit, so only the
  // gate can be holding the start-up.
  EXPECT_EQ(FramesUntilIntroLoad(0.25F, 200), -1);
  EXPECT_FALSE(log().Contains(kForced));
  released = true;
  Frames(3, 0.25F);
  EXPECT_TRUE(Loading::CurrentLoad() != nullptr);
  EXPECT_FALSE(log().Contains(kForced));
  // The gate is published through a static call and refers to locals of this test, so it is
  // withdrawn before they go out of scope.
  RemoteConfigService::WithdrawInitialRestoreGate(&cloud);
}

TEST_F(LoadScreenTest, TheIntroLoadEndsTheStartUpPanelAndPreloadsTheMenuBehindIt) {
  Boot(8.0F, Remote::Ready, true);
  Tick();
  EXPECT_TRUE(startup->activeSelf());
  EXPECT_TRUE(screen->IsBootRunning());
  // Enough frames for the 1 s wait and the intro load, after which the screen starts the menu load
  // and holds its activation.
  Frames(70);
  ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "Intro");
  EXPECT_EQ(LoadScreen::Instance(), screen) << "the screen survives the load";
  EXPECT_FALSE(startup) << "the start-up panel is destroyed";
  EXPECT_TRUE(screen->IsMainMenuPreloaded());
  EXPECT_FALSE(Loading::IsSceneLoading()) << "the held menu load is no scene change";
  Frames(5);
  EXPECT_TRUE(screen->IsMainMenuReady());
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Intro") << "held until the intro ends";

  // With a menu load held, this call lets that load activate instead of starting another, so the
  // preloaded state ends at once.
  screen->ShowInitLoading_Next();
  EXPECT_FALSE(screen->IsMainMenuPreloaded());
  Frames(2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
  // Gives the position of the first log line with exactly this text, or -1 when there is none.
  const auto loaded = [&](const std::string& text) {
    const auto& lines = log().lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text == text) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(loaded("[Scene] Loaded Intro (1)"), loaded("[Scene] Loaded Menu (2)"));
  // Needed beside the order check: a missing intro line gives -1, which would also be less than
  // the menu's position.
  EXPECT_GE(loaded("[Scene] Loaded Intro (1)"), 0);
}

TEST_F(LoadScreenTest, WithoutAHeldMenuTheIntroEndShowsThePanelAndSwitches) {
  Boot(0.0F, Remote::Ready, true);
  ASSERT_EQ(FramesUntilIntroLoad(0.1F), 0);
  // Called while the intro is still loading, so the screen has to show its panel and reach the
  // menu by an ordinary switch.
  screen->ShowInitLoading_Next();  // before the intro loaded: nothing is held yet
  EXPECT_TRUE(screen->IsVisible());
  Frames(20);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
}

TEST_F(LoadScreenTest, ThePanelKeepsItsFirstTipHidesAfterItsFadeAndPausesAudioMeanwhile) {
  // Without a remote service the start-up waits 10 s before it is forced, so no intro load
  // disturbs the panel during this short test.
  Boot(0.0F, Remote::Absent, false);
  Tick();
  screen->ShowPanel();
  const LoadingSettings* tip = screen->CurrentSettings();
  ASSERT_NE(tip, nullptr);
  Frames(3);
  screen->ShowPanel();
  EXPECT_EQ(screen->CurrentSettings(), tip) << "a second show keeps the first tip";
  Tick();
  EXPECT_TRUE(engine::AudioListener::pause());

  screen->Hide();
  // The fade ends at 0.5 + 30 * 0.02 = 1.1 s. This runs to 0.5 + 0.58 - 0.05 = 1.03 s, still
  // visible; the next 0.2 s reach 1.23 s, past the end.
  Seconds(0.5F + 29 * 0.02F - 0.05F, 0.01F);
  EXPECT_TRUE(screen->IsVisible()) << "0.5 s hold, then 30 fade steps of 0.02 s";
  Seconds(0.2F, 0.01F);
  EXPECT_FALSE(screen->IsVisible());
  EXPECT_EQ(screen->CurrentSettings(), nullptr);
  // The audio pause is checked a frame after the panel changes, both when it shows and when it
  // hides.
  Tick();
  EXPECT_FALSE(engine::AudioListener::pause()) << "its own pause is released";
}

TEST_F(LoadScreenTest, AudioPausedBySomeoneElseStaysPaused) {
  Boot(0.0F, Remote::Absent, false);
  // The pause is set before the panel shows, so it does not belong to the screen and must outlast
  // the hiding.
  engine::AudioListener::SetPause(true);
  Tick();
  screen->ShowPanel();
  Tick();
  screen->Hide();
  // Longer than the 1.1 s of hold and fade, so the hiding has finished.
  Seconds(2.0F);
  EXPECT_TRUE(engine::AudioListener::pause());
}

TEST_F(LoadScreenTest, ASecondLoadScreenRemovesItself) {
  Boot(3.0F, Remote::Absent, false);
  // The duplicate is expected to destroy its whole object, so it is watched through a reference
  // that reads false afterwards.
  engine::Ref<engine::GameObject> other = engine::GameObject::Create("LoadScreen2");
  other->AddComponent<LoadScreen>();
  Tick();
  EXPECT_EQ(LoadScreen::Instance(), screen);
  EXPECT_FALSE(other);
}

}  // namespace
}  // namespace tarn
