// The string helpers of Format.h: trimming, splitting, joining, replacing.

#include <stdexcept>

#include "engine/text/Format.h"
#include "engine/text/internal/Ascii.h"

namespace tarn::engine {

using text_detail::IsSpace;
using text_detail::TrimView;

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

// Narrows the view first and copies once at the end; text made only of white space gives an empty
// string.
std::string TrimStart(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return std::string(text);
}

std::string TrimEnd(std::string_view text) {
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::vector<std::string> Split(std::string_view text, char separator, bool removeEmpty) {
  // The one-character view points at this call's own parameter, which outlives the inner call; the
  // parts returned are copies.
  return Split(text, std::string_view(&separator, 1), removeEmpty);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator, bool removeEmpty) {
  std::vector<std::string> parts;
  // An empty separator would match at start without moving it, and the loop below would never end,
  // so the text comes back as a single part.
  if (separator.empty()) {
    if (!(removeEmpty && text.empty())) parts.emplace_back(text);
    return parts;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    const std::string_view part =
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    // Separators at the ends or side by side yield empty parts: "a,,b," gives "a", "", "b", "", or
    // just "a" and "b" with removeEmpty.
    if (!(removeEmpty && part.empty())) parts.emplace_back(part);
    if (at == std::string_view::npos) break;
    start = at + separator.size();
  }
  return parts;
}

std::string Join(std::string_view separator, std::span<const std::string> parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  // An empty search text would match at every step without advancing.
  if (from.empty()) throw std::invalid_argument("Replace: the text to replace is empty");
  std::string out;
  std::size_t start = 0;
  // Scans left to right past each match and never looks again at inserted text: replacing "aa"
  // with "b" in "aaa" gives "ba".
  for (std::size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size()) {
    out.append(text.substr(start, at - start));
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace tarn::engine
