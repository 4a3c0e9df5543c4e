#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace tarn::engine {

// The operating system's link opener. Headless nothing opens: every link asked
// for is kept in order, per application, and announced for the runner to print.
class UrlOpener {
 public:
  static void OpenURL(std::string_view url);
  static const std::vector<std::string>& openedUrls();
  static void Clear();
  static Event<const std::string&>& urlOpened();
};

}  // namespace tarn::engine
