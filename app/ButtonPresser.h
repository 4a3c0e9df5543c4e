#pragma once

// Presses the menu's controls by name, as a player's finger would: each in turn, once
// it is on screen, interactable and the first thing a tap at its centre would hit.
// A name is a control's screen caption ("Play" for "[Button] Play (interactable)") or
// its object's name, the first match in the screen's top-most-first order. A name not
// pressable within the wait fails the run with the reason a player would see.

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tarn::engine {
class Application;
class GameObject;
}  // namespace tarn::engine

namespace tarn::app {

class ButtonPresser {
 public:
  static constexpr double DefaultWaitSeconds = 10.0;  // simulated

  // Why a control cannot be pressed now, in the runner's words; nothing when it can.
  struct Target {
    engine::GameObject* control = nullptr;
    glm::vec2 point{0.0F};  // its centre on the screen
    std::string problem;    // "not on screen", "not interactable", "covered by 'OTHER'"
  };
  // Looks `name` up on the current application's screen.
  static Target Find(const std::string& name);

  ButtonPresser(engine::Application& app, std::vector<std::string> names,
                double waitSeconds = DefaultWaitSeconds);

  // Adds a name in front of the ones not yet pressed (the connection-failed panel's
  // Close, before the first press).
  void PressFirst(const std::string& name);
  // Adds a name after the others. The same presser keeps the last tap's frames, so the
  // next tap never lands while the previous finger is still down.
  void PressNext(const std::string& name);

  // After every frame, with the application current: taps the next name when it can.
  void AfterFrame();

  bool done() const { return next_ >= names_.size(); }
  bool failed() const { return error_.has_value(); }
  // "tarn: cannot press 'NAME': REASON"; set once a name was not pressable in time, or
  // by Give up at the end of a run still waiting.
  const std::optional<std::string>& error() const { return error_; }
  void GiveUp();
  // The names pressed so far, in order.
  const std::vector<std::string>& pressed() const { return pressed_; }

 private:
  engine::Application& app_;
  std::vector<std::string> names_;
  std::size_t next_ = 0;
  double waitSeconds_;
  std::optional<double> waitingSince_;
  std::int64_t busyUntilFrame_ = -1;  // the tap in flight ends before the next press
  std::string lastProblem_ = "not on screen";
  std::optional<std::string> error_;
  std::vector<std::string> pressed_;
};

}  // namespace tarn::app
