/*
 * Plays one police chase from the main menu to its final panel, one step per frame. AfterFrame
 * waits for the menu, presses through to the chosen map, then drives with the autopilot while
 * CheckResult watches for the panel. TimeUp, called from outside, switches a chase in progress to
 * leaving through the pause menu, and Overtime tells the caller how long to keep sending frames
 * after that. The run ends when resultShown_ or error_ is set; Finish reads the panel and score
 * from the scene, so that scene must still exist.
 */
#include "ChaseRun.h"

#include <algorithm>
#include <iostream>

#include "MenuReady.h"
#include "PressRun.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/core/boot/Loading.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/modes/police/CatchUI.h"
#include "game/modes/police/ChaseFinalPanel.h"
#include "game/modes/police/ChaseModeController.h"
#include "game/player/ConstValue.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn::app {

namespace {

int Money() {
  const CurrencyService* currency = ServiceContext::CurrencyService();
  return currency != nullptr ? currency->GetCurrencyAmount(CurrencyType::Money) : 0;
}

std::vector<float> LaneCentres() {
  std::vector<float> lanes;
  for (const LinesData* lane : engine::FindObjectsOfType<LinesData>()) lanes.push_back(lane->Origin().x);
  std::sort(lanes.begin(), lanes.end());
  return lanes;
}

// The panel's buttons take taps: shown, and their group interactable.
bool ButtonsLive(const ChaseFinalPanel& panel) {
  const engine::GameObject* values = panel.panel.Get();
  if (values == nullptr || !values->activeInHierarchy()) return false;
  const engine::ui::Button* menu = panel._mainMenuButton.Get();
  if (menu == nullptr || !menu->gameObject()->activeInHierarchy()) return false;
  const engine::ui::CanvasGroup* group = panel._buttonsGroup.Get();
  return group == nullptr || group->interactable();
}

}  // namespace

ChaseRun::ChaseRun(engine::Application& app, std::string map, std::uint32_t seed, std::string carKey)
    : app_(app), map_(std::move(map)), carKey_(std::move(carKey)), autopilot_(seed) {
  autopilot_.SetCruiseKmh(FullThrottleKmh);
}

// Gives the cached controller, or null while none is found. The first call searches at once, and
// after a miss the next search comes 15 calls later, so callers must accept null in between.
ChaseModeController* ChaseRun::Controller() {
  constexpr int kSearchEvery = 15;  // frames: the scene holds many objects
  if (controller_ == nullptr && --searchIn_ <= 0) {
    controller_ = engine::FindObjectOfType<ChaseModeController>(true);
    searchIn_ = kSearchEvery;
  }
  return controller_;
}

// Moves the presser on by one frame until all four buttons are pressed, then waits for the game to
// leave the menu or for the refusal limit.
void ChaseRun::Press() {
  const std::vector<std::string>& pressed = presser_->pressed();
  const bool chasePressed = std::find(pressed.begin(), pressed.end(), "ChaseBtn") != pressed.end();
  // The mode screen's Chase needs a connection; without one its warning comes back.
  if (chasePressed && ConnectionPanelShown()) {
    error_ = "tarn: chase start refused: no internet connection";
    return;
  }
  if (presser_->done()) {
    // Starts at -1, so the first frame after the last press counts as 0 and the limit of 30 is
    // passed on the 32nd.
    ++framesSinceCreate_;
    if (Loading::IsSceneLoading() || !Loading::IsMainMenu()) {
      phase_ = Phase::Loading;
    } else if (framesSinceCreate_ > RefusalFrames) {
      error_ = "tarn: chase start refused: the chase did not start";
    }
    return;
  }
  // map_ is both the card's object name and the text looked up here. The car is selected after the
  // card but ahead of the presser's AfterFrame, so a CreateBtn pressed in that call finds it in
  // place.
  const bool cardPressed = std::find(pressed.begin(), pressed.end(), map_) != pressed.end();
  if (cardPressed && !carChosen_ && !carKey_.empty()) {
    if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
      selection->SelectRewardedCar(carKey_);
    carChosen_ = true;
  }
  presser_->AfterFrame();
  if (presser_->failed()) error_ = presser_->error();
}

void ChaseRun::Drive(CarRoot& car) {
  Kestro_CarController* controller = car.CarController();
  if (controller == nullptr) return;
  // An empty line_ marks the first driven frame, the moment the starting money is noted.
  if (line_.empty()) {
    line_ = "Chase: " + map_ + ", " + car.key();
    startMoney_ = Money();
    engine::Debug::Log("[Runner] " + line_);
  }
  // Read again for another car, or while the scene has shown no lanes yet.
  if (&car != lanesCar_ || lanes_.empty()) {
    lanes_ = LaneCentres();
    lanesCar_ = &car;
  }
  autopilot_.Drive(*controller, lanes_);
}

// Works in two steps: a shown panel takes the autopilot off the controls, but the result counts
// only when its buttons take taps. Until then the run stays open.
void ChaseRun::CheckResult() {
  ChaseModeController* chase = Controller();
  const CatchUI* ui = chase != nullptr ? chase->UI() : nullptr;
  const ChaseFinalPanel* panel = ui != nullptr ? ui->_finalPanel.Get() : nullptr;
  if (panel == nullptr || !panel->IsShown()) return;
  autopilot_.Release();
  if (ButtonsLive(*panel)) resultShown_ = true;
}

// Only the first call acts, so the waiting time cannot be started over. Outside Driving it just
// notes the time and leaves the phase alone.
void ChaseRun::TimeUp() {
  if (timeUp_ || ended()) return;
  timeUp_ = true;
  // Unscaled time goes on while the game's own clock is stopped, which matters because leaving
  // goes through the pause menu.
  timeUpAt_ = app_.time().unscaledTime;
  if (phase_ != Phase::Driving) return;
  ChaseModeController* chase = Controller();
  if (chase == nullptr || !chase->IsActive()) return;  // the result is already on its way
  autopilot_.Release();
  leave_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{"PauseButton", "MainMenuButton"});
  phase_ = Phase::Leaving;
}

// With the limit noted at 120 s this holds until just before 150 s. A result or an error ends it
// sooner.
bool ChaseRun::Overtime() const {
  return timeUp_ && !ended() && app_.time().unscaledTime - timeUpAt_ < ResultWaitSeconds;
}

void ChaseRun::AfterFrame() {
  if (ended()) return;
  switch (phase_) {
    case Phase::WaitingForMenu:
      // One frame without the menu's car sets the count back to 0, so the start needs two ready
      // frames in a row.
      menuFrames_ = MenuShowsItsCar() ? menuFrames_ + 1 : 0;
      if (menuFrames_ >= 2) {
        // By object name, so every language of the menu plays alike.
        presser_ = std::make_unique<ButtonPresser>(
            app_, std::vector<std::string>{"PlayBtn", "ChaseBtn", map_, "CreateBtn"});
        ClearTheMenu(*presser_);
        phase_ = Phase::Pressing;
      }
      return;
    case Phase::Pressing:
      Press();
      return;
    case Phase::Loading:
    case Phase::Driving: {
      if (Loading::IsMainMenu()) return;
      // The controller belongs to its scene, so the pointer is dropped while Loading and searched
      // for again. From Driving on it is kept.
      if (controller_ != nullptr && phase_ == Phase::Loading) controller_ = nullptr;
      Linker* linker = Linker::Instance();
      CarRoot* car = linker != nullptr ? linker->localPlayer.Get() : nullptr;
      if (car == nullptr) return;
      phase_ = Phase::Driving;
      CheckResult();
      // After the time limit the autopilot gets no more frames, even if the chase had already
      // ended by itself and only the panel is awaited.
      if (!resultShown_ && !timeUp_) Drive(*car);
      return;
    }
    case Phase::Leaving:
      // Both pause menu presses must be done before the result is looked for; a press that fails
      // ends the run with its error.
      if (leave_ && !leave_->done()) {
        leave_->AfterFrame();
        if (leave_->failed()) error_ = leave_->error();
        return;
      }
      CheckResult();
      return;
  }
}

int ChaseRun::Finish(bool interrupted) {
  engine::Application::Scope scope(app_);
  autopilot_.Release();
  // An interrupted run skips the error and prints whatever summary the scene can still give.
  if (error_ && !interrupted) {
    std::cerr << *error_ << std::endl;
    return 1;
  }
  ChaseModeController* chase = Controller();
  const CatchUI* ui = chase != nullptr ? chase->UI() : nullptr;
  const ChaseFinalPanel* panel = ui != nullptr ? ui->_finalPanel.Get() : nullptr;
  const bool shown = panel != nullptr && panel->IsShown();
  std::cout << (line_.empty() ? "Chase: no run" : line_) << "\n";
  std::cout << "Result: " << (!shown ? "none" : panel->IsPlayerCatched() ? "busted" : "escaped") << "\n";
  if (chase != nullptr) {
    const BestScore& run = chase->CurrentScore();
    std::cout << "Police: " << run.PoliceSpawnCount << " spawned, " << run.PoliceDestroyedCount
              << " left behind, time " << CatchUI::FormatTime(run.Time) << "\n";
  } else {
    std::cout << "Police: none\n";
  }
  std::cout << "Stars: " << (shown ? panel->starsCount : 0) << ", collected " << ChaseStars::Stored() << "/"
            << AdditionalParamsService::NeedStarsToComplete() << "\n";
  // With no driven frame startMoney_ was never taken, so 0 is printed and not the whole balance.
  std::cout << "Money: " << (line_.empty() ? 0 : Money() - startMoney_) << "\n";
  std::cout << "Ended: "
            << (resultShown_  ? "result shown"
                : interrupted ? "interrupted"
                              : "time up")
            << std::endl;
  // The status follows the live buttons, not the panel: a run stopped while the panel is up but
  // its buttons are not can print "escaped" and still return 1.
  return resultShown_ ? 0 : 1;
}

}  // namespace tarn::app
