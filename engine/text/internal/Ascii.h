/*
 * Tests for the six ASCII white-space characters and trims them from both ends of a view, which
 * still points into the caller's storage.
 */
#pragma once

#include <string_view>

namespace tarn::engine::text_detail {

// ASCII white space, whatever the locale.
inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace tarn::engine::text_detail
