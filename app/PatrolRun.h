#pragma once

// A patrol as a player starts it: once the main menu is up, PlayBtn, the mode screen's
// PatrolBtn, the map's card and CreateBtn, then the siren's PoliceSignalBtn once the
// car is on the road. A locked patrol button refuses the start. The driver follows the
// racer it sees and rams it from behind; once the racer stands still it closes in until
// the catch bar shows, then holds the brake. The run ends once the result panel's
// buttons take taps. The summary tells the map, the cars, the result, the catch, the
// money won and the save record.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Autopilot.h"
#include "ButtonPresser.h"
#include "engine/input/KeyCode.h"

namespace tarn::engine {
class Application;
}
namespace tarn {
class CarRoot;
class PoliceChaseModeController;
}  // namespace tarn

namespace tarn::app {

class PatrolRun {
 public:
  static constexpr int RefusalFrames = 30;

  PatrolRun(engine::Application& app, std::string map, std::uint32_t seed);
  PatrolRun(const PatrolRun&) = delete;
  PatrolRun& operator=(const PatrolRun&) = delete;

  void AfterFrame();
  bool ended() const { return resultShown_ || failed(); }
  bool failed() const { return error_.has_value(); }
  bool resultShown() const { return resultShown_; }
  int Finish(bool interrupted = false);

 private:
  enum class Phase { WaitingForMenu, Pressing, Loading, Driving };
  void Press();
  void Drive(CarRoot& car, PoliceChaseModeController& patrol);
  void Hold(engine::KeyCode key, bool down);
  void Release();
  PoliceChaseModeController* Controller();

  engine::Application& app_;
  std::string map_;
  Phase phase_ = Phase::WaitingForMenu;
  int menuFrames_ = 0;
  int framesSinceCreate_ = -1;
  std::unique_ptr<ButtonPresser> presser_;
  std::unique_ptr<ButtonPresser> siren_;
  Autopilot autopilot_;
  bool autopiloting_ = false;
  std::vector<float> lanes_;
  std::optional<std::string> error_;
  bool resultShown_ = false;
  std::string line_;
  int startMoney_ = 0;
  PoliceChaseModeController* controller_ = nullptr;
  int searchIn_ = 0;
  bool throttle_ = false, brake_ = false, left_ = false, right_ = false;
};

}  // namespace tarn::app
