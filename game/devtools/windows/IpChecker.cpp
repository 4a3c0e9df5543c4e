/*
 * Looks up the device's public address and its details in two web requests, one after the other.
 * GetExternalIPAddress() is a coroutine: it waits across frames for the first answer, checks it
 * with IsIpv4Address(), puts it into the second URL and hands that answer to ParseIpInfo(). The
 * result goes into state shared through engine::Statics, where windows poll it, so there is no
 * completion callback. GetLocalIPAddress() is separate and sends no request.
 */
#include "game/devtools/windows/IpChecker.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/net/NetworkInterfaces.h"
#include "engine/net/WebRequest.h"

namespace tarn {

namespace {

// Both accessors below return references into this one state, so a caller's write is seen by later
// readers.
struct IpCheckerState {
  IpChecker::Endpoints endpoints;
  std::optional<IpChecker::IpInfo> ipInfo;
};

// The answer's text without surrounding blanks and line breaks.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // Text of blanks alone becomes an empty string, which IsIpv4Address() then rejects.
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Both requests are built here, so they share the same time limit and answer size limit.
engine::WebRequest Request(std::string url) {
  engine::WebRequest request = engine::WebRequest::Get(std::move(url));
  request.SetTimeout(IpChecker::TimeoutSeconds);
  request.SetMaxResponseBytes(IpChecker::MaxAnswerBytes);
  return request;
}

}  // namespace

IpChecker::Endpoints& IpChecker::endpoints() { return engine::Statics<IpCheckerState>().endpoints; }

std::optional<IpChecker::IpInfo>& IpChecker::ipInfo() { return engine::Statics<IpCheckerState>().ipInfo; }

bool IpChecker::IsIpv4Address(const std::string& text) {
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3) ++at;
    if (at == start) return false;
    int value = 0;
    std::from_chars(text.data() + start, text.data() + at, value);
    if (value > 255) return false;
  }
  // Anything left after the fourth group, such as a port or a fifth group, makes the text invalid.
  return at == text.size();
}

std::optional<IpChecker::IpInfo> IpChecker::ParseIpInfo(const std::string& text, std::string& error) {
  // The false argument turns exceptions off: malformed text yields a discarded value, which is
  // tested next.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    // The parser's own message quotes the text it read; this one quotes nothing.
    error = "the answer is not a JSON object (" + std::to_string(text.size()) + " bytes)";
    return std::nullopt;
  }
  IpInfo info;
  bool cut = false;
  const auto read = [&](const char* name, std::string& into) {
    const auto found = json.find(name);
    // A missing member or one of another type leaves its field empty; a postal code sent as a
    // number is not converted.
    if (found == json.end() || !found->is_string()) return;
    into = found->get<std::string>();
    if (into.size() > MaxFieldLength) {
      into.resize(MaxFieldLength);
      cut = true;
    }
  };
  read("ip", info.ip);
  read("hostname", info.hostname);
  read("city", info.city);
  read("region", info.region);
  read("country", info.country);
  read("loc", info.loc);
  read("org", info.org);
  read("postal", info.postal);
  read("timezone", info.timezone);
  read("readme", info.readme);
  // One warning covers all the cut members, and it names none of them.
  if (cut) engine::Debug::LogWarning("IP information: a member longer than 256 characters was cut");
  return info;
}

engine::Task<> IpChecker::GetExternalIPAddress() {
  // A copy, so changing the shared endpoints while the routine is suspended does not affect this
  // run.
  const Endpoints urls = endpoints();
  // Both are checked before the first request, so the public address is not asked for when its
  // details could not be.
  if (urls.publicIp.empty() || urls.ipInfo.empty()) {
    engine::Debug::LogError("Error: no IP endpoints are set");
    co_return;
  }
  std::string address;
  {
    engine::WebRequest request = Request(urls.publicIp);
    request.SendWebRequest();
    // The lambda's reference stays valid across the suspension because request lives in the
    // coroutine's frame.
    co_await engine::WaitUntil([&request] { return request.isDone(); });
    if (request.result() != engine::WebRequestResult::Success) {
      engine::Debug::LogError("Error: " + request.error());
      co_return;
    }
    address = Trimmed(request.downloadHandler().text());
  }
  if (!IsIpv4Address(address)) {
    engine::Debug::LogError("Error: the public address answer is not an IPv4 address");
    co_return;
  }
  engine::Debug::Log("Public IP address received");
  std::string answer;
  {
    // The address is a checked dotted quad, so it cannot change what the path asks.
    engine::WebRequest request = Request(urls.ipInfo + "/" + address + "/json");
    request.SendWebRequest();
    co_await engine::WaitUntil([&request] { return request.isDone(); });
    // Read whatever the outcome: a failed request leaves an answer that does not parse.
    answer = request.downloadHandler().text();
  }
  std::string error;
  // A failed parse leaves the previously received information in place.
  if (std::optional<IpInfo> info = ParseIpInfo(answer, error)) {
    ipInfo() = std::move(*info);
  } else {
    engine::Debug::LogError("IP information could not be read: " + error);
  }
}

// An interface that is up but has no IPv4 address is passed over, and the search goes on to the
// next one.
std::string IpChecker::GetLocalIPAddress() {
  for (const engine::NetworkInterfaceInfo& network : engine::NetworkInterfaces::GetAllNetworkInterfaces()) {
    if (!network.up || network.ipv4Addresses.empty()) continue;
    engine::Debug::Log("Local IP address found");
    return network.ipv4Addresses.front();
  }
  return "Unavailable";
}

}  // namespace tarn
