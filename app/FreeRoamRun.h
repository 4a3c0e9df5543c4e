#pragma once

// A free-roam run as a player starts it: once the main menu is up, the offline mode,
// the map's settings, the car and an offline room are chosen as the first-start
// controller does, and the map's scene loads behind the loading screen. When the car
// is on the road the autopilot drives it; every simulated second the log gets the
// car's position, chunk and speed; the run ends at the time limit, at a crash or when
// the game quits, and a summary tells how it went.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Autopilot.h"
#include "ButtonPresser.h"
#include "RecklessDriver.h"
#include "engine/core/Event.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn::engine {
class Application;
}
namespace tarn {
class CarRoot;
}

namespace tarn::app {

class FreeRoamRun {
 public:
  enum class End { TimeUp, Crashed, GameQuit, Interrupted, Exited, ConnectionLost };

  // `carKey` empty: the selected car. The run reaches the road by pressing the menu's
  // Play, Offline, the map's card and Create (by object name), as a player does.
  FreeRoamRun(engine::Application& app, TraceName map, std::string carKey, std::uint32_t seed);
  FreeRoamRun(const FreeRoamRun&) = delete;
  FreeRoamRun& operator=(const FreeRoamRun&) = delete;
  ~FreeRoamRun();

  // The car is driven by the reckless driver instead of the autopilot.
  void DriveRecklessly() { reckless_.emplace(); }
  // Once `seconds` have passed on the road, or a crash's game-over buttons unlock, the
  // autopilot lets go and these controls are pressed in turn; the run then ends when no
  // ad shows and the game-over buttons are unlocked or the menu is up, at most
  // AfterPressSeconds after the last press.
  void PressAfterDrive(std::vector<std::string> names, double seconds);
  static constexpr double AfterPressSeconds = 30.0;
  // The presses after the drive hold the run open.
  bool KeepsPlaying() const;
  // The run is over: settled after a crash, or its presses are through.
  bool Ended() const;
  // The presses after the drive ended the run (the pause menu's way out, not a crash).
  bool Exited() const { return pressesEnded_ && !crashed_; }

  // Another run takes the menu to the map's scene: this one does nothing until SkipMenu,
  // then only waits for the car.
  void HoldMenu() { phase_ = Phase::Held; }
  void SkipMenu() { phase_ = Phase::Loading; }
  // Appended to every per-second line (" replicas=2 traffic=14").
  std::function<std::string()> statusSuffix;
  // Printed instead of the "Free roam: MAP, CAR" line, given the car's key; each line
  // ends with a newline.
  std::function<std::string(const std::string&)> summaryHeader;
  // Printed instead of the header and the drive figures, given the car's key (empty when no
  // car was driven); each line ends with a newline.
  std::function<std::string(const std::string&)> summaryBlock;
  // The car is on the road; since when (simulated seconds since start-up).
  bool driving() const { return phase_ == Phase::Driving; }
  double drivingSince() const { return drivingSince_; }

  // After every frame, with the application current.
  void AfterFrame();
  bool crashed() const { return crashed_; }
  // After a crash: the game-over panel has unlocked its buttons, or CrashSettleSeconds
  // of simulated time have passed since the crash.
  bool Settled() const;
  static constexpr double CrashSettleSeconds = 6.0;
  // The menu could not be pressed through; the reason is in error().
  bool failed() const { return error_.has_value(); }
  const std::optional<std::string>& error() const { return error_; }

  // Prints the summary to standard output; the exit status (1 when no car was ever
  // driven).
  int Finish(End end);

 private:
  enum class Phase { Held, WaitingForMenu, PressingMenu, Loading, Driving };
  enum class PressStep { ToMap, Map, Create };
  void StartPressing();
  void StartPressesAfterDrive(CarRoot* car);
  void PressAfterDrive();
  // The summary's drive figures ("Distance: ...", to "Money: ..."), now.
  std::string DriveSummary(CarRoot* car) const;
  bool GameOverButtonsUnlocked() const;
  void Press();
  CarRoot* Car() const;
  void Status(CarRoot& car);
  std::vector<float> LaneCentres() const;
  // The lanes' centres for `car`: the scene's lanes are searched once per car (its spawn
  // or respawn), not every frame; they never move sideways.
  const std::vector<float>& LanesFor(const CarRoot* car);

  engine::Application& app_;
  TraceName map_;
  std::string carKey_;
  Autopilot autopilot_;
  std::optional<RecklessDriver> reckless_;
  Phase phase_ = Phase::WaitingForMenu;
  int menuFrames_ = 0;
  bool crashed_ = false;
  bool drove_ = false;
  std::string drivenKey_;
  float topSpeed_ = 0.0f;  // km/h
  double nextStatus_ = 0.0;
  double drivingSince_ = 0.0;
  std::vector<float> lanes_;
  const CarRoot* lanesCar_ = nullptr;  // only compared, never followed
  std::optional<std::array<int, 4>> crashScores_;
  double crashTime_ = 0.0;
  engine::Subscription died_;
  PressStep pressStep_ = PressStep::ToMap;
  std::unique_ptr<ButtonPresser> presser_;
  std::optional<std::string> error_;
  std::vector<std::string> afterDriveNames_;
  double afterDriveSeconds_ = 0.0;
  bool pressingAfterDrive_ = false;
  bool pressesEnded_ = false;
  std::optional<double> lastPressDoneAt_;
  std::string driveSummary_;  // kept when the presses began: the car may be gone at the end
};

}  // namespace tarn::app
