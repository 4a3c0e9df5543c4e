#pragma once

// Presses the menu's controls by name, as a player's finger would: each in turn, once
// it is on screen, pressable (interactable and the first thing a tap at its centre
// would hit) and at least MinInterval after the previous press. A name is a control's
// screen caption ("Play" for "[Button] Play (interactable) <PlayBtn>") or its object's
// name ("PlayBtn"), the first match in the screen's top-most-first order (the
// immediate-mode interface's buttons, toggles and sliders, by caption, come first); a control is
// anything that takes a tap (a Selectable, an object with a click handler, an open
// drop-down's option). A press the game ignored (the screen is the same MinInterval
// later, as under a cool-down, and the control was not already the chosen one) is
// pressed once more; ignored again, the run fails with
// "tarn: 'NAME' did not respond". A name not pressable within the wait fails the run
// with the reason a player would see. While a full-screen ad has the screen nothing is
// pressed and the wait stands still; a press the game answered by asking for an ad was
// answered, even when the ad failed and the screen stayed the same; so was a button
// whose click handler logged a line of its own (a request refused with a reason).
//
// Played with a keyboard or gamepad (RunnerDevice) nothing is tapped: a control is
// reached as such a player would, by D-pad presses or arrow keys that move the focus
// frame towards it (NextFocusMove), then chosen with A or Return; on the road, where the
// pad's A is the handbrake, the pause button is Start and the rest of the HUD is reached
// through the race menu (R3). A name may also be an
// input (DeviceInput.h), which goes down once no scene is loading and the screen has
// stood still InputStillSeconds, at most InputLongestWait after the previous press.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DeviceInput.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace tarn::engine {
class Application;
class GameObject;
namespace ui {
class Button;
struct ScreenElement;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn::app {

class ButtonPresser {
 public:
  static constexpr const char* PopUpNote = " (pop-up)";  // follows a pop-up's close the run pressed
  static constexpr double DefaultWaitSeconds = 10.0;     // simulated
  static constexpr double MinInterval = 0.5;             // simulated seconds between presses
  static constexpr int MostFocusMoves = 30;              // per control reached by the focus
  static constexpr double FocusSettleSeconds = 0.1;      // after a move's input was let go
  static constexpr double InputStillSeconds = 0.5;
  static constexpr double InputLongestWait = 3.0;

  // Where a control is and why it cannot be pressed now; an empty problem when it can.
  struct Target {
    engine::GameObject* control = nullptr;
    glm::vec2 point{0.0F};  // its centre on the screen
    int option = -1;        // an open drop-down's option: its index
    bool chosen = false;    // already the selected card or tab, or a toggle on
    bool gui = false;       // drawn by the immediate-mode interface: no object
    // "not on screen", or "not pressable (not interactable)", "not pressable (covered
    // by 'OTHER')", "not pressable (a label, which takes no taps)", ...
    std::string problem;
  };
  // Looks `name` up on the current application's screen.
  static Target Find(const std::string& name);
  // The same on a screen just captured.
  static Target FindOn(const std::vector<engine::ui::ScreenElement>& screen, const std::string& name);

  ButtonPresser(engine::Application& app, std::vector<std::string> names,
                double waitSeconds = DefaultWaitSeconds);
  ButtonPresser(const ButtonPresser&) = delete;
  ButtonPresser& operator=(const ButtonPresser&) = delete;
  ~ButtonPresser();

  // Adds a name in front of the ones not yet pressed (the connection-failed panel's
  // close, before the first press).
  // `note` follows the name in the press's log line (" (pop-up)").
  void PressFirst(const std::string& name, const std::string& note = {});
  // Adds a name after the others. The same presser keeps the last press's time, so the
  // next tap never lands while the previous one is still being answered.
  void PressNext(const std::string& name);

  // After every frame, with the application current: checks the last press was
  // answered, then taps the next name when it can.
  void AfterFrame();

  // After the garage tutorial's presses, press BeforeCarBtn until the car shown when
  // the presses began shows again (free roam and the career drive the car shown).
  void ReturnToCarAfterTutorial() { returnToCar_ = true; }

  // Before the first press, a panel that opened by itself over the menu is closed
  // (MenuPopUps.h), once it is up if it is on its way. When
  // `playersFirst` (the first name a player gave) is a button of that panel, the panel
  // is the player's choice: it stays, and that name goes before the runner's own.
  void ClosePopUps(std::string playersFirst = {}) {
    closePopUps_ = true;
    playersFirst_ = std::move(playersFirst);
  }

  // Every name pressed and answered.
  bool done() const { return next_ >= names_.size() && !awaiting_; }
  bool failed() const { return error_.has_value(); }
  // "tarn: cannot press 'NAME': REASON" or "tarn: 'NAME' did not respond"; set once a
  // name was not pressable in time, or by GiveUp at the end of a run still waiting.
  const std::optional<std::string>& error() const { return error_; }
  // The end of the run: a name never pressed is an error; whether the last press was
  // answered can no longer be told and is not.
  void GiveUp();
  // The names pressed so far, in order (a press repeated once counts once).
  const std::vector<std::string>& pressed() const { return pressed_; }

 private:
  // The press in flight: what the screen showed before it.
  struct Awaiting {
    std::string name;
    std::string screenBefore;
    bool repeated = false;
    bool wasChosen = false;       // already selected or on: tapped again, it rightly stays so
    std::int64_t adRequests = 0;  // the ad SDK's requests before it
  };
  // The game's own log lines (not the runner's) so far.
  std::int64_t GameLines() const { return *gameLines_; }
  // Listens for the tapped button's click, to hear whether its handler logged.
  void WatchClick(engine::GameObject* control);
  void StopWatchingClick();
  bool Tap(const std::string& name);
  // One step of reaching the control by the focus: true once it was chosen (A or Return).
  bool Reach(const std::string& name, const Target& target);
  // The next name is an input: true once it went down.
  bool SendInput(const std::string& entry, double now);
  // The garage tutorial takes every tap but its highlighted control's: a player taps
  // that one first. True when a press was made or is being waited for.
  bool FollowTutorial(const std::string& next);
  // True while the first press waits for a pop-up on its way; queues a pop-up's close.
  bool HoldForPopUps();
  // The seven-day panel's button shows for its car only: a player shows that car first.
  void ShowSevenDayCar(const std::string& next);
  void CheckAnswered(double now);

  // A control on its way to the focus.
  struct Reaching {
    explicit Reaching(std::string control) : name(std::move(control)) {}
    std::string name;
    bool openedRaceMenu = false;
    int moves = 0;
    // Every move made and the focus it was made from: a move that left the focus in
    // place, or led round in a circle, is not made from there again.
    std::vector<std::pair<engine::Ref<engine::GameObject>, FocusMove>> made;
    double nextAt = 0.0;
  };

  engine::Application& app_;
  std::vector<std::string> names_;
  std::vector<std::string> notes_;  // one per name
  std::size_t next_ = 0;
  double waitSeconds_;
  std::optional<double> waitingSince_;
  std::optional<double> lastPressAt_;
  std::optional<double> lastFrameAt_;
  std::shared_ptr<std::int64_t> gameLines_ = std::make_shared<std::int64_t>(0);
  std::int64_t linesAtFrameEnd_ = 0;  // GameLines() after the last frame
  std::shared_ptr<bool> clickLogged_ = std::make_shared<bool>(false);
  engine::Ref<engine::ui::Button> watched_;
  std::uint64_t watchId_ = 0;
  engine::Subscription logLines_;
  std::optional<Awaiting> awaiting_;
  std::string lastProblem_ = "not on screen";
  std::optional<std::string> error_;
  std::vector<std::string> pressed_;
  bool returnToCar_ = false;
  bool tutorialPressed_ = false;
  std::optional<std::string> carBefore_;
  bool closePopUps_ = false;
  std::string playersFirst_;
  bool pastFirstPress_ = false;  // a press other than a pop-up's close was made
  int carSteps_ = 0;
  std::optional<Reaching> reaching_;
  std::string pressedWith_;  // " (pad:A)", " (key:Return)": how the last press was made
  std::string stillView_;    // the screen while an input waits, and since when it stood still
  double stillSince_ = 0.0;
};

}  // namespace tarn::app
