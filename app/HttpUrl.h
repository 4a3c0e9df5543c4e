#pragma once

#include <string_view>

namespace tarn::app {

// An absolute http:// or https:// URL with a host (a name, an IPv4 address or a
// bracketed IPv6 one), an optional port of 1 to 65535, and no blanks or control
// characters: what the runner takes as a server's address.
bool IsAbsoluteHttpUrl(std::string_view url);

// The host of such a URL (brackets kept for IPv6), without user, port or path; what a
// log line may name of an endpoint whose path or query could carry a secret.
std::string_view UrlHost(std::string_view url);

// An https:// URL, or an http:// one to this machine (localhost, 127.x.x.x, [::1]).
bool IsHttpsOrLoopbackUrl(std::string_view url);

}  // namespace tarn::app
