#pragma once

#include <string_view>

namespace tarn::app {

// An absolute http:// or https:// URL with a host (a name, an IPv4 address or a
// bracketed IPv6 one), an optional port of 1 to 65535, and no blanks or control
// characters: what the runner takes as a server's address.
bool IsAbsoluteHttpUrl(std::string_view url);

}  // namespace tarn::app
