/*
 * Checks that interface lists come from the operating system by default and from a substitute once
 * one is set. SetSource and GetAllNetworkInterfaces act on the application whose Scope is current,
 * while ReadSystem gives the system's own list for comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/net/NetworkInterfaces.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test {
namespace {

using engine::NetworkInterfaceInfo;
using engine::NetworkInterfaces;

TEST(NetworkInterfacesTest, TheSystemListNamesEachInterfaceOnceWithItsAddresses) {
  const std::vector<NetworkInterfaceInfo> all = NetworkInterfaces::ReadSystem();
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_FALSE(all[i].name.empty());
    // An interface with two addresses must be one entry holding both, not two entries with the
    // same name.
    for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i].name, all[j].name);
    for (const std::string& a : all[i].ipv4Addresses) EXPECT_EQ(std::count(a.begin(), a.end(), '.'), 3) << a;
  }
  // Loopback, where the machine has it, is up at 127.0.0.1.
  const auto lo =
      std::find_if(all.begin(), all.end(), [](const NetworkInterfaceInfo& i) { return i.name == "lo"; });
  if (lo != all.end() && lo->up) {
    ASSERT_FALSE(lo->ipv4Addresses.empty());
    EXPECT_EQ(lo->ipv4Addresses.front(), "127.0.0.1");
  }
}

TEST(NetworkInterfacesTest, ATestDoubleStandsInForOneApplicationOnly) {
  std::vector<NetworkInterfaceInfo> fake{
      {"wlan0", false, {"10.0.0.9"}},
      {"eth0", true, {"192.168.1.20", "192.168.1.21"}},
  };
  engine::Application mine;
  engine::Application other;
  {
    engine::Application::Scope scope(mine);
    // The lambda holds fake by reference; fake is declared before both applications and so is
    // destroyed after them.
    NetworkInterfaces::SetSource([&] { return fake; });
    EXPECT_EQ(NetworkInterfaces::GetAllNetworkInterfaces(), fake);
  }
  {
    engine::Application::Scope scope(other);
    EXPECT_EQ(NetworkInterfaces::GetAllNetworkInterfaces(), NetworkInterfaces::ReadSystem());
  }
  engine::Application::Scope scope(mine);
  // An empty source removes the substitute, and the same application reads the system again.
  NetworkInterfaces::SetSource({});
  EXPECT_EQ(NetworkInterfaces::GetAllNetworkInterfaces(), NetworkInterfaces::ReadSystem());
}

}  // namespace
}  // namespace tarn::test
