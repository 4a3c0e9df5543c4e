#pragma once

// A career race as a player starts it: once the main menu is up, the mode screen's
// Career, then the career screen's startRace; the autopilot races the stage's bot at
// full throttle, presses claimRewardButton when a finished level offers it, and the run
// ends once the win or the lose part shows its buttons; a career already complete ends
// at the menu. The summary tells the race, the
// result, the places of the HUD, the money won and what the career stored.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Autopilot.h"
#include "ButtonPresser.h"
#include "engine/core/Object.h"

namespace tarn::engine {
class Application;
}
namespace tarn {
class CarRoot;
class CareerFinishPanelView;
class CareerView;
}  // namespace tarn

namespace tarn::app {

class CareerRun {
 public:
  static constexpr float FullThrottleKmh = 1000.0f;
  static constexpr int RefusalFrames = 30;  // frames a start has to show it was refused

  // `carKey` empty: the selected car; else that car races, for this run only.
  CareerRun(engine::Application& app, std::uint32_t seed, std::string carKey = {});
  CareerRun(const CareerRun&) = delete;
  CareerRun& operator=(const CareerRun&) = delete;

  // After every frame, with the application current.
  void AfterFrame();
  // The result is shown, or the start was refused or could not be pressed.
  bool ended() const { return phase_ == Phase::Ended || failed(); }
  bool failed() const { return error_.has_value(); }
  // The race's result panel is up, its buttons shown.
  bool resultShown() const { return phase_ == Phase::Ended && !complete_; }

  // Prints the summary (or the refusal) and gives the exit status: 0 after a result or
  // on a career already complete.
  int Finish(bool interrupted = false);

 private:
  enum class Phase { WaitingForMenu, Pressing, Loading, Racing, Ended };
  void StartPressing();
  void Press();
  void Race(CarRoot& car);
  void CheckResult(const CareerFinishPanelView& panel);
  // The result panel once the race's HUD has opened it. The HUD is looked for now and
  // then, not every frame: the scene holds many objects.
  const CareerFinishPanelView* ResultPanel();
  std::vector<float> LaneCentres() const;

  engine::Application& app_;
  std::string carKey_;
  bool carChosen_ = false;
  bool complete_ = false;  // every level was won before this run
  Autopilot autopilot_;
  Phase phase_ = Phase::WaitingForMenu;
  int menuFrames_ = 0;
  std::unique_ptr<ButtonPresser> presser_;
  std::unique_ptr<ButtonPresser> claim_;
  int claims_ = 0;             // a level's end may hold several rewards, each claimed in turn
  int framesSinceStart_ = -1;  // since startRace was pressed
  std::optional<std::string> error_;
  // What the race began with.
  std::string careerLine_;
  int startMoney_ = 0;
  std::vector<float> lanes_;
  const CarRoot* lanesCar_ = nullptr;  // only compared, never followed
  std::optional<bool> won_;
  engine::Ref<CareerView> hud_;
  int hudSearchIn_ = 0;  // frames until the next search
};

}  // namespace tarn::app
