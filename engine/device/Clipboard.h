#pragma once

#include <string>
#include <string_view>

namespace tarn::engine {

// The system clipboard as the game sees it, one per application. Headless there is
// no other program to paste into, so the buffer simply keeps what was put there.
class GUIUtility {
 public:
  static const std::string& systemCopyBuffer();
  static void SetSystemCopyBuffer(std::string_view text);
  // How many times something was copied, so a test can tell a repeated copy of
  // the same text from none.
  static int systemCopyCount();
};

}  // namespace tarn::engine
