/*
 * Checks server addresses by slicing string views, without copying or decoding the text.
 * IsAbsoluteHttpUrl is the full check, while UrlHost cuts the host out and validates nothing, so
 * IsHttpsOrLoopbackUrl runs the check before it looks at the host. Both slice the authority in the
 * same way, and a change to one needs the same change in the other or they would disagree about
 * the host.
 */
#include "HttpUrl.h"

#include <algorithm>
#include <cctype>

namespace tarn::app {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           // The casts matter: std::tolower is undefined for a negative char other than EOF.
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

bool IsPort(std::string_view text) {
  // Five digits keep the sum at 99999 or less, so it cannot overflow: "00080" passes as 80,
  // "000080" is refused.
  if (text.empty() || text.size() > 5) return false;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= 65535;
}

}  // namespace

bool IsAbsoluteHttpUrl(std::string_view url) {
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') return false;
  std::string_view rest;
  if (StartsWithIgnoringCase(url, "http://"))
    rest = url.substr(7);
  else if (StartsWithIgnoringCase(url, "https://"))
    rest = url.substr(8);
  else
    return false;
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The last '@' ends the user part, so "a@b@host" leaves "host".
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  bool portGiven = false;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : authority.substr(1, close - 1))
      if (std::isxdigit(static_cast<unsigned char>(c)) == 0 && c != ':' && c != '.') return false;
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      portGiven = true;
    }
  } else {
    if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      portGiven = true;
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsNameCharacter)) return false;
    if (host.front() == '.' || host.front() == '-') return false;
  }
  return !portGiven || IsPort(port);
}

std::string_view UrlHost(std::string_view url) {
  const std::size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  // Without a ']' the npos + 1 wraps to 0 and the host comes out empty.
  if (authority.starts_with('[')) return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

bool IsHttpsOrLoopbackUrl(std::string_view url) {
  if (!IsAbsoluteHttpUrl(url)) return false;
  if (StartsWithIgnoringCase(url, "https://")) return true;
  const std::string_view host = UrlHost(url);
  // The length test turns the prefix test into a whole match, so "localhost.example" does not pass
  // as localhost.
  return host == "[::1]" || (host.size() == 9 && StartsWithIgnoringCase(host, "localhost")) ||
         host.starts_with("127.");
}

}  // namespace tarn::app
