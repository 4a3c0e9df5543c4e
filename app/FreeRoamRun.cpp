/*
 * Plays one free drive from the main menu. AfterFrame waits for the menu, lets Press go through
 * the map card and the create button, then hands the car to the autopilot, or to reckless_ when
 * that is set, and logs a status line about once a second. The crash subscription stores the time
 * and the scores, which Settled and DriveSummary use later. When presses after the drive were
 * asked for, the summary is taken before the first of them. Finish prints the error or the summary
 * and gives the exit status.
 */
#include "FreeRoamRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "MenuReady.h"
#include "PressRun.h"
#include "SimulatedSdks.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "game/base/TraceData.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/TracesManagerService.h"
#include "game/network/CreateRoomHandler.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/Kestro_Damage.h"
#include "platform/multiplayer/Network.h"

namespace tarn::app {

namespace {

// A text longer than 63 characters is cut, not written past the buffer.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// "Damage: 56% (dents up to 18.7 cm, wheels off 0)": the road HUD's percent of the
// scoring damage, the deepest dent of the body and the wheels torn off.
std::string DamageLine(CarRoot* car, const Tarn_PlayerHandler* handler) {
  const Linker* linker = Linker::Instance();
  const Tarn_UIGamePlayPanel* panel = linker != nullptr ? linker->Tarn_UIGameplayPanel.Get() : nullptr;
  const engine::ui::Slider* slider = panel != nullptr ? panel->damageSlider.Get() : nullptr;
  const float max = slider != nullptr ? slider->maxValue() : Tarn_PlayerHandler::WreckDamage;
  const float value = handler != nullptr ? std::clamp(handler->damage, 0.0f, max) : 0.0f;
  // The HUD's slider sets the scale, and without one WreckDamage takes its place. The fraction is
  // cut off, not rounded: 45 of 80 is 56.25 and prints as 56. The test for 0 avoids a division by
  // zero.
  const int percent =
      max != 0.0f ? std::clamp(static_cast<int>(std::trunc(value / max * 100.0f)), 0, 100) : 0;
  Kestro_CarController* controller = car != nullptr ? car->CarController() : nullptr;
  const Kestro_Damage* damage = controller != nullptr ? controller->Damage() : nullptr;
  // Scaled by 100 for the centimetres of the line: 0.187 becomes 18.7.
  const float dent = damage != nullptr ? damage->MaxDent() * 100.0f : 0.0f;
  const int off = damage != nullptr ? damage->DetachedWheels() : 0;
  return "Damage: " + std::to_string(percent) + "% (dents up to " + Fixed(dent, 1) + " cm, wheels off " +
         std::to_string(off) + ")";
}

}  // namespace

FreeRoamRun::FreeRoamRun(engine::Application& app, TraceName map, std::string carKey, std::uint32_t seed)
    : app_(app), map_(map), carKey_(std::move(carKey)), autopilot_(seed) {
  engine::Application::Scope scope(app_);
  // The callback holds this object's address, so the destructor has to end the subscription. It
  // keeps the scores as they were at the crash, and DriveSummary prefers them to the handler's
  // later values.
  died_ =
      Tarn_GamePlayHandler::OnPlayerDied().Subscribe([this](Tarn_PlayerHandler*, const RunScores& scores) {
        crashed_ = true;
        crashScores_ = scores;
        crashTime_ = app_.time().realtimeSinceStartup;
      });
}

FreeRoamRun::~FreeRoamRun() {
  // The subscription is dropped under the same application it was made under.
  engine::Application::Scope scope(app_);
  died_.Reset();
}

void FreeRoamRun::StartPressing() {
  // By object name, so every language of the menu plays alike.
  presser_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{"PlayBtn", "OfflineBtn"});
  ClearTheMenu(*presser_);
  presser_->ReturnToCarAfterTutorial();
  pressStep_ = PressStep::ToMap;
  phase_ = Phase::PressingMenu;
}

// Moves on only when every queued name was pressed. pressStep_ names the press that has just
// finished, and the switch queues the one that follows it.
void FreeRoamRun::Press() {
  presser_->AfterFrame();
  if (presser_->failed()) {
    error_ = presser_->error();
    return;
  }
  if (!presser_->done()) return;
  const std::string mapName = ToString(map_);
  const auto mapCard = [this]() -> const TraceCard* {
    for (const TraceCard* shown : engine::FindObjectsOfType<TraceCard>())
      if (shown->TraceSettings() != nullptr && shown->TraceSettings()->TraceName == map_) return shown;
    return nullptr;
  };
  switch (pressStep_) {
    case PressStep::ToMap: {
      // A map not bought only shows its price on its card, which a tap does not choose.
      const TraceCard* card = mapCard();
      // A card that is not found is no error here, since the presser still has to look for it.
      // Only a card that is present and cannot be selected stops the run.
      if (card != nullptr && !card->CanSelect) {
        error_ = "tarn: map '" + mapName + "' is not bought";
        return;
      }
      presser_->PressNext(mapName);
      pressStep_ = PressStep::Map;
      break;
    }
    case PressStep::Map: {
      // The card was on screen to be pressed.
      const TraceCard* card = mapCard();
      if (card == nullptr || !card->CanSelect) {
        error_ = "tarn: map '" + mapName + "' is not bought";
        return;
      }
      // The car is chosen before CreateBtn is queued, so the choice is in place when the room is
      // made. An empty key leaves the current selection as it is.
      if (!carKey_.empty()) {
        if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
          selection->SelectRewardedCar(carKey_);
      }
      presser_->PressNext("CreateBtn");
      pressStep_ = PressStep::Create;
      break;
    }
    case PressStep::Create:
      // Finish calls GiveUp on a presser that still exists and takes over its error, so it is
      // dropped once the last press is done.
      presser_.reset();
      phase_ = Phase::Loading;
      break;
  }
}

// Null in the menu and also while the road scene has no local player yet, so callers must test it
// each time.
CarRoot* FreeRoamRun::Car() const {
  if (Loading::IsMainMenu()) return nullptr;
  Linker* linker = Linker::Instance();
  return linker != nullptr ? linker->localPlayer.Get() : nullptr;
}

std::vector<float> FreeRoamRun::LaneCentres() const {
  std::vector<float> lanes;
  for (const LinesData* lane : engine::FindObjectsOfType<LinesData>()) lanes.push_back(lane->Origin().x);
  std::sort(lanes.begin(), lanes.end());
  return lanes;
}

// Searches the scene only for a different car or while no lanes were found. The reference points
// at the member, so a later call may change what it shows.
const std::vector<float>& FreeRoamRun::LanesFor(const CarRoot* car) {
  if (car != lanesCar_ || lanes_.empty()) {
    lanes_ = LaneCentres();
    lanesCar_ = car;
  }
  return lanes_;
}

void FreeRoamRun::Status(CarRoot& car) {
  const Kestro_CarController* controller = car.CarController();
  const float z = car.transform()->position().z;
  const Tarn_FixFloatingOrigin* origin = Tarn_FixFloatingOrigin::Instance();
  const int chunk = origin != nullptr ? origin->ChunkId : 0;
  const float speed = controller != nullptr ? std::abs(controller->speed) : 0.0f;
  // Written in place: the line comes every simulated second, and a frame allocates nothing.
  char line[96];
  std::snprintf(line, sizeof line, "[Runner] z=%.2f ChunkId=%d speed=%.1f", z, chunk,
                static_cast<double>(speed));
  // Adding the suffix builds a string; without one the buffer is logged as it stands.
  if (statusSuffix) {
    engine::Debug::Log(line + statusSuffix());
    return;
  }
  engine::Debug::Log(line);
}

// An empty list means no presses: Ended, KeepsPlaying and AfterFrame all test the names. The
// seconds count from the first driven frame, not from the menu.
void FreeRoamRun::PressAfterDrive(std::vector<std::string> names, double seconds) {
  afterDriveNames_ = std::move(names);
  afterDriveSeconds_ = seconds;
}

// The phase stays Driving during the presses, so this holds from the first driven frame until the
// presses end or one fails.
bool FreeRoamRun::KeepsPlaying() const {
  return !afterDriveNames_.empty() && phase_ == Phase::Driving && !pressesEnded_ && !failed();
}

// Without presses a settled crash ends the run. With them only pressesEnded_ counts, and a failed
// press shows through failed() instead.
bool FreeRoamRun::Ended() const { return afterDriveNames_.empty() ? Settled() : pressesEnded_; }

void FreeRoamRun::StartPressesAfterDrive(CarRoot* car) {
  // Taken before any press, because a press may leave the road, and the car's figures would be
  // gone with it. Finish prints this copy.
  driveSummary_ = DriveSummary(car);
  pressingAfterDrive_ = true;
  autopilot_.Release();
  if (reckless_) reckless_->Release();
  presser_ = std::make_unique<ButtonPresser>(app_, afterDriveNames_);
}

void FreeRoamRun::PressAfterDrive() {
  const double now = app_.time().realtimeSinceStartup;
  presser_->AfterFrame();
  if (presser_->failed()) {
    error_ = presser_->error();
    return;
  }
  if (!presser_->done()) return;
  // Set once, so the wait below runs from the first frame in which all presses were done.
  if (!lastPressDoneAt_) lastPressDoneAt_ = now;
  const bool settled =
      !AdShowing() && (GameOverButtonsUnlocked() || (Loading::IsMainMenu() && MenuShowsItsCar()));
  // Ends at whichever comes first, a screen at rest or the full wait. The 1e-9 absorbs rounding in
  // the clock, so a wait that is due is not put off by a frame.
  if (settled || now - *lastPressDoneAt_ + 1e-9 >= AfterPressSeconds) pressesEnded_ = true;
}

void FreeRoamRun::AfterFrame() {
  if (phase_ == Phase::Held) return;
  // Must come before the phase checks: the phase is still Driving, and the code below would give
  // the controls back to the autopilot.
  if (pressingAfterDrive_) {
    if (!failed() && !pressesEnded_) PressAfterDrive();
    return;
  }
  if (phase_ == Phase::WaitingForMenu) {
    // One whole frame in the menu first, as a player's first tap would come.
    menuFrames_ = MenuShowsItsCar() ? menuFrames_ + 1 : 0;
    if (menuFrames_ >= 2) {
      StartPressing();
    }
    return;
  }
  if (phase_ == Phase::PressingMenu) {
    if (!failed()) Press();
    return;
  }
  CarRoot* car = Car();
  if (car == nullptr) return;
  Kestro_CarController* controller = car->CarController();
  if (controller == nullptr) return;
  if (phase_ == Phase::Loading) {
    // The first frame with a drivable car. The clocks start here, so loading time does not count
    // as driving, and the first status line is due at once.
    phase_ = Phase::Driving;
    drove_ = true;
    drivenKey_ = car->key();
    nextStatus_ = app_.time().realtimeSinceStartup;
    drivingSince_ = nextStatus_;
  }
  if (!afterDriveNames_.empty()) {
    const double onRoad = app_.time().realtimeSinceStartup - drivingSince_;
    // Without a crash the time on the road decides. After one the time no longer matters, and the
    // presses wait until the crash has settled.
    if ((!crashed_ && onRoad + 1e-9 >= afterDriveSeconds_) || (crashed_ && Settled())) {
      StartPressesAfterDrive(car);
      return;
    }
  }
  topSpeed_ = std::max(topSpeed_, std::abs(controller->speed));
  if (crashed_) {
    autopilot_.Release();
    if (reckless_) reckless_->Release();
  } else if (reckless_) {
    reckless_->Drive(*controller, LanesFor(car));
  } else {
    autopilot_.Drive(*controller, LanesFor(car));
  }
  const double now = app_.time().realtimeSinceStartup;
  if (now + 1e-9 >= nextStatus_) {
    Status(*car);
    // One second is added to the due time, not to the current time, so late frames do not add up.
    // A line due at 10.0 and logged at 10.03 leaves the next one due at 11.0.
    nextStatus_ += 1.0;
  }
}

bool FreeRoamRun::Settled() const {
  if (!crashed_) return false;
  // The fixed wait is an upper limit; buttons that unlock earlier settle the crash sooner.
  if (app_.time().realtimeSinceStartup - crashTime_ + 1e-9 >= CrashSettleSeconds) return true;
  return GameOverButtonsUnlocked();
}

bool FreeRoamRun::GameOverButtonsUnlocked() const {
  engine::Application::Scope scope(app_);
  const Linker* linker = Loading::IsMainMenu() ? nullptr : Linker::Instance();
  const Tarn_UIGameOverPanel* panel = linker != nullptr ? linker->Tarn_UIGameOver.Get() : nullptr;
  if (panel == nullptr || !panel->IsActive()) return false;
  const engine::GameObject* content = panel->content.Get();
  const engine::ui::CanvasGroup* buttons = panel->_buttonsGroup.Get();
  // An active panel is not enough: its content must be switched on and the button group must
  // accept taps.
  return content != nullptr && content->activeSelf() && buttons != nullptr && buttons->interactable();
}

int FreeRoamRun::Finish(End end) {
  engine::Application::Scope scope(app_);
  // An interruption leaves the presser alone, so presses cut short that way add no error of their
  // own.
  if (presser_ != nullptr && !failed() && end != End::Interrupted) {
    presser_->GiveUp();
    error_ = presser_->error();
  }
  if (error_) {
    std::cerr << *error_ << std::endl;
    return 1;
  }
  CarRoot* car = Car();
  if (car != nullptr && drove_) Status(*car);
  // No car was ever driven, so there is no key to report: summaryBlock gets an empty one, and
  // summaryHeader is not called, which leaves just the ending line. The status is 1 even for an
  // interruption.
  if (!drove_) {
    if (summaryBlock)
      std::cout << summaryBlock({});
    else if (!summaryHeader)
      std::cout << "Free roam: " << ToString(map_) << "\n";
    std::cout << "Ended: " << (end == End::Interrupted ? "interrupted" : "no car") << std::endl;
    return 1;
  }
  if (summaryBlock) {
    std::cout << summaryBlock(drivenKey_);
  } else {
    if (summaryHeader) {
      std::cout << summaryHeader(drivenKey_);
    } else {
      std::cout << "Free roam: " << ToString(map_) << ", " << drivenKey_ << "\n";
    }
    std::cout << (pressingAfterDrive_ ? driveSummary_ : DriveSummary(car));
  }
  const char* how = end == End::Crashed          ? "crashed"
                    : end == End::GameQuit       ? "the game quit"
                    : end == End::Interrupted    ? "interrupted"
                    : end == End::Exited         ? "exited"
                    : end == End::ConnectionLost ? "connection lost"
                                                 : "time up";
  std::cout << "Ended: " << how << std::endl;
  // Once a drive took place, only a lost connection counts as a failure; a crash or an
  // interruption still gives 0.
  return end == End::ConnectionLost ? 1 : 0;
}

std::string FreeRoamRun::DriveSummary(CarRoot* car) const {
  Tarn_PlayerHandler* handler = car != nullptr ? car->PlayerHandler() : nullptr;
  std::array<int, 4> money{};
  // The crash scores come first, then the handler's current ones. With neither, all four parts
  // stay 0.
  if (crashScores_) {
    money = *crashScores_;
  } else if (handler != nullptr) {
    handler->FillScore(money);
  }
  // The parts print in array order: 120, 30, 10 and 0 give "Money: 160 (distance 120, near misses
  // 30, overspeed 10, opposite 0)".
  const int total = money[0] + money[1] + money[2] + money[3];
  return "Distance: " + Fixed(handler != nullptr ? handler->distance : 0.0f, 2) + " km\n" +
         "Top speed: " + Fixed(topSpeed_, 1) + " km/h\n" +
         "Near misses: " + std::to_string(handler != nullptr ? handler->nearMisses : 0) + "\n" +
         DamageLine(car, handler) + "\n" + "Money: " + std::to_string(total) + " (distance " +
         std::to_string(money[0]) + ", near misses " + std::to_string(money[1]) + ", overspeed " +
         std::to_string(money[2]) + ", opposite " + std::to_string(money[3]) + ")\n";
}

}  // namespace tarn::app
