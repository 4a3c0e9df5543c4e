// Ten whole games in one room over the loopback hub, each played by the online
// runner as a player would: lossy and late unreliable traffic, the master dropped
// half-way. At the end every game agrees on who is in the room and who leads it,
// holds the others' cars near where their owners have them, got every chat line
// once and in order, and shows the master's traffic.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "OnlineRun.h"
#include "PlayOptions.h"
#include "ProbeServer.h"
#include "engine/core/Application.h"
#include "engine/device/Clock.h"
#include "engine/input/DeviceProfile.h"
#include "engine/net/WebRequest.h"
#include "game/GameInstall.h"
#include "game/base/TraceData.h"
#include "game/core/boot/Loading.h"
#include "game/core/data/RuntimeOptions.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/TracesManagerService.h"
#include "game/scene/hud/ChatSystem.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/OnlineRoomInfoPanel.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
constexpr float kDt = 1.0F / 60.0F;
constexpr int kGames = 10;
constexpr double kMinutes = 10.0;
constexpr double kDropAt = 5.0 * 60.0;  // s: the master's connection goes
constexpr float kNear = 15.0F;          // m: the farthest a replica may be from its owner's car

std::string Nick(std::size_t i) { return "N_" + std::to_string(i + 1); }

// A position of the current game on the road's own axis: each game shifts its world
// by whole chunks of its own as its car drives on.
glm::vec3 RoadPosition(glm::vec3 local) {
  if (const Tarn_FixFloatingOrigin* origin = Tarn_FixFloatingOrigin::Instance())
    local.z += static_cast<float>(origin->ChunkId) * origin->ZLimit();
  return local;
}

// A name of the players list without its marks.
std::string Bare(std::string row) {
  for (const char* mark : {" (You)", " (Creator)"}) {
    const std::size_t at = row.find(mark);
    if (at != std::string::npos) row.erase(at, std::string(mark).size());
  }
  return row;
}

template <int Games>
class RoomOf : public ::testing::Test {
 protected:
  RoomOf()
      : games(
            Nicks(), [this](std::size_t i) { SetUpGame(i); },
            [this](std::size_t i) {
              engine::ApplicationOptions options;
              options.dataPath = data.path() / Nick(i);
              options.seed = static_cast<std::uint32_t>(i + 1);
              options.platform = engine::RuntimePlatform::Android;
              return options;
            }) {}

  static std::vector<std::string> Nicks() {
    std::vector<std::string> nicks;
    nicks.reserve(Games);
    for (int i = 0; i < Games; ++i) nicks.push_back(Nick(static_cast<std::size_t>(i)));
    return nicks;
  }

  void SetUpGame(std::size_t i) {
    engine::Clock::SetStartUtc(engine::DateTime(2026, 3, 1, 12, 0, 0, engine::DateTimeKind::Utc));
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    RuntimeOptions::Current().probeUrls = probes.Urls();
    InstallGame(engine::Application::Require());
    engine::Application::Require().Start(0);
    // A room of all the games on Night.
    if (TracesManagerService* traces = ServiceContext::TracesManagerService())
      if (auto catalogue = traces->TraceData())
        if (TraceSettings* night = catalogue->Find(TraceName::Night)) night->MaxPlayers = Games;
    app::PlayOptions o;
    o.mode = "online";
    o.server = "loopback:1";
    o.room = "R";
    o.map = "Night";
    o.nick = Nick(i);
    o.nickGiven = true;
    o.players = Games;
    o.seed = static_cast<std::uint32_t>(i + 1);
    if (i < 3) o.chat = {{40.0 + 5.0 * static_cast<double>(i), "line " + std::to_string(i + 1)}};
    if (i == 0) o.chat.push_back({70.0, "again"});
    sent.emplace_back();
    runs.push_back(std::make_unique<app::OnlineRun>(engine::Application::Require(), TraceName::Night, o));
  }

  void Step() {
    for (std::size_t i = 0; i < games.apps.size(); ++i) {
      if (dropped.count(i) != 0) continue;
      engine::Application& app = *games.apps[i];
      app.Tick(kDt);
      engine::Application::Scope scope(app);
      engine::WebRequest::WaitForIdle(std::chrono::milliseconds(2000));
      runs[i]->AfterFrame();
      runs[i]->drive().AfterFrame();
      ASSERT_FALSE(runs[i]->failed()) << Nick(i) << ": " << *runs[i]->error();
    }
    now += kDt;
    games.hub.AdvanceClock(kDt);
    games.server.Service(now);
  }

  // The game whose client is the room's master, as game `viewer` sees it.
  std::size_t Master(std::size_t viewer) {
    const std::string nick = games.Do(viewer, [] {
      const mp::Player* master = mp::Network::MasterClient();
      return master != nullptr ? master->nickName : std::string();
    });
    for (std::size_t i = 0; i < games.apps.size(); ++i)
      if (Nick(i) == nick) return i;
    return games.apps.size();
  }

  // Where game j holds its own car of view `viewId`, on the road's axis; empty when
  // the car is not game j's.
  std::optional<glm::vec3> OwnCar(std::size_t j, int viewId) {
    return games.Do(j, [&]() -> std::optional<glm::vec3> {
      mp::View* view = mp::Network::FindView(viewId);
      if (view == nullptr || !view->IsMine()) return std::nullopt;
      for (const auto& own : Linker::Instance()->Tarn_GamePlayHandler->Players())
        if (own && own->ViewID() == viewId) return RoadPosition(own->transform()->position());
      return std::nullopt;
    });
  }

  test::TempDir data;
  app::ProbeServer probes;
  std::vector<std::unique_ptr<app::OnlineRun>> runs;  // go before their games
  std::vector<std::vector<std::string>> sent;
  test::GamesInRoom games;
  std::set<std::size_t> dropped;
  double now = 0.0;

 public:
  ~RoomOf() override {
    for (std::size_t i = 0; i < runs.size(); ++i) games.Do(i, [&] { runs[i].reset(); });
  }
};

using OnlineRoomLoopbackTest = RoomOf<kGames>;
using ShortRoomLoopbackTest = RoomOf<3>;

// Three games for two minutes over the same late and lossy hub: every second, every
// replica is near where its owner has the car.
TEST_F(ShortRoomLoopbackTest, ReplicasKeepNearTheirOwnersCarsThroughLatencyAndLoss) {
  games.hub.SetToServer({6, 0.2, 0.0});
  games.hub.SetToClients({6, 0.2, 0.0});
  games.hub.SetTimeout(5.0);
  const int frames = static_cast<int>(2.0 * 60.0 / kDt);
  float farthest = 0.0F;
  for (int f = 1; f <= frames; ++f) {
    Step();
    if (HasFatalFailure()) return;
    if (f % 60 != 0 || now < 40.0) continue;  // once a second, after the start
    for (std::size_t i = 0; i < games.apps.size(); ++i) {
      std::vector<std::pair<int, glm::vec3>> replicas;
      games.Do(i, [&] {
        for (const auto& car : Linker::Instance()->Tarn_GamePlayHandler->Players())
          if (car && !car->IsMine())
            replicas.emplace_back(car->ViewID(), RoadPosition(car->transform()->position()));
      });
      for (const auto& [viewId, here] : replicas)
        for (std::size_t j = 0; j < games.apps.size(); ++j) {
          if (j == i) continue;
          const std::optional<glm::vec3> there = OwnCar(j, viewId);
          if (!there) continue;
          const float distance = glm::distance(here, *there);
          farthest = std::max(farthest, distance);
          EXPECT_LT(distance, kNear) << Nick(i) << " sees car view " << viewId << " at " << now << " s";
        }
    }
  }
  RecordProperty("farthest", std::to_string(farthest));
}

// Ten simulated minutes: the suite runs it on its own, with a longer time-out.
TEST_F(OnlineRoomLoopbackTest, TenGamesAgreeOnTheRoomThroughLossAndTheMastersDrop) {
#if defined(__SANITIZE_ADDRESS__)
  // A hundred game-minutes take the better part of an hour under the sanitizers; the
  // debug build plays them, and the room's parts have tests of their own here.
  GTEST_SKIP() << "too long under the sanitizers";
#endif
  // A hundred milliseconds each way at sixty services a second, a fifth of the
  // unreliable frames lost.
  games.hub.SetToServer({6, 0.2, 0.0});
  games.hub.SetToClients({6, 0.2, 0.0});
  games.hub.SetTimeout(5.0);
  const int frames = static_cast<int>(kMinutes * 60.0 / kDt);
  std::size_t master = games.apps.size();
  for (int f = 0; f < frames; ++f) {
    Step();
    if (HasFatalFailure()) return;
    if (now >= kDropAt && dropped.empty()) {
      master = Master(0);
      ASSERT_LT(master, games.apps.size()) << "a master before the drop";
      dropped.insert(master);  // its game stops: no frame, no answer
    }
  }
  ASSERT_FALSE(dropped.empty());
  std::vector<std::string> expectedChat;
  for (std::size_t i = 0; i < 3; ++i) expectedChat.emplace_back("line " + std::to_string(i + 1));
  expectedChat.emplace_back("again");

  std::set<std::string> remaining;
  for (std::size_t i = 0; i < games.apps.size(); ++i)
    if (dropped.count(i) == 0) remaining.insert(Nick(i));
  std::set<std::size_t> masters;
  for (std::size_t i = 0; i < games.apps.size(); ++i) {
    if (dropped.count(i) != 0) continue;
    SCOPED_TRACE(Nick(i));
    games.Do(i, [&] {
      ASSERT_TRUE(mp::Network::InRoom());
      ASSERT_FALSE(Loading::IsMainMenu());
      Linker* linker = Linker::Instance();
      ASSERT_NE(linker, nullptr);
      OnlineRoomInfoPanel* list = linker->MainUIController->onlineRoomInfoPanel.Get();
      list->Show();
      std::set<std::string> listed;
      for (const std::string& row : list->RowTexts()) listed.insert(Bare(row));
      EXPECT_EQ(listed, remaining);
      masters.insert(Master(i));

      // The other eight cars, each near where its owner has it.
      int replicas = 0;
      for (const auto& car : linker->Tarn_GamePlayHandler->Players()) {
        if (!car || car->IsMine()) continue;
        ++replicas;
        const int viewId = car->ViewID();
        const glm::vec3 here = RoadPosition(car->transform()->position());
        bool found = false;
        for (std::size_t j = 0; j < games.apps.size() && !found; ++j) {
          if (j == i || dropped.count(j) != 0) continue;
          const std::optional<glm::vec3> there = OwnCar(j, viewId);
          if (!there) continue;
          found = true;
          EXPECT_LT(glm::distance(here, *there), kNear) << "car view " << viewId;
        }
        EXPECT_TRUE(found) << "car view " << viewId << " has an owner";
      }
      EXPECT_EQ(replicas, kGames - 2);

      // Every chat line once and in order, the own ones as "You".
      std::vector<std::string> lines = linker->ChatSystem->Lines();
      std::vector<std::string> texts;
      texts.reserve(lines.size());
      for (const std::string& line : lines) texts.push_back(line.substr(line.find(": ") + 2));
      EXPECT_EQ(texts, expectedChat);
    });
  }
  EXPECT_EQ(masters.size(), 1u) << "one master for all";
  EXPECT_EQ(masters.count(master), 0u) << "a new one";
  for (std::size_t i = 0; i < games.apps.size(); ++i) {
    if (dropped.count(i) != 0) continue;
    const std::string status = games.Do(i, [&] { return runs[i]->drive().statusSuffix(); });
    EXPECT_EQ(status.find(" traffic=0"), std::string::npos) << Nick(i) << status;
  }
}

}  // namespace
}  // namespace tarn
