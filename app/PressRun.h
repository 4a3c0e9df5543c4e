#pragma once

// The presses of `--press`: once the menu has shown its car for a whole frame, the
// names in turn, the connection-failed panel's close first when that panel is in the way.

#include <optional>
#include <string>
#include <vector>

#include "ButtonPresser.h"

namespace tarn::engine {
class Application;
}

namespace tarn::app {

// The connection-failed panel's buttons, by object name, so every language finds them.
inline constexpr const char* ConnectionPanelClose = "CloseBtn";
inline constexpr const char* ConnectionPanelRetry = "RetryBtn";

// Whether the connection-failed panel is up.
bool ConnectionPanelShown();

class PressRun {
 public:
  PressRun(engine::Application& app, std::vector<std::string> names, double waitSeconds);

  // After every frame, with the application current.
  void AfterFrame();
  bool failed() const { return presser_.failed(); }
  // The error line when the names were not all pressed by the end of the run.
  std::optional<std::string> Finish();

 private:
  std::string first_;
  ButtonPresser presser_;
  bool started_ = false;
  int menuFrames_ = 0;
};

}  // namespace tarn::app
