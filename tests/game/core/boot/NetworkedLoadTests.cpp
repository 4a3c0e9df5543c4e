/*
 * Checks scene loads that go through the multiplayer client, where the scene one player loads
 * becomes the scene of the whole room. The first fixture puts one player in an offline room with a
 * loading screen and examines the panel's delay, overlapping and refused requests, restarts and
 * the return to the menu. The second runs two games against one room server and checks that the
 * other member follows the master, gets its events after the load, and catches up when joining
 * late.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/services/FirstSessionService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/network/NetworkSetup.h"
#include "game/remote/analytics/AdPresentation.h"
#include "platform/multiplayer/LoopbackTransport.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/RoomServer.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

// Small steps are needed because the cases measure fractions of a second: 0.5 s is 30 frames.
constexpr float kDt = 1.0F / 60.0F;

// Scenes as the authored build lists them: 0 boot, 1 intro, 2 main menu, 3 and 4 maps.
void RegisterScenes() {
  for (const auto& [index, name] : std::vector<std::pair<int, std::string>>{
           {0, "Boot"}, {1, "Intro"}, {2, "Menu"}, {3, "Highway"}, {4, "Drift"}}) {
    engine::SceneManager::RegisterScene(index, name, [] {});
  }
}

// The boot scene's loading screen, which releases a networked load's activation.
LoadScreen* MakeLoadScreen(engine::GameObject*& panel) {
  // The panel is handed back through the parameter and starts inactive, so that its visibility is
  // decided by the screen.
  engine::GameObject* root = engine::GameObject::Create("LoadScreen");
  panel = engine::GameObject::Create("Loading");
  panel->transform()->SetParent(root->transform(), false);
  panel->SetActive(false);
  LoadScreen* screen = root->AddComponent<LoadScreen>();
  screen->loadingObject = panel;
  return screen;
}

// One player in an offline room, with the loading screen and the scene services.
class NetworkedLoadTest : public test::AppFixture {
 protected:
  // The scene and its resources come first because Initialize reads the record. The room is joined
  // last, so the loading screen and the network setup are in place before any networked load.
  void SetUp() override {
    RegisterScenes();
    engine::SceneManager::LoadScene(0);
    engine::GameObject* kept = engine::GameObject::Create("ServiceResources");
    kept->AddComponent<ServiceResources>()->LoadingMenuData = menuData;
    engine::DontDestroyOnLoad(kept);
    menuData->_defaultMainMenuIndex = 2;
    ServiceLocator::Register<FirstSessionService>(&firstSession);
    ServiceLocator::Register<MainSceneService>(&scenes);
    scenes.Prepare();
    scenes.Initialize();

    screen = MakeLoadScreen(panel);

    NetworkSetup::Apply();
    // Offline mode has to be on before joining; the room is then entered without a server, and the
    // tick lets the join complete before it is checked.
    mp::Network::SetOfflineMode(true);
    mp::Network::JoinRandomRoom();
    Tick();
    ASSERT_TRUE(mp::Network::InRoom());
    log().Clear();
  }
  void TearDown() override {
    // The scene service listens to firstSession, so it is disposed while both it and the engine
    // still exist.
    scenes.Dispose();
    AppFixture::TearDown();
  }

  // Returns the number of the frame in which the load finished, or -1 after 600 frames, which is
  // 10 s.
  int FramesUntilDone(int limit = 600) {
    for (int frame = 1; frame <= limit; ++frame) {
      Tick(kDt);
      if (!Loading::IsSceneLoading()) return frame;
    }
    return -1;
  }

  std::shared_ptr<LoadingMenuData> menuData = std::make_shared<LoadingMenuData>();
  FirstSessionService firstSession;
  MainSceneService scenes;
  LoadScreen* screen = nullptr;
  engine::GameObject* panel = nullptr;
};

TEST_F(NetworkedLoadTest, TheLoadWithThePanelActivatesAfterItsTimeAndBecomesTheRoomsScene) {
  Loading::PhotonLoadLevelWhitLoadingScreen(3, 2.0F);
  EXPECT_TRUE(Loading::IsSceneLoading());
  EXPECT_TRUE(screen->IsVisible());
  // The room's scene changes with the request, not with the activation: the player is still in
  // scene 0 here.
  EXPECT_EQ(mp::Network::client().RoomScene(), 3);

  // 1.5 s of the 2 s have passed, so the load is complete but held. The remaining 0.5 s are 30
  // frames, and the bound of 40 leaves some room.
  Seconds(1.5F, kDt);
  EXPECT_EQ(Loading::GetActiveSceneIndex(), 0) << "activation waits for the panel's time";
  EXPECT_FLOAT_EQ(Loading::CurrentLoad()->progress(), engine::AsyncOperation::kLoadedProgress);
  const int frames = FramesUntilDone();
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, 40);
  EXPECT_EQ(Loading::GetActiveSceneIndex(), 3);
}

TEST_F(NetworkedLoadTest, ALoadAskedForDuringAnotherIsIgnoredWithAWarning) {
  Loading::PhotonLoadLevelWhitLoadingScreen(3, 2.0F);
  // Kept to show that the refused request neither replaces the running operation nor changes the
  // room's scene.
  const engine::AsyncOperationPtr first = Loading::CurrentLoad();
  Loading::PhotonLoadLevelWhitLoadingScreen(4, 2.0F);
  EXPECT_TRUE(log().Contains("[Loading] Scene 4 load ignored: another scene is loading"));
  EXPECT_EQ(Loading::CurrentLoad(), first);
  EXPECT_EQ(mp::Network::client().RoomScene(), 3);
  FramesUntilDone();
  EXPECT_EQ(Loading::GetActiveSceneIndex(), 3);
}

TEST_F(NetworkedLoadTest, RestartLoadsTheActiveSceneAgainThroughTheClient) {
  // A time of 0 asks for no delay by the panel, which brings the player to scene 4 quickly.
  Loading::PhotonLoadLevelWhitLoadingScreen(4, 0.0F);
  FramesUntilDone();
  // The panel has to be gone first, or its visibility after the restart would prove nothing.
  Seconds(2.0F, kDt);  // the panel hides
  Loading::PhotonRestartLevel();
  EXPECT_TRUE(screen->IsVisible());
  // Half of the restart's 2 s, so the load must still be waiting.
  Seconds(1.0F, kDt);
  EXPECT_TRUE(Loading::IsSceneLoading()) << "the restart waits its 2 s like any panel load";
  FramesUntilDone();
  EXPECT_EQ(Loading::GetActiveSceneIndex(), 4);
  EXPECT_EQ(log().Count("[Scene] Loaded Drift (4)"), 2U);
}

TEST_F(NetworkedLoadTest, TheMainMenuLoadShowsNoPanelAndWaitsOnlyForAnAd) {
  AdPresentation::Begin();
  Loading::PhotonLoadMainMenuLevel();
  EXPECT_FALSE(screen->IsVisible());
  EXPECT_EQ(mp::Network::client().RoomScene(), 2);
  // 1 s is below the 3 s for which an ad may hold a load, so the release that follows comes from
  // the end of the ad.
  Seconds(1.0F, kDt);
  EXPECT_TRUE(Loading::IsSceneLoading()) << "held while the ad shows";
  AdPresentation::End();
  EXPECT_LE(FramesUntilDone(), 3);
  EXPECT_EQ(Loading::GetActiveSceneIndex(), 2);
}

TEST_F(NetworkedLoadTest, AScenesNoRoomMayLoadIsRefusedAndNothingStarts) {
  // Scene 1 is the intro. The refusal has to come before any side effect: no operation, no panel,
  // just a warning.
  Loading::PhotonLoadLevelWhitLoadingScreen(1, 2.0F);
  EXPECT_FALSE(Loading::IsSceneLoading());
  EXPECT_EQ(Loading::CurrentLoad(), nullptr);
  EXPECT_FALSE(screen->IsVisible());
  EXPECT_FALSE(log().Warnings().empty());
  Frames(5);
  EXPECT_EQ(Loading::GetActiveSceneIndex(), 0);
}

// Two players on one room server in this process: the master's networked load is
// followed by the other member, whose dispatch waits for the scene.
class TwoPlayerRoom : public test::GamesInRoom {
 public:
  // The function runs once for each game to build its own scenes, screen and network client. Scene
  // syncing is turned on here because it is what makes a member follow the room's scene.
  TwoPlayerRoom()
      : GamesInRoom({"Ann", "Bo"}, [](std::size_t) {
          RegisterScenes();
          engine::SceneManager::LoadScene(0);
          engine::GameObject* panel = nullptr;
          MakeLoadScreen(panel);
          NetworkSetup::Apply();
          mp::Network::client().automaticallySyncScene = true;
        }) {}
  bool Join(std::size_t i) { return GamesInRoom::Join(i, "race"); }
  // Loading is static, so the question has to be asked inside the game of player i through Do.
  int ActiveScene(std::size_t i) {
    return Do(i, [] { return Loading::GetActiveSceneIndex(); });
  }
};

TEST(NetworkedLoadRoomTest, TheOtherMemberFollowsTheMastersLoadAndGetsItsEventsOnlyInTheNewScene) {
  TwoPlayerRoom room;
  ASSERT_TRUE(room.Join(0));
  ASSERT_TRUE(room.Join(1));

  std::vector<int> sceneAtEvent;
  // Subscribed inside the second player's game, so it hears what that client dispatches. Each
  // matching event records the scene the player was in at that moment.
  engine::Subscription sub = room.Do(1, [&] {
    return mp::Network::EventReceived().Subscribe([&](const mp::EventData& data) {
      if (data.code == 7) sceneAtEvent.push_back(Loading::GetActiveSceneIndex());
    });
  });
  // The event is sent right behind the load, when the other member is still in scene 0. Dispatched
  // too early, it would record 0 instead of 3.
  room.Do(0, [] {
    Loading::PhotonLoadLevelWhitLoadingScreen(3, 2.0F);
    return mp::Network::RaiseEvent(7, mp::Value(std::int32_t{1}));
  });

  ASSERT_TRUE(room.StepUntil([&] { return !sceneAtEvent.empty(); }));
  EXPECT_EQ(sceneAtEvent, std::vector<int>{3}) << "dispatch waited for the scene to finish loading";
  EXPECT_TRUE(room.StepUntil([&] { return room.ActiveScene(0) == 3; }));
  // The subscription is dropped in the game where it was made, before the list it writes to goes
  // out of scope.
  room.Do(1, [&] {
    sub.Reset();
    return 0;
  });
}

TEST(NetworkedLoadRoomTest, ALateJoinerLoadsTheScenesTheRoomIsIn) {
  TwoPlayerRoom room;
  ASSERT_TRUE(room.Join(0));
  room.Do(0, [] {
    Loading::PhotonLoadLevelWhitLoadingScreen(4, 0.0F);
    return 0;
  });
  // The master must already be in the scene before the second player joins, so that player cannot
  // have seen the load itself and can learn the scene only from the room.
  ASSERT_TRUE(room.StepUntil([&] { return room.ActiveScene(0) == 4; }));
  ASSERT_TRUE(room.Join(1));
  EXPECT_TRUE(room.StepUntil([&] { return room.ActiveScene(1) == 4; }));
}

}  // namespace
}  // namespace tarn
