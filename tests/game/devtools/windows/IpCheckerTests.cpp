#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/net/NetworkInterfaces.h"
#include "engine/net/WebRequest.h"
#include "game/devtools/windows/DebugWindows.h"
#include "game/devtools/windows/IpChecker.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn {
namespace {

using WindowsTest = test::AppFixture;

TEST_F(WindowsTest, TheLocalAddressIsTheFirstIpv4OfAnInterfaceThatIsUpAndNeverLogged) {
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
  const auto info = IpChecker::ParseIpInfo(R"({"ip":"1.2.3.4","city":"Town","loc":7,"extra":"x"})", error);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->ip, "1.2.3.4");
  EXPECT_EQ(info->city, "Town");
  EXPECT_EQ(info->loc, "");  // not a string: left empty
  EXPECT_FALSE(IpChecker::ParseIpInfo("secret-home-address", error).has_value());
  EXPECT_EQ(error.find("secret"), std::string::npos);
}

TEST_F(WindowsTest, WithoutANetworkRegionGuiLogsTheErrorAndKeepsItsFieldsEmpty) {
  IpChecker::endpoints() = {"http://127.0.0.1:9/ip", "http://127.0.0.1:9/info"};  // nobody listens
  auto* window = engine::GameObject::Create("Region")->AddComponent<RegionGUI>();
  for (int i = 0; i < 300 && log().Errors().empty(); ++i) {
    // The refusal comes from the HTTP worker; each frame waits for it rather than racing it.
    engine::WebRequest::WaitForIdle(std::chrono::milliseconds(200));
    Tick();
  }
  ASSERT_FALSE(log().Errors().empty());
  EXPECT_EQ(log().Errors().front().rfind("Error: ", 0), 0U);
  EXPECT_EQ(window->ipInfo, IpChecker::IpInfo{});
  EXPECT_FALSE(IpChecker::ipInfo().has_value());
}

TEST_F(WindowsTest, WithoutEndpointsNothingIsAsked) {
  IpChecker::endpoints() = {};
  engine::GameObject::Create("Region")->AddComponent<RegionGUI>();
  Tick();
  EXPECT_TRUE(log().Contains("Error: no IP endpoints are set"));
}

TEST_F(WindowsTest, TheSynchronisationWindowShowsOutOfARoomOrForTheMaster) {
  // Offline, out of a room: shown.
  EXPECT_TRUE(PhotonSynchronizeTrafficGUI::Shown());
  engine::Rect rect{0.0F, 100.0F, 200.0F, 50.0F};
  PlaceAtRightEdge(rect, 1920.0F);
  EXPECT_FLOAT_EQ(rect.x, 1720.0F);
  engine::Rect placed{30.0F, 100.0F, 200.0F, 50.0F};
  PlaceAtRightEdge(placed, 1920.0F);
  EXPECT_FLOAT_EQ(placed.x, 30.0F);
}

TEST(PhotonSynchronizeTrafficGUITest, ANonMasterInARoomSeesNoWindowAndTheMasterDoes) {
  test::GamesInRoom games({"Master", "Joiner"}, {});
  ASSERT_TRUE(games.Join(0, "sync"));
  ASSERT_TRUE(games.Join(1, "sync"));
  EXPECT_TRUE(games.Do(0, [] { return PhotonSynchronizeTrafficGUI::Shown(); }));
  EXPECT_FALSE(games.Do(1, [] { return PhotonSynchronizeTrafficGUI::Shown(); }));
}

}  // namespace
}  // namespace tarn
