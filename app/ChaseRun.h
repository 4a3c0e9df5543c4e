#pragma once

// A chase as a player starts it: once the main menu is up, PlayBtn, the mode screen's
// ChaseBtn, the map's card and CreateBtn. The autopilot holds the throttle down, passing
// traffic and police. At the time limit it presses PauseButton and MainMenuButton, which
// ends the chase not busted; the run ends once the result panel's buttons take taps
// again (at most 30 s later). The summary tells the map and car, the result, the police,
// the stars and the money won.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Autopilot.h"
#include "ButtonPresser.h"

namespace tarn::engine {
class Application;
}
namespace tarn {
class CarRoot;
class ChaseModeController;
}  // namespace tarn

namespace tarn::app {

class ChaseRun {
 public:
  static constexpr float FullThrottleKmh = 1000.0f;
  static constexpr double ResultWaitSeconds = 30.0;  // s after the time limit
  static constexpr int RefusalFrames = 30;

  ChaseRun(engine::Application& app, std::string map, std::uint32_t seed, std::string carKey = {});
  ChaseRun(const ChaseRun&) = delete;
  ChaseRun& operator=(const ChaseRun&) = delete;

  void AfterFrame();
  // The time limit came: the run leaves through the pause menu.
  void TimeUp();
  // Whether the run plays on past the time limit, waiting for the result.
  bool Overtime() const;
  bool ended() const { return resultShown_ || failed(); }
  bool failed() const { return error_.has_value(); }
  bool resultShown() const { return resultShown_; }
  int Finish(bool interrupted = false);

 private:
  enum class Phase { WaitingForMenu, Pressing, Loading, Driving, Leaving };
  void Press();
  void Drive(CarRoot& car);
  void CheckResult();
  ChaseModeController* Controller();

  engine::Application& app_;
  std::string map_;
  std::string carKey_;
  Autopilot autopilot_;
  Phase phase_ = Phase::WaitingForMenu;
  int menuFrames_ = 0;
  int framesSinceCreate_ = -1;
  std::unique_ptr<ButtonPresser> presser_;
  std::unique_ptr<ButtonPresser> leave_;
  std::optional<std::string> error_;
  bool carChosen_ = false;
  bool resultShown_ = false;
  bool timeUp_ = false;
  double timeUpAt_ = 0.0;
  std::string line_;
  int startMoney_ = 0;
  std::vector<float> lanes_;
  const CarRoot* lanesCar_ = nullptr;          // only compared, never followed
  ChaseModeController* controller_ = nullptr;  // re-found when the scene changes
  int searchIn_ = 0;
};

}  // namespace tarn::app
