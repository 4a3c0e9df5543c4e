/*
 * Checks the address lookup and the small debug windows that draw it, along with the statistics
 * and synchronisation windows. Network answers come from a replaceable interface list or from an
 * HTTP server on the loopback address, and the endpoints are shared static state that a test sets
 * before it creates the window. The window then asks for the address, puts the answer into a
 * second request and draws the result, while Tick advances the frames. Several tests also go
 * through the log to make sure that no address or place gets into it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/net/NetworkInterfaces.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Gui.h"
#include "game/devtools/windows/DebugWindows.h"
#include "game/devtools/windows/IpChecker.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"
#include "tarn_test/LoopbackHttp.h"

namespace tarn {
namespace {

using WindowsTest = test::AppFixture;
using engine::ui::Gui;
using engine::ui::GuiItem;

// The texts and states of what the last interface pass drew inside window `id`.
std::vector<std::string> DrawnIn(int id) {
  // Keeps the drawing order, which lets callers compare by index. A switched-off toggle reads
  // Toggle TestingStats [off]; an item without a state has no brackets.
  std::vector<std::string> drawn;
  for (const GuiItem& item : Gui::DrawnItems()) {
    if (item.window != id) continue;
    std::string line = std::string(item.KindName()) + " " + item.text;
    if (!item.state.empty()) line += " [" + item.state + "]";
    drawn.push_back(line);
  }
  return drawn;
}

TEST_F(WindowsTest, TheLocalAddressIsTheFirstIpv4OfAnInterfaceThatIsUpAndNeverLogged) {
  // The first interface has an address but is down, the second is up but has none, so the third
  // supplies the answer with the first of its two addresses.
  engine::NetworkInterfaces::SetSource([] {
    return std::vector<engine::NetworkInterfaceInfo>{
        {"down0", false, {"10.0.0.1"}}, {"lo6", true, {}}, {"eth0", true, {"192.168.1.5", "192.168.1.6"}}};
  });
  EXPECT_EQ(IpChecker::GetLocalIPAddress(), "192.168.1.5");
  EXPECT_TRUE(log().Contains("Local IP address found"));
  for (const auto& line : log().lines()) EXPECT_EQ(line.text.find("192.168"), std::string::npos) << line.text;
  engine::NetworkInterfaces::SetSource([] { return std::vector<engine::NetworkInterfaceInfo>{}; });
  EXPECT_EQ(IpChecker::GetLocalIPAddress(), "Unavailable");
}

TEST_F(WindowsTest, AnswersAreCheckedWhereTheyEnterAndParseErrorsQuoteNothing) {
  for (const char* good : {"1.2.3.4", "255.255.255.255", "0.0.0.0"})
    EXPECT_TRUE(IpChecker::IsIpv4Address(good));
  for (const char* bad :
       {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4/../x", "a.b.c.d", "1..2.3", "1234.1.1.1"})
    EXPECT_FALSE(IpChecker::IsIpv4Address(bad)) << bad;
  std::string error;
  // The unknown member is passed over and the number in loc does not spoil the rest: the other
  // fields are still filled.
  const auto info = IpChecker::ParseIpInfo(R"({"ip":"1.2.3.4","city":"Town","loc":7,"extra":"x"})", error);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->ip, "1.2.3.4");
  EXPECT_EQ(info->city, "Town");
  EXPECT_EQ(info->loc, "");  // not a string: left empty
  EXPECT_FALSE(IpChecker::ParseIpInfo("secret-home-address", error).has_value());
  // A parse error may be logged, so its message must not repeat any of the text it was given.
  EXPECT_EQ(error.find("secret"), std::string::npos);
}

TEST_F(WindowsTest, WithoutANetworkRegionGuiLogsTheErrorAndKeepsItsFieldsEmpty) {
  IpChecker::endpoints() = {"http://127.0.0.1:9/ip", "http://127.0.0.1:9/info"};  // nobody listens
  auto* window = engine::GameObject::Create("Region")->AddComponent<RegionGUI>();
  // Ends as soon as an error is logged. The limit of 300 frames turns a missing error into a
  // failed assertion below instead of an endless wait.
  for (int i = 0; i < 300 && log().Errors().empty(); ++i) {
    // The refusal comes from the HTTP worker; each frame waits for it rather than racing it.
    engine::WebRequest::WaitForIdle(std::chrono::milliseconds(200));
    Tick();
  }
  ASSERT_FALSE(log().Errors().empty());
  EXPECT_EQ(log().Errors().front().rfind("Error: ", 0), 0U);
  // Both the window's own copy and the shared result must stay untouched: the first equals a
  // default IpInfo, the second holds no value at all.
  EXPECT_EQ(window->ipInfo, IpChecker::IpInfo{});
  EXPECT_FALSE(IpChecker::ipInfo().has_value());
}

TEST_F(WindowsTest, WithANetworkRegionGuiFillsAfterTheSecondAnswerAndLogsNoAddress) {
  test::LoopbackServer server([](httplib::Server& http) {
    http.Get("/ip", [](const httplib::Request&, httplib::Response& res) {
      // The line break at the end has to be trimmed: the route below answers only to the bare
      // address between /info/ and /json.
      res.set_content("203.0.113.7\n", "text/plain");
    });
    http.Get("/info/203.0.113.7/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"ip":"203.0.113.7","hostname":"host.example","city":"Testville","region":"North",)"
                      R"("country":"ZZ","loc":"1.5,2.5","org":"AS1 Example","postal":"12345",)"
                      R"("timezone":"Etc/UTC"})",
                      "application/json");
    });
  });
  // Set before the window is created, since the window starts asking on its own.
  IpChecker::endpoints() = {server.Url("/ip"), server.Url("/info")};
  auto* window = engine::GameObject::Create("Region")->AddComponent<RegionGUI>();
  // Leaves on the first of three things: the fields are filled, an error is logged or 300 frames
  // have passed. The assertion below tells an error apart, and reads front() only when there is
  // one.
  for (int i = 0; i < 300 && window->ipInfo.ip.empty() && log().Errors().empty(); ++i) {
    engine::WebRequest::WaitForIdle(std::chrono::milliseconds(200));
    Tick();
  }
  ASSERT_TRUE(log().Errors().empty()) << log().Errors().front();
  EXPECT_EQ(server.hits(), 2);  // the address, then what the service says of it
  EXPECT_EQ(window->ipInfo.city, "Testville");
  EXPECT_EQ(window->ipInfo.timezone, "Etc/UTC");
  // One more frame, so that the interface pass read below has drawn the filled fields; the answer
  // may have come after the last drawing.
  Tick();
  const std::vector<std::string> drawn = DrawnIn(RegionGUI::WindowId);
  // The padding after each caption is part of the drawn text, so these must match to the space.
  for (const char* shown : {"Label    IP Address:  203.0.113.7", "Label    City:        Testville",
                            "Label    Location:    1.5,2.5", "Label    Timezone:    Etc/UTC"})
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), shown), drawn.end()) << shown;
  EXPECT_TRUE(log().Contains("Public IP address received"));
  for (const auto& line : log().lines())
    for (const char* secret : {"203.0.113", "Testville", "host.example", "1.5,2.5"})
      EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

TEST_F(WindowsTest, TheStatsWindowShowsOnlyItsToggleUntilTestingStatsIsOn) {
  auto* stats = engine::GameObject::Create("Stats")->AddComponent<StatsManagerGUI>();
  Tick();
  EXPECT_EQ(DrawnIn(StatsManagerGUI::WindowId), (std::vector<std::string>{"Toggle TestingStats [off]"}));
  stats->TestStats = true;
  Tick();
  const std::vector<std::string> drawn = DrawnIn(StatsManagerGUI::WindowId);
  // Must hold before the items are read by index. The version, scene and FPS lines are compared by
  // prefix because their values depend on the build and the run.
  ASSERT_EQ(drawn.size(), 6U);
  EXPECT_EQ(drawn[0], "Toggle TestingStats [on]");
  EXPECT_EQ(drawn[1].rfind("Label APK Version: ", 0), 0U);
  EXPECT_EQ(drawn[2].rfind("Label Photon Version: ", 0), 0U);
  EXPECT_EQ(drawn[3].rfind("Label Scene: ", 0), 0U);
  EXPECT_EQ(drawn[4], "Label Ping: 0[+/-0]");  // offline
  EXPECT_EQ(drawn[5].rfind("Label FPS: ", 0), 0U);
}

TEST_F(WindowsTest, WithoutEndpointsNothingIsAsked) {
  IpChecker::endpoints() = {};
  engine::GameObject::Create("Region")->AddComponent<RegionGUI>();
  // A single frame is enough, since the error is raised without any request to wait for.
  Tick();
  EXPECT_TRUE(log().Contains("Error: no IP endpoints are set"));
}

TEST_F(WindowsTest, TheSynchronisationWindowShowsOutOfARoomOrForTheMaster) {
  // Offline, out of a room: shown.
  EXPECT_TRUE(PhotonSynchronizeTrafficGUI::Shown());
  // An x of 0 counts as not placed yet and becomes 1920 - 200 = 1720, putting the right side on
  // the screen's edge. The second rectangle already has an x of 30 and is left there.
  engine::Rect rect{0.0F, 100.0F, 200.0F, 50.0F};
  PlaceAtRightEdge(rect, 1920.0F);
  EXPECT_FLOAT_EQ(rect.x, 1720.0F);
  engine::Rect placed{30.0F, 100.0F, 200.0F, 50.0F};
  PlaceAtRightEdge(placed, 1920.0F);
  EXPECT_FLOAT_EQ(placed.x, 30.0F);
}

TEST(PhotonSynchronizeTrafficGUITest, ANonMasterInARoomSeesNoWindowAndTheMasterDoes) {
  test::GamesInRoom games({"Master", "Joiner"}, {});
  // The order of joining matters: game 0 enters the room first and is its master, game 1 follows
  // as an ordinary member. Each Shown call runs inside the game it asks about.
  ASSERT_TRUE(games.Join(0, "sync"));
  ASSERT_TRUE(games.Join(1, "sync"));
  EXPECT_TRUE(games.Do(0, [] { return PhotonSynchronizeTrafficGUI::Shown(); }));
  EXPECT_FALSE(games.Do(1, [] { return PhotonSynchronizeTrafficGUI::Shown(); }));
}

}  // namespace
}  // namespace tarn
