#pragma once

// The device's addresses for the region window: the public address asked of a service
// that answers with the caller's IPv4 address as plain text, then what an
// address-information service says about it ("<endpoint>/<address>/json"). Both
// endpoints are settings (the runner's --dev-ip-urls), empty by default, and nothing is
// sent without them. No address or location is ever logged: only the window shows
// them, so neither the log nor the test overlay's copy of it carries one.

#include <cstddef>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/json/Fields.h"

namespace tarn {

class IpChecker {
 public:
  IpChecker() = delete;

  // The members of the information service's JSON answer; all empty at first.
  struct IpInfo {
    std::string ip;
    std::string hostname;
    std::string city;
    std::string region;
    std::string country;
    std::string loc;
    std::string org;
    std::string postal;
    std::string timezone;
    std::string readme;
    TARN_FIELDS(ip, hostname, city, region, country, loc, org, postal, timezone, readme)
    bool operator==(const IpInfo&) const = default;
  };

  static constexpr int TimeoutSeconds = 10;
  static constexpr std::size_t MaxAnswerBytes = std::size_t{16} * 1024;
  static constexpr std::size_t MaxFieldLength = 256;  // a longer member is cut here

  // The endpoints; empty ones ask nothing.
  struct Endpoints {
    std::string publicIp;  // answers the caller's IPv4 address as plain text
    std::string ipInfo;    // answers "<endpoint>/<address>/json" with an IpInfo
  };
  static Endpoints& endpoints();

  // The last information received; none until the first answer.
  static std::optional<IpInfo>& ipInfo();

  // A routine across frames (run by the caller) that fills ipInfo().
  static engine::Task<> GetExternalIPAddress();
  // The first IPv4 address of the first interface that is up, or "Unavailable".
  static std::string GetLocalIPAddress();

  // The information answer read as an IpInfo (string members only, each at most
  // MaxFieldLength); the reason when it is not a JSON object, which quotes nothing of it.
  static std::optional<IpInfo> ParseIpInfo(const std::string& text, std::string& error);
  // Whether `text` is a dotted-quad IPv4 address.
  static bool IsIpv4Address(const std::string& text);
};

}  // namespace tarn
