/*
 * Lists the network interfaces from the source function kept in the current application's state
 * or, when there is none, by folding the getifaddrs entries into one record per name.
 */
#include "engine/net/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "engine/core/Application.h"

namespace tarn::engine {

namespace {

struct NetworkInterfaceSource {
  NetworkInterfaces::Source source;
};

}  // namespace

std::vector<NetworkInterfaceInfo> NetworkInterfaces::GetAllNetworkInterfaces() {
  if (const NetworkInterfaceSource* own = Application::Require().FindState<NetworkInterfaceSource>();
      own != nullptr && own->source)
    return own->source();
  return ReadSystem();
}

void NetworkInterfaces::SetSource(Source source) {
  Statics<NetworkInterfaceSource>().source = std::move(source);
}

std::vector<NetworkInterfaceInfo> NetworkInterfaces::ReadSystem() {
  std::vector<NetworkInterfaceInfo> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_name == nullptr) continue;
    const std::string name = a->ifa_name;
    // getifaddrs gives one entry per address, so a name can recur: eth0 with an IPv4 and an IPv6
    // address has two entries but gets one record here.
    auto it =
        std::find_if(out.begin(), out.end(), [&](const NetworkInterfaceInfo& i) { return i.name == name; });
    if (it == out.end()) {
      out.push_back(NetworkInterfaceInfo{name, false, {}});
      it = std::prev(out.end());
    }
    const unsigned flags = a->ifa_flags;
    if ((flags & IFF_UP) != 0U && (flags & IFF_RUNNING) != 0U) it->up = true;
    // Skipping only now, after the record and its up flag are settled, keeps an interface without
    // IPv4 in the result with an empty address list.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    sockaddr_in address{};
    std::memcpy(&address, a->ifa_addr, sizeof address);
    std::array<char, INET_ADDRSTRLEN> text{};
    if (inet_ntop(AF_INET, &address.sin_addr, text.data(), text.size()) != nullptr)
      it->ipv4Addresses.emplace_back(text.data());
  }
  freeifaddrs(list);
  return out;
}

}  // namespace tarn::engine
