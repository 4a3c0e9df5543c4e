#pragma once

// The device's network interfaces as the operating system lists them.

#include <functional>
#include <string>
#include <vector>

namespace tarn::engine {

struct NetworkInterfaceInfo {
  std::string name;                        // "lo", "eth0", ...
  bool up = false;                         // operational: up and running
  std::vector<std::string> ipv4Addresses;  // unicast, dotted quads, in the system's order
  bool operator==(const NetworkInterfaceInfo&) const = default;
};

class NetworkInterfaces {
 public:
  using Source = std::function<std::vector<NetworkInterfaceInfo>()>;

  // Every interface, in the operating system's order (or the current application's
  // source's, when one is set).
  static std::vector<NetworkInterfaceInfo> GetAllNetworkInterfaces();
  // A test double for the current application; an empty function restores the system's list.
  static void SetSource(Source source);

  // The operating system's list (getifaddrs): one entry per interface name, in the
  // order its first address appears, its IPv4 addresses in order.
  static std::vector<NetworkInterfaceInfo> ReadSystem();
};

}  // namespace tarn::engine
