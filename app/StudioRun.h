#pragma once

// The photo studio as a developer uses it: once the main menu is up the run loads the
// "DevStudio" scene, then for every car of the catalogue in order (or only the one
// asked for, reached with ">") presses "Photo", prints
// "Photo: KEY 512x512 photos/KEY.png" and presses ">". The summary is
// "Studio: N cars, N photos" and "Ended: done"; a photo that could not be written ends
// the run at once with "tarn: cannot write photo PATH: WHY" and exit 1.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ButtonPresser.h"

namespace tarn::engine {
class Application;
}

namespace tarn::app {

class StudioRun {
 public:
  // `car` empty: every car of the catalogue.
  StudioRun(engine::Application& app, std::string car);
  StudioRun(const StudioRun&) = delete;
  StudioRun& operator=(const StudioRun&) = delete;

  // After every frame, with the application current.
  void AfterFrame();
  bool ended() const { return phase_ == Phase::Done || failed(); }
  bool failed() const { return error_.has_value(); }
  // Prints the summary; the exit status.
  int Finish(bool interrupted = false);

 private:
  enum class Phase { WaitingForMenu, ClearingMenu, Loading, ToCar, Photo, Next, Done };
  void Press(const std::string& name);
  // True once the press in flight was answered; a failed one ends the run.
  bool Pressed();
  void PhotoTaken();

  engine::Application& app_;
  std::string car_;
  Phase phase_ = Phase::WaitingForMenu;
  std::unique_ptr<ButtonPresser> presser_;
  std::vector<std::string> keys_;  // the cars to photograph, in order
  std::size_t next_ = 0;           // index into keys_
  int menuFrames_ = 0;
  int photos_ = 0;
  int photosBefore_ = 0;  // the studio's count before the press of "Photo"
  int steps_ = 0;         // presses of ">" looking for the car asked for
  std::optional<std::string> error_;
};

}  // namespace tarn::app
