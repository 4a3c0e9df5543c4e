#pragma once

// The weekly event running today, as a player starts it: once the main menu is up,
// PlayBtn, the modes screen's TLE_OpenButton, the first running event's card and the
// pop-up's startButton; the autopilot drives as in the career, and the run ends once
// the result panel's buttons are usable. The summary tells the event, the result, the
// places (a race) or the items (a collection), the points and what the thresholds paid.
// With the weekly events off the seasonal quests run instead: the run presses the main
// menu's EventMainMenuButton and the invitation's PopUpPlay and drives the quest's room
// until its result panel's buttons are usable.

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
class CollectionTLEModeController;
class OldTLEModeController;
class RaceTLEModeController;
}  // namespace tarn

namespace tarn::app {

class EventRun {
 public:
  static constexpr float FullThrottleKmh = 1000.0f;
  static constexpr int RefusalFrames = 30;     // frames a step has to show it was refused
  static constexpr int QuestWaitFrames = 600;  // frames the menu has to place the event button

  EventRun(engine::Application& app, std::uint32_t seed);
  EventRun(const EventRun&) = delete;
  EventRun& operator=(const EventRun&) = delete;

  void AfterFrame();
  bool ended() const { return phase_ == Phase::Ended || failed(); }
  bool failed() const { return error_.has_value(); }
  bool resultShown() const { return phase_ == Phase::Ended; }
  // Prints the summary (or the refusal) and gives the exit status: 0 after a result.
  int Finish(bool interrupted = false);

 private:
  enum class Phase { WaitingForMenu, Pressing, Loading, Racing, Ended };
  void StartPressing();
  void Press();
  void Race(CarRoot& car, const RaceTLEModeController& mode);
  void Collect(CarRoot& car, const CollectionTLEModeController& mode);
  // The quest room: its line once the car is there, then the drive.
  void Room(CarRoot& car, const OldTLEModeController& room);
  // True once the room's result panel takes taps.
  bool RoomOver(const OldTLEModeController& room);
  void StartQuestRoom();
  void WaitForQuestButton();
  void Drive(CarRoot& car);
  int FinishCollection(bool interrupted);
  int FinishRoom(bool interrupted);
  // The summary's last line (a race or a room may have ended before its car came); the
  // exit status.
  int PrintEnding(bool interrupted, bool mayLackCar) const;
  std::vector<float> LaneCentres() const;

  engine::Application& app_;
  Autopilot autopilot_;
  Phase phase_ = Phase::WaitingForMenu;
  int menuFrames_ = 0;
  int stepFrames_ = 0;  // frames spent waiting on the current step
  std::unique_ptr<ButtonPresser> presser_;
  bool openQueued_ = false, cardQueued_ = false;
  int framesSinceStart_ = -1;
  std::optional<std::string> error_;
  std::string eventLine_;
  bool questRoom_ = false;  // the weekly events are off: the seasonal quests' room
  std::string roomMap_;     // the map the event button's room opens on
  int startMoney_ = 0;
  int startScore_ = 0;
  std::vector<float> lanes_;
  const CarRoot* lanesCar_ = nullptr;  // only compared, never followed
};

}  // namespace tarn::app
