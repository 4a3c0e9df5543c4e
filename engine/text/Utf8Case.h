#pragma once

#include <string>
#include <string_view>

namespace tarn::engine {

// Simple case mapping of ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic
// letters; other characters pass through.
std::string ToLowerInvariant(std::string_view text);
std::string ToUpperInvariant(std::string_view text);

}  // namespace tarn::engine
