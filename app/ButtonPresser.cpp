/*
 * Plays a queue of control names and device inputs against the running application, one at most in
 * flight, driven from AfterFrame once per frame. AfterFrame first settles the previous press
 * through CheckAnswered, then lets pop-ups, the garage tutorial and the car strip put presses of
 * their own ahead of the queue, and last hands the next entry to SendInput or Tap. Tap looks the
 * name up on a fresh screen capture and then picks an option, touches the screen, or moves the
 * focus there over several frames through Reach. names_ and notes_ run in parallel, with next_ as
 * the shared cursor. An error_ once set stops all further work.
 */
#include "ButtonPresser.h"

#include <algorithm>
#include <variant>

#include "MenuPopUps.h"
#include "SimulatedSdks.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusFrameMarker.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Selectable.h"
#include "game/core/boot/Loading.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/tuning/ui/GarageTutorial.h"
#include "game/ui/input/ControllerNavigation.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn::app {

namespace {

constexpr int kFinger = 0;

// Climbs from the hit object towards the root, because a raycast often lands on a child such as a
// button's label or image. A null hit is under nothing and gives false.
bool IsAtOrUnder(const engine::GameObject* hit, const engine::GameObject* control) {
  for (const engine::Transform* t = hit != nullptr ? hit->transform() : nullptr; t != nullptr;
       t = t->parent())
    if (t->gameObject() == control) return true;
  return false;
}

// The range is half-open: on a screen 1920 wide, x = 1919.5 is inside and x = 1920 is outside.
bool OnScreen(glm::vec2 point) {
  return point.x >= 0.0F && point.y >= 0.0F && point.x < static_cast<float>(engine::Screen::width()) &&
         point.y < static_cast<float>(engine::Screen::height());
}

bool Names(const engine::ui::ScreenElement& element, const std::string& name) {
  if (element.text == name) return true;
  // An option line carries its drop-down's object: only its text names it.
  const engine::GameObject* go = element.object.Get();
  return element.option < 0 && go != nullptr && go->name() == name;
}

// Empty when there is no garage or it shows no car, so callers must test for empty before they
// compare keys.
std::string ShownCarKey() {
  const auto* garage = engine::FindObjectOfType<GarageMenuController>();
  const CarRoot* car = garage != nullptr ? garage->CurrentCar() : nullptr;
  return car != nullptr ? car->key() : std::string();
}

// The car takes the pad's A and D-pad: on the road, no menu over it, the race menu shut.
bool CarDriven() {
  if (Loading::IsMainMenu() || GameplayInputGate::IsCarInputBlocked() ||
      ControllerNavigation::IsHudModeActive())
    return false;
  const auto* car = engine::FindObjectOfType<Kestro_CarController>();
  return car != nullptr && car->canControl;
}

DeviceInput RaceMenuInput() {
  return std::get<DeviceInput>(ParseDeviceInput("pad:R3", InputDevice::Gamepad));
}

std::string NotPressable(const std::string& why) { return "not pressable (" + why + ")"; }

// The screen as a press is judged by: a tap focuses what it hits, which alone is no
// answer from the game.
std::string ScreenWithoutFocus(std::vector<engine::ui::ScreenElement> screen) {
  // The elements come by value because their focus flags are cleared here. Two of these texts are
  // compared whole, so a change in one line of the screen counts as an answer.
  std::string text;
  for (engine::ui::ScreenElement& element : screen) {
    element.focused = false;
    text += element.line();
    text += '\n';
  }
  return text;
}
std::string ScreenWithoutFocus() { return ScreenWithoutFocus(engine::ui::ScreenView::Capture()); }

// An immediate-mode control takes the tap its interface's own hit test gives it.
ButtonPresser::Target FindDrawn(const engine::ui::ScreenElement& element) {
  ButtonPresser::Target target;
  // control stays null for a drawn item, so code that takes a Target must check gui or control
  // before it uses the object.
  target.gui = true;
  target.point = element.point;
  target.chosen = element.state == "on";
  target.problem = "not on screen";
  if (!OnScreen(target.point)) return target;
  if (element.covered) {
    // The hit test here counts y from the top while the element's point counts from the bottom: at
    // height 1080, y = 1000 becomes 80.
    const glm::vec2 fromTop(target.point.x, static_cast<float>(engine::Screen::height()) - target.point.y);
    const engine::ui::GuiItem* top = engine::ui::Gui::ItemAt(fromTop);
    target.problem = NotPressable("covered by '" + (top != nullptr ? top->text : std::string()) + "'");
    return target;
  }
  target.problem.clear();
  return target;
}

}  // namespace

ButtonPresser::Target ButtonPresser::Find(const std::string& name) {
  return FindOn(engine::ui::ScreenView::Capture(), name);
}

ButtonPresser::Target ButtonPresser::FindOn(const std::vector<engine::ui::ScreenElement>& screen,
                                            const std::string& name) {
  Target target;
  // The default reason; it also stands when the control is found but its centre lies outside the
  // screen.
  target.problem = "not on screen";
  // The immediate-mode interface's lines come first: drawn over the canvases, its
  // caption wins over a canvas control's of the same name.
  const auto found = std::find_if(screen.begin(), screen.end(), [&](const engine::ui::ScreenElement& e) {
    return e.control && (e.gui || e.object.Get() != nullptr) && Names(e, name);
  });
  // The second search only improves the reason. A matching label or image can't be pressed, but
  // saying so tells more than "not on screen".
  if (found == screen.end()) {
    const auto shown = std::find_if(screen.begin(), screen.end(), [&](const engine::ui::ScreenElement& e) {
      return !e.control && (e.gui || e.object.Get() != nullptr) && Names(e, name);
    });
    if (shown != screen.end()) {
      std::string kind = shown->gui ? shown->kind.substr(4) : shown->kind;  // "GUI Label": "Label"
      std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
      target.problem = NotPressable("a " + kind + ", which takes no taps");
    }
    return target;
  }
  if (found->gui) return FindDrawn(*found);
  target.control = found->object.Get();
  target.point = found->point;
  target.option = found->option;
  // CheckAnswered needs this: tapping a card that is already selected may leave the screen as it
  // was, and that must not count as ignored.
  target.chosen = found->selected || found->state == "on" || found->state == "chosen";
  const auto* selectable = target.control->GetComponent<engine::ui::Selectable>();
  // The component and the captured state are both asked, since a control may lack a Selectable.
  // The suffix test catches combined states such as "on, not interactable".
  if ((selectable != nullptr && !selectable->IsInteractable()) || found->state == "not interactable" ||
      found->state.ends_with(", not interactable")) {
    target.problem = NotPressable("not interactable");
    return target;
  }
  // Options leave before the on-screen and raycast checks, as Tap selects them by index and never
  // uses their point.
  if (target.option >= 0) {
    target.problem.clear();  // the open list is drawn over everything else
    return target;
  }
  if (!OnScreen(target.point)) return target;
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  if (events == nullptr) {
    target.problem = NotPressable("nothing takes taps: no event system");
    return target;
  }
  const std::vector<engine::ui::RaycastResult> hits = events->RaycastAll(target.point);
  // The front hit is the one that would receive the tap. A hit whose object is gone reads as null
  // and is treated like no hit at all.
  const engine::GameObject* first = hits.empty() ? nullptr : hits.front().gameObject.Get();
  if (first == nullptr) {
    target.problem = NotPressable("it takes no taps at its centre");
    return target;
  }
  if (!IsAtOrUnder(first, target.control)) {
    // A pop-up's shade lies behind its window: a finger taps it beside the window.
    if (target.control->name() == "Blocker" &&
        target.control->GetComponent<engine::ui::Canvas>() != nullptr) {
      // A tenth of the centre lies near the lower left corner: (960, 540) gives (96, 54). The
      // point is used only if a second raycast there meets the shade first.
      const glm::vec2 beside = target.point * 0.1F;
      const std::vector<engine::ui::RaycastResult> near = events->RaycastAll(beside);
      if (!near.empty() && IsAtOrUnder(near.front().gameObject.Get(), target.control)) {
        target.point = beside;
        target.problem.clear();
        return target;
      }
    }
    target.problem = NotPressable("covered by '" + first->name() + "'");
    return target;
  }
  target.problem.clear();
  return target;
}

// notes_ is sized from the member names_, not from the moved-from parameter, and this works
// because names_ is declared before it. A note must exist for every name.
ButtonPresser::ButtonPresser(engine::Application& app, std::vector<std::string> names, double waitSeconds)
    : app_(app), names_(std::move(names)), notes_(names_.size()), waitSeconds_(waitSeconds) {
  // The handler holds the shared counter instead of this, so it never reaches into the presser
  // itself.
  const std::shared_ptr<std::int64_t> lines = gameLines_;
  logLines_ = app_.logMessageReceived.Subscribe(
      [lines](engine::LogType /*type*/, const std::string& text, const engine::Object* /*context*/) {
        // Only a prefix at position 0 marks the runner's own lines. Counting them would make the
        // runner's logging look like the game's answer.
        if (text.rfind("[Runner]", 0) != 0) ++*lines;
      });
}

// The click listener keeps a raw pointer to linesAtFrameEnd_, so it must be off the button before
// this object goes.
ButtonPresser::~ButtonPresser() { StopWatchingClick(); }

// Drops the previous listener and clears the flag first, so that a click logged for an earlier
// press can't answer this one. A control without a Button leaves nothing watched, and the other
// signs of an answer decide.
void ButtonPresser::WatchClick(engine::GameObject* control) {
  StopWatchingClick();
  *clickLogged_ = false;
  auto* button = control != nullptr ? control->GetComponent<engine::ui::Button>() : nullptr;
  if (button == nullptr) return;
  watched_ = button;
  // Runs after the game's own handlers: what they logged in this frame is theirs.
  watchId_ = button->onClick.AddListener([logged = clickLogged_, lines = gameLines_,
                                          frameEnd = &linesAtFrameEnd_] { *logged = *lines > *frameEnd; });
}

void ButtonPresser::StopWatchingClick() {
  // The button may have been destroyed by its own click, for example with its menu; the Ref then
  // gives null and there is no listener left to remove.
  if (engine::ui::Button* button = watched_.Get()) button->onClick.RemoveListener(watchId_);
  watched_ = {};
}

// Inserts at the cursor in both vectors: with A, B, C and next_ = 1, adding X gives A, X, B, C and
// X is pressed next. The insertion can move the strings, so references into names_ must not be
// used after this call.
void ButtonPresser::PressFirst(const std::string& name, const std::string& note) {
  names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(next_), name);
  notes_.insert(notes_.begin() + static_cast<std::ptrdiff_t>(next_), note);
}

void ButtonPresser::PressNext(const std::string& name) {
  names_.push_back(name);
  // The empty note keeps notes_ as long as names_.
  notes_.emplace_back();
}

// Makes at most one input per call and keeps its progress in reaching_, so Tap has to call it
// again on later frames. False means either still on the way or failed with error_ set.
bool ButtonPresser::Reach(const std::string& name, const Target& target) {
  const double now = app_.time().unscaledTime;
  // Moves are remembered for one control only; another name starts with a clean record and a full
  // allowance.
  if (!reaching_ || reaching_->name != name) reaching_.emplace(name);
  Reaching& r = *reaching_;
  // The small tolerance keeps rounding in the summed frame times from costing an extra frame.
  if (now + 1e-9 < r.nextAt) return false;  // the last move is still being answered
  const InputDevice device = RunnerDevice();
  const bool driven = device == InputDevice::Gamepad && CarDriven();
  const auto* button = target.control->GetComponent<engine::ui::Button>();
  // The HUD's pause button, by its design-time listener (or its name, on a HUD without one).
  if (driven && button != nullptr &&
      (ControllerNavigation::HasPersistentMethod(*button, ControllerNavigation::PauseMethod) ||
       target.control->name() == "PauseButton")) {
    // On the road A is the handbrake and the pause is the pad's Start.
    const DeviceInput start = std::get<DeviceInput>(ParseDeviceInput("pad:Start", device));
    SendDeviceInput(app_, start);
    pressedWith_ = " (" + start.text + ")";
    // Cleared after the press so that a later press of the same name starts over; r refers into
    // reaching_ and is dead from here.
    reaching_.reset();
    return true;
  }
  if (driven && !r.openedRaceMenu) {
    // The rest of the HUD is the race menu's, which a pad player opens first.
    r.openedRaceMenu = true;
    const DeviceInput open = RaceMenuInput();
    SendDeviceInput(app_, open);
    engine::Debug::Log("[Runner] pressed " + open.text);
    // The next step waits for the input to be let go and the focus to settle: an input of 0.1 s
    // sent at 5.0 allows the next at 5.2.
    r.nextAt = now + open.seconds + FocusSettleSeconds;
    waitingSince_ = now;
    return false;
  }
  engine::GameObject* focus = engine::ui::FocusFrameMarker::Current();
  // Tested both ways round, because the focus may sit on a child of the control or on an object
  // that contains it.
  if (focus != nullptr && (IsAtOrUnder(focus, target.control) || IsAtOrUnder(target.control, focus))) {
    const DeviceInput choose = ChooseInput(device);
    SendDeviceInput(app_, choose);
    pressedWith_ = " (" + choose.text + ")";
    reaching_.reset();
    return true;
  }
  const std::string stuckOn = focus != nullptr ? focus->name() : std::string("nothing");
  // Checked after the focus test, so a thirtieth move that lands on the control still leads to the
  // choosing press.
  if (r.moves >= MostFocusMoves) {
    error_ = "tarn: cannot press '" + name + "': the focus cannot reach it (stuck on '" + stuckOn + "')";
    reaching_.reset();
    return false;
  }
  // The screen's centre stands in as the starting point when nothing has the focus or the focused
  // object isn't in the capture.
  glm::vec2 from(static_cast<float>(engine::Screen::width()) * 0.5F,
                 static_cast<float>(engine::Screen::height()) * 0.5F);
  if (focus != nullptr)
    for (const engine::ui::ScreenElement& e : engine::ui::ScreenView::Capture())
      if (e.object.Get() == focus && e.option < 0) {
        from = e.point;
        break;
      }
  // Only moves made from the object now in focus count as tried; the same direction is free to be
  // used again from elsewhere.
  std::vector<FocusMove> triedHere;
  for (const auto& [at, made] : r.made)
    if (at.Get() == focus) triedHere.push_back(made);
  // Every way tried from here: the first again, until the moves run out.
  const FocusMove move = NextFocusMove(target.point - from, triedHere)
                             .value_or(NextFocusMove(target.point - from, {}).value_or(FocusMove::Down));
  const DeviceInput input = MoveInput(move, device);
  SendDeviceInput(app_, input);
  engine::Debug::Log("[Runner] pressed " + input.text);
  ++r.moves;
  r.made.emplace_back(focus, move);
  r.nextAt = now + input.seconds + FocusSettleSeconds;
  waitingSince_ = now;  // moves count against no wait; MostFocusMoves bounds them
  return false;
}

bool ButtonPresser::SendInput(const std::string& entry, double now) {
  const std::string view = engine::ui::ScreenView::Render();
  // Any change in the rendered screen restarts the still period.
  if (view != stillView_) {
    stillView_ = view;
    stillSince_ = now;
  }
  const double since = lastPressAt_ ? *lastPressAt_ : waitingSince_.value_or(now);
  const bool still = !Loading::IsSceneLoading() && now - stillSince_ + 1e-9 >= InputStillSeconds;
  // With the last change at 10.0 the input goes down at 10.5. If the screen never settles and the
  // last press was at 9.0, it goes down at 12.0, even while a scene is loading.
  if (!still && now - since + 1e-9 < InputLongestWait) return false;
  const auto input = ParseDeviceInput(entry, RunnerDevice());
  // The string alternative is the parser's reason for refusing the entry, which ends the run at
  // once, as waiting can't change it.
  if (const auto* refused = std::get_if<std::string>(&input)) {
    error_ = "tarn: --press: " + *refused;
    return false;
  }
  SendDeviceInput(app_, std::get<DeviceInput>(input));
  // The time is noted but awaiting_ is not set, so an input spaces out the next press without
  // being checked for an answer.
  lastPressAt_ = now;
  return true;
}

// Returns true only when the press itself went out. False leaves the reason in lastProblem_ or the
// focus still on its way, and the caller tries again on a later frame.
bool ButtonPresser::Tap(const std::string& name) {
  pressedWith_.clear();
  // One capture serves the look-up and the screen the answer is judged against: finding
  // the target changes nothing on screen, and a capture costs a raycast per element.
  std::vector<engine::ui::ScreenElement> screen = engine::ui::ScreenView::Capture();
  const Target target = FindOn(screen, name);
  if (!target.problem.empty()) {
    lastProblem_ = target.problem;
    return false;
  }
  // Taken before the press is sent, since CheckAnswered compares against it. The capture is moved
  // from here and must not be read afterwards.
  const std::string before = ScreenWithoutFocus(std::move(screen));
  if (target.option >= 0) {
    // The headless list has no rows to hit: picking the option is the tap on its row.
    StopWatchingClick();
    *clickLogged_ = false;
    if (auto* dropdown = target.control->GetComponent<engine::ui::DropdownBase>())
      dropdown->SelectOption(target.option);
  } else if (RunnerDevice() != InputDevice::Touch) {
    if (!Reach(name, target)) return false;
    WatchClick(target.control);
  } else {
    engine::VirtualInput(app_).TapScreen(kFinger, target.point);
    WatchClick(target.control);
  }
  lastPressAt_ = app_.time().unscaledTime;
  // Normal presses wait until awaiting_ is empty, so a match here is CheckAnswered's second try. A
  // name that is queued twice gets a fresh record each time.
  if (awaiting_ && awaiting_->name == name) {
    awaiting_->repeated = true;
    awaiting_->screenBefore = before;
  } else {
    awaiting_ = Awaiting{name, before, false, target.chosen, AdRequests()};
  }
  return true;
}

void ButtonPresser::CheckAnswered(double now) {
  if (!awaiting_ || !lastPressAt_ || now - *lastPressAt_ + 1e-9 < MinInterval) return;
  // The cheap signs come first: the screen comparison needs a new capture, with a raycast per
  // element, and is skipped when one of them already holds.
  if (awaiting_->wasChosen || AdRequests() != awaiting_->adRequests || *clickLogged_ ||
      ScreenWithoutFocus() != awaiting_->screenBefore) {
    StopWatchingClick();
    awaiting_.reset();
    return;
  }
  const std::string name = awaiting_->name;
  if (awaiting_->repeated) {
    error_ = "tarn: '" + name + "' did not respond";
    awaiting_.reset();
    return;
  }
  engine::Debug::Log("[Runner] '" + name + "' did not respond; pressing it again");
  // The second try gets a single call to Tap; if the control can't be pressed at that moment, the
  // run fails without another wait.
  if (Tap(name)) {
    engine::Debug::Log("[Runner] pressed " + name + pressedWith_);
  } else {
    error_ = "tarn: '" + name + "' did not respond";
    awaiting_.reset();
  }
}

// The queued name keeps its place: next_ doesn't advance, and the tutorial's press is not added to
// pressed_.
bool ButtonPresser::FollowTutorial(const std::string& next) {
  engine::GameObject* highlighted = TuningUI::Tutorial::GarageTutorialView::Highlighted();
  if (highlighted == nullptr) return false;
  // The queue already asks for the highlighted control, so the normal path presses it and moves
  // the cursor on.
  if (Find(next).control == highlighted) return false;
  const std::string target = highlighted->name();
  if (!Tap(target)) return false;
  engine::Debug::Log("[Runner] pressed " + target + pressedWith_ + " (garage tutorial)");
  tutorialPressed_ = true;
  // The queued name gets its full wait again after the tutorial's press.
  waitingSince_.reset();
  return true;
}

bool ButtonPresser::HoldForPopUps() {
  if (pastFirstPress_) return false;
  if (PopUpOnItsWay()) return true;
  // Moves the player's own press to the front when it belongs to the panel: with A, B queued and B
  // on the panel, the order becomes B, A. No close is queued then, so the panel stays for that
  // press.
  if (!playersFirst_.empty()) {
    const auto at =
        std::find(names_.begin() + static_cast<std::ptrdiff_t>(next_), names_.end(), playersFirst_);
    const engine::GameObject* control = Find(playersFirst_).control;
    if (at != names_.end() && IsPopUpControl(control)) {
      // The panel is on top: the player's press on it comes before the runner's own.
      const auto index = static_cast<std::size_t>(at - names_.begin());
      if (index != next_) {
        // Copied before the erase, so the note travels with its name to the new place.
        const std::string note = notes_[index];
        names_.erase(at);
        notes_.erase(notes_.begin() + static_cast<std::ptrdiff_t>(index));
        PressFirst(playersFirst_, note);
      }
      return false;
    }
  }
  const std::string& next = names_[next_];
  if (const std::optional<std::string> close = SelfOpenedPopUpClose(Find(next).control)) {
    // Back closes the menu's offer as its close does: the player's own way out.
    const bool back = next == "pad:B" || next == "key:Escape";
    // Skipped when the next entry already closes the panel. This runs on each frame until the
    // close is pressed, so without the test another close would be queued every time.
    if (next != *close && !(back && *close == OfferClose)) PressFirst(*close, PopUpNote);
  }
  return false;
}

void ButtonPresser::ShowSevenDayCar(const std::string& next) {
  // Once round the strip at most: a car the strip lacks leaves the press to fail as it would.
  constexpr int kMostSteps = 64;
  // carSteps_ is never reset, so the limit covers the presser's whole life. Each call queues one
  // step; the strip's button comes before the seven-day name, which is looked at again once that
  // press is answered.
  if (next != SevenDayOpen || carSteps_ >= kMostSteps) return;
  const std::string car = SevenDayCarKey();
  // Only a button that isn't on screen calls for another car. One that is covered or not
  // interactable is left to the normal wait.
  if (car.empty() || ShownCarKey() == car || Find(next).problem != "not on screen") return;
  ++carSteps_;
  PressFirst("NextCarBtn", " (to the seven-day car)");
}

void ButtonPresser::AfterFrame() {
  if (failed()) return;
  const double now = app_.time().unscaledTime;
  const double frame = lastFrameAt_ ? now - *lastFrameAt_ : 0.0;
  lastFrameAt_ = now;
  // Sets the mark the click listener compares with: at 12 lines here, a handler that logs one
  // during the next frame makes 13, and the click counts as logged.
  linesAtFrameEnd_ = GameLines();
  if (AdShowing()) {
    // An ad's time counts against no press.
    if (waitingSince_) *waitingSince_ += frame;
    if (lastPressAt_) *lastPressAt_ += frame;
    return;
  }
  CheckAnswered(now);
  // Recorded once, on the first frame without an ad. If no car was shown then, the key is empty
  // and the return to the car never starts.
  if (returnToCar_ && !carBefore_) carBefore_ = ShownCarKey();
  // A press still waiting for its answer blocks the queue, which keeps a single press in flight.
  if (failed() || awaiting_ || done()) return;
  // Still needed with no answer pending, because device inputs set only the time.
  if (lastPressAt_ && now - *lastPressAt_ + 1e-9 < MinInterval) return;
  if (closePopUps_ && HoldForPopUps()) {
    // A pop-up's wait counts against no press.
    waitingSince_.reset();
    return;
  }
  // The wait starts here, after the interval and the pop-ups, so neither uses up the name's time.
  if (!waitingSince_) waitingSince_ = now;
  if (IsDeviceInput(names_[next_])) {
    const std::string entry = names_[next_];
    if (!SendInput(entry, now)) return;
    engine::Debug::Log("[Runner] pressed " + entry);
    pastFirstPress_ = true;
    pressed_.push_back(entry);
    ++next_;
    waitingSince_.reset();
    return;
  }
  if (FollowTutorial(names_[next_])) return;
  ShowSevenDayCar(names_[next_]);
  // Queues one step back at a time and looks again after each, until the recorded car shows. It
  // holds off while the tutorial's view exists, and the name test stops a second step being queued
  // on top of one not yet pressed.
  if (returnToCar_ && tutorialPressed_ && carBefore_ && !carBefore_->empty() &&
      TuningUI::Tutorial::GarageTutorialView::Highlighted() == nullptr &&
      engine::FindObjectOfType<TuningUI::Tutorial::GarageTutorialView>() == nullptr &&
      names_[next_] != "BeforeCarBtn" && ShownCarKey() != *carBefore_)
    PressFirst("BeforeCarBtn");
  // Read only now, because the steps above may have put another name at the cursor.
  const std::string name = names_[next_];
  if (!Tap(name)) {
    // When Reach has already set an error, GiveUp leaves it as it is.
    if (now - *waitingSince_ >= waitSeconds_) GiveUp();
    return;
  }
  engine::Debug::Log("[Runner] pressed " + name + pressedWith_ + notes_[next_]);
  // A pop-up's close doesn't count as the first press, so HoldForPopUps goes on looking for a
  // further panel.
  if (notes_[next_] != PopUpNote) pastFirstPress_ = true;
  pressed_.push_back(name);
  ++next_;
  waitingSince_.reset();
}

void ButtonPresser::GiveUp() {
  // Cleared first so that done() depends on the names alone: with all pressed and the last
  // unanswered, the run ends without an error.
  awaiting_.reset();
  if (done() || failed()) return;
  // lastProblem_ is the reason from the latest failed look-up, which may belong to an earlier name
  // if this one was never tried.
  error_ = "tarn: cannot press '" + names_[next_] + "': " + lastProblem_;
}

}  // namespace tarn::app
