// The app-wide companion of the room client: it hands the master role on when this
// device stops, and only its first instance lives on across scenes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/RunScene.h"
#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/run/Tarn_PhotonHandler.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using test::RoadRoom;

// Each call makes another object with its own handler, so a second call in the same process gives
// a rival to the first one, which the single-instance test needs.
void AddPhotonHandler() { engine::GameObject::Create("PhotonHandler")->AddComponent<Tarn_PhotonHandler>(); }

// Every client in the room carries a handler, but only the master's client gets the stop event.
// Actor numbers count from 1 and room indexes from 0, so a master with actor 3 is stopped through
// index 2, and its role wraps round to actor 1.
TEST(PhotonHandlerRoomTest, AMasterThatStopsHandsTheRoleToTheNextPlayer) {
  enum class Stop { Pause, FocusLoss, Resume };
  struct Case {
    const char* name;
    std::vector<std::string> players;
    int master;  // actor before the stop
    Stop stop;
    bool inMenu;
    int newMaster;  // actor afterwards
  };
  const Case cases[] = {
      {"paused, room of two", {"Ann", "Bo"}, 1, Stop::Pause, false, 2},
      {"focus lost, room of two", {"Ann", "Bo"}, 1, Stop::FocusLoss, false, 2},
      {"the last player hands it to the first", {"Ann", "Bo", "Cy"}, 3, Stop::Pause, false, 1},
      {"paused in the main menu", {"Ann", "Bo"}, 1, Stop::Pause, true, 1},
      {"resumed", {"Ann", "Bo"}, 1, Stop::Resume, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRoom room(c.players, [](std::size_t) { AddPhotonHandler(); });
    for (std::size_t i = 0; i < c.players.size(); ++i) ASSERT_TRUE(room.Join(i));
    // Asked inside the given client, so the answer is that client's own view of the room and not a
    // shared one.
    const auto masterSeenBy = [&](std::size_t i) {
      return room.Do(i, [] { return mp::Network::MasterClient()->actorNumber; });
    };
    // The cases rely on actor 1 being master after the joins, so only another starting master
    // needs a transfer. The wait matters because the change has to reach client 0 before the stop
    // is raised.
    if (c.master != 1) {
      room.Do(0, [&] { return mp::Network::SetMasterClient(c.master); });
      ASSERT_TRUE(room.games.StepUntil([&] { return masterSeenBy(0) == c.master; }));
    }
    const std::size_t stopping = static_cast<std::size_t>(c.master - 1);
    room.Do(stopping, [&] {
      EXPECT_NE(Tarn_PhotonHandler::Instance(), nullptr);
      // Only the stopping client moves to the menu; the others stay where they are.
      if (c.inMenu) engine::SceneManager::LoadScene(test::kMenuScene);
      engine::Application& app = engine::Application::Require();
      switch (c.stop) {
        case Stop::Pause:
          app.RaisePause(true);
          break;
        case Stop::FocusLoss:
          app.RaiseFocus(false);
          break;
        // No pause comes before this resume, so the case shows that the flag's value, not the
        // event itself, triggers the handover.
        case Stop::Resume:
          app.RaisePause(false);
          break;
      }
      return 0;
    });
    // A fixed number of steps, not a wait for the expected master: where the role must stay put, a
    // wait would succeed at once and miss a late handover.
    for (int n = 0; n < 10; ++n) room.games.Step();
    for (std::size_t i = 0; i < c.players.size(); ++i) EXPECT_EQ(masterSeenBy(i), c.newMaster) << i;
  }
}

class PhotonHandlerTest : public test::AppFixture {
 protected:
  void SetUp() override { services.Install(); }
  // The scenes go while the app fixture is still up, so this must come before the base TearDown.
  void TearDown() override {
    services.scenes.Dispose();
    AppFixture::TearDown();
  }
  test::RunServices services;
};

TEST_F(PhotonHandlerTest, OnlyTheFirstHandlerLivesOnAcrossScenes) {
  AddPhotonHandler();
  Tick();
  Tarn_PhotonHandler* first = Tarn_PhotonHandler::Instance();
  ASSERT_NE(first, nullptr);
  // The first handler's object has to outlive this load, and the one added next must be gone after
  // a frame.
  engine::SceneManager::LoadScene(test::kRoadScene);
  AddPhotonHandler();
  Tick();
  EXPECT_EQ(engine::FindObjectsOfType<Tarn_PhotonHandler>().size(), 1u);
  EXPECT_EQ(Tarn_PhotonHandler::Instance(), first);
  engine::SceneManager::LoadScene(test::kMenuScene);
  Tick();
  EXPECT_EQ(Tarn_PhotonHandler::Instance(), first);
  EXPECT_EQ(first->GameplayHandler(), nullptr) << "the menu has no gameplay controller";
  engine::SceneManager::LoadScene(test::kRoadScene);
  // Checked without a frame in between, so the lookup must already find the new scene's controller
  // right after the load.
  EXPECT_EQ(first->GameplayHandler(), test::Handler());
  first->SetEnabled(false);
  EXPECT_EQ(Tarn_PhotonHandler::Instance(), nullptr);
}

TEST_F(PhotonHandlerTest, BackAfterTheConnectionDroppedTheDriftResultsAreShown) {
  struct Case {
    const char* name;
    bool offlineClient;
    bool inMenu;
    int shows;
  };
  const Case cases[] = {
      {"disconnected on the road", false, false, 1},
      {"offline client", true, false, 0},
      {"in the main menu", false, true, 0},
  };
  // One handler serves all three cases, since it survives the scene loads in the loop.
  AddPhotonHandler();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mp::Network::SetOfflineMode(c.offlineClient);
    engine::SceneManager::LoadScene(c.inMenu ? test::kMenuScene : test::kRoadScene);
    // The panel is new in each case, so its count starts afresh and the cases don't add up.
    auto* panel = engine::GameObject::Create("DriftResults")->AddComponent<DriftGameOverPanel>();
    // Linked by hand in the menu, so that a count of zero there can't come from a missing panel.
    if (c.inMenu) Linker::Instance()->DriftGameOverPanel = panel;
    Tick();
    app().RaisePause(true);
    app().RaisePause(false);
    EXPECT_EQ(panel->shows, c.shows);
  }
}

}  // namespace
}  // namespace tarn
