/*
 * Plays one career race through the game's own buttons, one step per frame. AfterFrame is a state
 * machine: it waits for the menu, lets a ButtonPresser work through the start buttons, waits for a
 * car in the race scene, then feeds the autopilot until a result panel exists. A set error_ or
 * Phase::Ended stops it, and Finish turns the gathered state into a printed summary and an exit
 * status. The race line and the starting money are taken on the first driven frame, so the summary
 * relies on Race having run.
 */
#include "CareerRun.h"

#include <algorithm>
#include <iostream>

#include "MenuReady.h"
#include "PressRun.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/core/services/ServiceContext.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/career/CareerView.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/energy/EnergyPopUp.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/run/Linker.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn::app {

namespace {

constexpr const char* kSaveKey = "CareerSaveData";
constexpr const char* kCareerButton = "CareerModeBtn";  // the mode screen's Career

bool ConnectionWarningShown() { return ConnectionPanelShown(); }

// The pop-up object can exist while closed, so finding it is not enough; IsShowing decides.
bool EnergyPopUpShown() {
  const auto* popUp = engine::FindObjectOfType<EnergyPopUp>(true);
  return popUp != nullptr && popUp->IsShowing();
}

int Money() {
  const CurrencyService* currency = ServiceContext::CurrencyService();
  return currency != nullptr ? currency->GetCurrencyAmount(CurrencyType::Money) : 0;
}

// Find puts the reason a button cannot be pressed in `problem`, so an empty one means a press
// would work now.
bool Pressable(const std::string& name) { return ButtonPresser::Find(name).problem.empty(); }

// An unset label reads as empty text, which lets Places build a row whose labels are partly
// missing.
std::string Text(const engine::Ref<engine::ui::RichText>& text) {
  return text.Get() != nullptr ? text->text() : std::string();
}

// The HUD's rows as the player reads them: place, name and the gap to the one ahead.
std::string Places() {
  const CareerView* view = engine::FindObjectOfType<CareerView>(true);
  if (view == nullptr) return "none";
  std::string places;
  for (const auto& ref : view->playerPositionItems) {
    const PlayerPositionItem* row = ref.Get();
    // Inactive rows are slots this race does not use. Rows reading 1, Bot, no gap and 2, You, 15 m
    // give "1 Bot, 2 You 15 m".
    if (row == nullptr || !row->gameObject()->activeSelf()) continue;
    std::string entry = Text(row->positionText) + " " + Text(row->nameText);
    if (const std::string gap = Text(row->distanceText); !gap.empty()) entry += " " + gap;
    places += (places.empty() ? "" : ", ") + entry;
  }
  return places.empty() ? "none" : places;
}

}  // namespace

CareerRun::CareerRun(engine::Application& app, std::uint32_t seed, std::string carKey)
    : app_(app), carKey_(std::move(carKey)), autopilot_(seed) {
  // Full throttle is asked for as a cruise speed of 1000 km/h, not as a separate mode.
  autopilot_.SetCruiseKmh(FullThrottleKmh);
}

void CareerRun::StartPressing() {
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  // A complete career has no race left to start, so the run ends without a presser. complete_
  // keeps resultShown() false in this case, although the phase is Ended, and makes Finish return
  // 0.
  if (career != nullptr && career->ProgressModel != nullptr && career->ProgressModel->IsComplete()) {
    complete_ = true;
    phase_ = Phase::Ended;
    return;
  }
  // By object name, so every language of the menu plays alike.
  presser_ =
      std::make_unique<ButtonPresser>(app_, std::vector<std::string>{"PlayBtn", kCareerButton, "startRace"});
  // The presser is set up fully here, before its first AfterFrame, which Press calls one frame
  // later.
  ClearTheMenu(*presser_);
  presser_->ReturnToCarAfterTutorial();
  phase_ = Phase::Pressing;
}

// Runs once per frame while the start buttons are worked through. Until the presser is done it
// moves it on by one frame; after that it only watches whether the game loads the race or refuses
// it.
void CareerRun::Press() {
  const std::vector<std::string>& pressed = presser_->pressed();
  const bool careerPressed = std::find(pressed.begin(), pressed.end(), kCareerButton) != pressed.end();
  // This comes before the presser's AfterFrame below, so a startRace pressed in that call finds
  // the car already selected. carChosen_ keeps the selection from being repeated on later frames.
  if (careerPressed && !carChosen_ && !carKey_.empty()) {
    // The race takes the car chosen now, as free roam's room does.
    if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
      selection->SelectRewardedCar(carKey_);
    carChosen_ = true;
  }
  // The mode screen's Career needs a connection; without one its warning comes back.
  if (careerPressed && framesSinceStart_ < 0 && ConnectionWarningShown()) {
    error_ = "tarn: career start refused: no internet connection";
    return;
  }
  if (presser_->done()) {
    // The count goes from -1 to 1 on the first frame after the last press, so with RefusalFrames
    // at 30 the run gives up on the 31st such frame.
    if (framesSinceStart_ < 0) framesSinceStart_ = 0;
    ++framesSinceStart_;
    // Refusals are looked for before loading, and the energy pop-up first, so it names the reason
    // if both panels are up.
    if (EnergyPopUpShown()) {
      error_ = "tarn: career start refused: not enough energy";
    } else if (ConnectionWarningShown()) {
      error_ = "tarn: career start refused: no internet connection";
    } else if (Loading::IsSceneLoading() || !Loading::IsMainMenu()) {
      phase_ = Phase::Loading;
    } else if (framesSinceStart_ > RefusalFrames) {
      error_ = "tarn: career start refused: the race did not start";
    }
    return;
  }
  presser_->AfterFrame();
  if (presser_->failed()) error_ = presser_->error();
}

// Sorting gives the autopilot its lanes by rising x whatever order the search finds them in: 3.5,
// -3.5, 0 becomes -3.5, 0, 3.5.
std::vector<float> CareerRun::LaneCentres() const {
  std::vector<float> lanes;
  for (const LinesData* lane : engine::FindObjectsOfType<LinesData>()) lanes.push_back(lane->Origin().x);
  std::sort(lanes.begin(), lanes.end());
  return lanes;
}

void CareerRun::Race(CarRoot& car) {
  Kestro_CarController* controller = car.CarController();
  if (controller == nullptr) return;
  // An empty careerLine_ marks the first driven frame. Level, stage and money are read once here,
  // so later changes to them cannot alter what the race is reported to have begun with.
  if (careerLine_.empty()) {
    const CareerManagerService* career = ServiceContext::CareerManagerService();
    const CareerProgressModel* model = career != nullptr ? career->ProgressModel.get() : nullptr;
    const int level = model != nullptr ? model->CurrentLevel() : 0;
    const int stage = model != nullptr ? model->CurrentStage() : 0;
    const std::string map =
        career != nullptr ? ToString(career->CareerBotSettingsData()->GetCurrentTrace()) : "None";
    const std::string bot = career != nullptr ? ToString(career->CareerBotSettingsData()->GetCurrentBotType())
                                              : std::string("None");
    careerLine_ = "Career: level " + std::to_string(level) + ", stage " + std::to_string(stage) + ", " + map +
                  ", " + car.key() + " against " + bot;
    startMoney_ = Money();
    engine::Debug::Log("[Runner] " + careerLine_);
  }
  // The lanes are kept between frames and read again for another car, or on each frame while none
  // have been found yet.
  if (&car != lanesCar_ || lanes_.empty()) {
    lanes_ = LaneCentres();
    lanesCar_ = &car;
  }
  autopilot_.Drive(*controller, lanes_);
}

const CareerFinishPanelView* CareerRun::ResultPanel() {
  constexpr int kSearchEvery = 15;  // frames
  // The counter starts at 0, so the first call searches at once; after a miss the next search
  // comes 15 calls later. A HUD already held skips the countdown altogether.
  if (hud_.Get() == nullptr && --hudSearchIn_ <= 0) {
    hud_ = engine::FindObjectOfType<CareerView>();
    hudSearchIn_ = kSearchEvery;
  }
  const CareerView* hud = hud_.Get();
  const CareerFinishPanel* opener = hud != nullptr ? hud->CareerFinishPanel() : nullptr;
  return opener != nullptr ? opener->careerFinishPanelView.Get() : nullptr;
}

// Called on each frame with a panel. It lets go of the controls, claims rewards one after another
// and ends the run when a way back to the menu can be pressed.
void CareerRun::CheckResult(const CareerFinishPanelView& panel) {
  autopilot_.Release();
  constexpr int kMaxClaims = 8;
  // A new claim waits until the last one is done and the button can be pressed again. The limit of
  // 8 keeps a button that stays pressable from being claimed endlessly.
  if ((claim_ == nullptr || claim_->done()) && claims_ < kMaxClaims && Pressable("claimRewardButton")) {
    if (claim_ == nullptr) {
      claim_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{"claimRewardButton"});
    } else {
      claim_->PressNext("claimRewardButton");
    }
    ++claims_;
  }
  if (claim_) claim_->AfterFrame();
  // Either button will do, since the win and lose parts have their own. The outcome is read only
  // now, so won_ stays empty, and prints as "none", if the run stops earlier.
  if (Pressable("returnInMenuButton") || Pressable("inMenuButton")) {
    won_ = panel.IsStageComplete;
    phase_ = Phase::Ended;
  }
}

void CareerRun::AfterFrame() {
  if (ended()) return;
  switch (phase_) {
    case Phase::WaitingForMenu:
      // The menu has to be ready two frames in a row: ready, not ready, ready, ready starts on the
      // fourth frame.
      menuFrames_ = MenuShowsItsCar() ? menuFrames_ + 1 : 0;
      if (menuFrames_ >= 2) StartPressing();
      return;
    case Phase::Pressing:
      Press();
      return;
    case Phase::Loading:
    // Both phases share this code because the local player's car, not the end of loading, marks
    // the start of the race.
    case Phase::Racing: {
      if (Loading::IsMainMenu()) return;
      Linker* linker = Linker::Instance();
      CarRoot* car = linker != nullptr ? linker->localPlayer.Get() : nullptr;
      if (car == nullptr) return;
      phase_ = Phase::Racing;
      if (const CareerFinishPanelView* panel = ResultPanel()) {
        CheckResult(*panel);
      } else {
        Race(*car);
      }
      return;
    }
    case Phase::Ended:
      return;
  }
}

int CareerRun::Finish(bool interrupted) {
  // The services, preferences and object searches below need a current application, which a caller
  // outside the frame loop may not have set.
  engine::Application::Scope scope(app_);
  autopilot_.Release();
  if (complete_) {
    std::cout << "Career: complete\nEnded: career complete" << std::endl;
    return 0;
  }
  // An interrupted run prints the summary even if it had an error, and still returns 1 unless the
  // result was reached.
  if (error_ && !interrupted) {
    std::cerr << *error_ << std::endl;
    return 1;
  }
  const std::string saved =
      engine::PlayerPrefs::HasKey(kSaveKey) ? engine::PlayerPrefs::GetString(kSaveKey) : std::string();
  std::cout << (careerLine_.empty() ? "Career: no race" : careerLine_) << "\n";
  std::cout << "Result: " << (won_ ? (*won_ ? "win" : "lose") : "none") << "\n";
  std::cout << "Places: " << Places() << "\n";
  // Without a race startMoney_ is still 0, and the difference would show the whole balance as
  // winnings: 500 owned would print as 500 won.
  std::cout << "Money: " << (careerLine_.empty() ? 0 : Money() - startMoney_) << "\n";
  std::cout << "Saved: " << (saved.empty() ? "none" : saved) << "\n";
  std::cout << "Ended: "
            << (phase_ == Phase::Ended ? "result shown"
                : interrupted          ? "interrupted"
                                       : "time up")
            << std::endl;
  return phase_ == Phase::Ended ? 0 : 1;
}

}  // namespace tarn::app
