#pragma once

// The presses of `--press`: once the menu has shown its car for a whole frame, the
// names in turn, the connection-failed panel's close first when that panel is in the way,
// and a panel that opened by itself closed (unless the names begin on that panel).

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

// Every run that passes the menu, before its first press: the connection-failed panel's
// close when that panel is up, and the closes of the panels that open by themselves over
// the menu (MenuPopUps.h), logged "[Runner] pressed NAME (pop-up)".
void ClearTheMenu(ButtonPresser& presser);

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
