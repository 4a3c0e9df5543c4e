/*
 * Plays a police patrol by itself: presses from the menu into the map, chases the racer and prints
 * the result. AfterFrame runs the phases; once the scene has the player's car and the chase
 * controller, it calls Drive each frame until the game-over panel is active. Drive either leaves
 * the car to the autopilot, when a moving racer is far off, or holds the keys itself, and each
 * hand-over first releases the other side's controls. Finish lets everything go and bases the exit
 * status on whether the result was shown.
 */
#include "PatrolRun.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "DeviceInput.h"
#include "MenuReady.h"
#include "PressRun.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/core/boot/Loading.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/modes/HealthComponent.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/police/CatchUI.h"
#include "game/modes/police/PoliceChaseEnemy.h"
#include "game/modes/police/PoliceChaseModeController.h"
#include "game/modes/police/PoliceChaseModeUI.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/ai/AICarController.h"
#include "game/ui/menu/UnlockModeButton.h"
#include "game/ui/widgets/ProgressBar.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn::app {

namespace {

using engine::KeyCode;

constexpr float kHeadingGain = 4.0f;     // steering per radian of heading error
constexpr float kYawRateDamping = 0.8f;  // steering per rad/s of turning
constexpr float kSteerDeadBand = 0.02f;
constexpr float kLaneGain = 0.5f;      // sideways speed per metre off the racer's line, 1/s
constexpr float kMaxSideways = 4.0f;   // m/s
constexpr float kChaseGap = 25.0f;     // m behind the racer beyond which it closes at full speed
constexpr float kRamCloseKmh = 12.0f;  // km/h faster than the racer when ramming
constexpr float kStillSpeed = 1.0f;    // m/s: the racer counts as standing still
constexpr float kCreepKmh = 8.0f;      // km/h closing in on a still racer
constexpr float kSpeedBand = 2.0f;     // km/h
constexpr float kFullThrottleKmh = 1000.0f;
constexpr float kStandKmh = 0.5f;        // km/h under which the car counts as standing
constexpr float kFollowGap = 10.0f;      // m behind a broken racer
constexpr float kFollowCloseKmh = 5.0f;  // km/h of closing or falling back
constexpr float kRamDistance = 40.0f;    // m behind the racer from which it drives at it, not its lane

int Money() {
  const CurrencyService* currency = ServiceContext::CurrencyService();
  return currency != nullptr ? currency->GetCurrencyAmount(CurrencyType::Money) : 0;
}

}  // namespace

PatrolRun::PatrolRun(engine::Application& app, std::string map, std::uint32_t seed)
    : app_(app), map_(std::move(map)), autopilot_(seed) {
  autopilot_.SetCruiseKmh(kFullThrottleKmh);
}

// Caches the controller once found. After a miss the next 14 calls return null without a search
// and the 15th looks again, so callers must expect null for a while.
PoliceChaseModeController* PatrolRun::Controller() {
  constexpr int kSearchEvery = 15;  // frames: the scene holds many objects
  if (controller_ == nullptr && --searchIn_ <= 0) {
    controller_ = engine::FindObjectOfType<PoliceChaseModeController>(true);
    searchIn_ = kSearchEvery;
  }
  return controller_;
}

// Any key other than W, S and A is taken as D, so only these four may be passed.
void PatrolRun::Hold(KeyCode key, bool down) {
  bool* state = key == KeyCode::W   ? &throttle_
                : key == KeyCode::S ? &brake_
                : key == KeyCode::A ? &left_
                                    : &right_;
  // Only a change is sent on, so Drive can state the wanted keys every frame.
  if (*state == down) return;
  *state = down;
  if (RunnerDevice() == InputDevice::Gamepad) {
    // The same driving by the pad's left stick and triggers, at full deflection.
    SetPadDrive((right_ ? 1.0F : 0.0F) - (left_ ? 1.0F : 0.0F), throttle_ ? 1.0F : 0.0F,
                brake_ ? 1.0F : 0.0F);
    return;
  }
  engine::VirtualInput input;
  if (down) {
    input.Press(key);
  } else {
    input.Release(key);
  }
}

void PatrolRun::Release() {
  for (KeyCode key : {KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D}) Hold(key, false);
  autopilot_.Release();
  autopiloting_ = false;
}

void PatrolRun::Press() {
  const std::vector<std::string>& pressed = presser_->pressed();
  const bool patrolPressed = std::find(pressed.begin(), pressed.end(), "PatrolBtn") != pressed.end();
  // A refusal is looked for only between the PatrolBtn press and the end of the presses; after
  // that the frame count below decides.
  if (patrolPressed && framesSinceCreate_ < 0) {
    // A locked button starts nothing: its counter says how far the stars are.
    if (const UnlockModeButton* lock = engine::FindObjectOfType<UnlockModeButton>();
        lock != nullptr && !lock->isEnadleMode) {
      const engine::ui::RichText* counter = lock->_starsCountText.Get();
      error_ = "tarn: patrol start refused: the police car is locked (" +
               (counter != nullptr ? counter->text() : std::string("0/25")) + " stars)";
      return;
    }
    if (ConnectionPanelShown()) {
      error_ = "tarn: patrol start refused: no internet connection";
      return;
    }
  }
  if (presser_->done()) {
    ++framesSinceCreate_;
    // Being out of the menu counts as well as loading, so a load that ends between two checks is
    // not missed. Otherwise the start has RefusalFrames to show itself.
    if (Loading::IsSceneLoading() || !Loading::IsMainMenu()) {
      phase_ = Phase::Loading;
    } else if (framesSinceCreate_ > RefusalFrames) {
      error_ = "tarn: patrol start refused: the patrol did not start";
    }
    return;
  }
  presser_->AfterFrame();
  if (presser_->failed()) error_ = presser_->error();
}

void PatrolRun::Drive(CarRoot& car, PoliceChaseModeController& patrol) {
  Kestro_CarController* controller = car.CarController();
  if (controller == nullptr) return;
  // Empty only on the first driven frame. The line then also marks that a patrol took place, and
  // Finish measures the money earned from the amount taken here.
  if (line_.empty()) {
    line_ = "Patrol: " + map_ + ", " + car.key() + " against " + ToString(patrol.CurrentBossType());
    startMoney_ = Money();
    engine::Debug::Log("[Runner] " + line_);
  }
  if (!siren_) siren_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{"PoliceSignalBtn"});
  // The siren is pressed once; a failure is ignored and the chase goes on.
  if (!siren_->done() && !siren_->failed()) siren_->AfterFrame();

  const glm::vec3 position = car.transform()->position();
  const float speed = controller->speed;  // km/h
  PoliceChaseEnemyController* racer = patrol.CurrentEnemy();
  // Without a racer the target is the car's own x, so the steering only straightens the car.
  float targetX = position.x;
  float wantedKmh = 60.0f;  // waiting for a racer: a steady patrol
  bool brake = false;
  if (racer != nullptr) {
    const AICarController* driver = racer->CarController();
    const glm::vec3 at = driver != nullptr ? driver->Position() : racer->transform()->position();
    const engine::Rigidbody* body = driver != nullptr ? driver->Rigidbody() : nullptr;
    const float racerSpeed = body != nullptr ? glm::length(body->velocity()) : 0.0f;  // m/s
    // Metres along z, positive while the racer is ahead.
    const float gap = at.z - position.z;
    targetX = at.x;
    const PoliceChaseModeUI* ui = patrol.UI();
    const ProgressBar* bar = ui != nullptr ? ui->CatchBar() : nullptr;
    const bool catching = bar != nullptr && bar->gameObject()->activeInHierarchy();
    const bool still = racerSpeed < kStillSpeed;
    const HealthComponent* health = racer->Health();
    const bool broken = health != nullptr && health->CurrentHealth() <= 0;
    // A moving racer 60 m ahead or 6 m behind goes to the autopilot, one 20 m ahead does not. A
    // still or broken racer is approached by the code below at any distance.
    if (!still && !broken && (gap > kRamDistance || gap < -5.0f)) {
      // Far off: through the traffic at full throttle, lane by lane, as a player would.
      if (!autopiloting_) {
        for (KeyCode key : {KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D}) Hold(key, false);
        autopiloting_ = true;
      }
      // The lanes are looked up only while the list is empty, and sorted by x before the autopilot
      // gets them.
      if (lanes_.empty())
        for (const LinesData* lane : engine::FindObjectsOfType<LinesData>())
          lanes_.push_back(lane->Origin().x);
      std::sort(lanes_.begin(), lanes_.end());
      autopilot_.Drive(*controller, lanes_);
      return;
    }
    // The autopilot's controls must go before the keys below are held, or both would drive the
    // car.
    if (autopiloting_) {
      autopilot_.Release();
      autopiloting_ = false;
    }
    if (still) {
      // Stopped: close in until the catch bar shows, then stand by it.
      brake = catching || gap < 3.0f;
      // Slower the closer it gets: 30 m away gives 8 + 15 = 23 km/h, and from 40 m on it stays at
      // 28.
      wantedKmh = brake ? 0.0f : kCreepKmh + std::min(gap, 40.0f) * 0.5f;
    } else if (broken) {
      // Its health bar is empty: it is stopping, so drop back and follow it down.
      brake = gap < kFollowGap;
      wantedKmh = brake ? 0.0f : racerSpeed * 3.6f;
    } else if (gap > kChaseGap) {
      wantedKmh = 1000.0f;
    } else {
      // Within ramming range: a racer at 20 m/s does 72 km/h, so the car aims for 84.
      wantedKmh = racerSpeed * 3.6f + kRamCloseKmh;
    }
  }
  const engine::Rigidbody* body = controller->_rigid.Get();
  const glm::vec3 forward = car.transform()->forward();
  // Zero when facing along z, positive towards greater x, the same sense as the sideways error
  // below.
  const float heading = std::atan2(forward.x, forward.z);
  const float yawRate = body != nullptr ? body->angularVelocity().y : 0.0f;
  // The floor of 5 m/s keeps the aimed angle moderate when the car is slow or standing.
  const float along = std::max(std::abs(speed) / 3.6f, 5.0f);
  const float sideways = std::clamp((targetX - position.x) * kLaneGain, -kMaxSideways, kMaxSideways);
  // At 20 m/s and 2 m left of the target, sideways is 1 m/s and the angle about 0.05 rad, so a car
  // heading straight gets a demand of about 0.2 and steers right. Subtracting the turn rate eases
  // the keys off before the car swings past.
  const float demand = (std::atan2(sideways, along) - heading) * kHeadingGain - yawRate * kYawRateDamping;
  Hold(KeyCode::D, demand > kSteerDeadBand);
  Hold(KeyCode::A, demand < -kSteerDeadBand);
  // The brake key reverses a car at a standstill: it is let go once the car stands.
  const bool slower = (brake && speed > kStandKmh) || (!brake && speed > wantedKmh + 3.0f * kSpeedBand);
  // A wanted 84 km/h brakes above 90 and accelerates below 82. In between neither key is held,
  // which keeps the car from switching between them every frame.
  Hold(KeyCode::S, slower);
  Hold(KeyCode::W, !slower && speed < wantedKmh - kSpeedBand);
}

void PatrolRun::AfterFrame() {
  if (ended()) return;
  switch (phase_) {
    case Phase::WaitingForMenu:
      menuFrames_ = MenuShowsItsCar() ? menuFrames_ + 1 : 0;
      if (menuFrames_ >= 2) {
        // By object name, so every language of the menu plays alike.
        presser_ = std::make_unique<ButtonPresser>(
            app_, std::vector<std::string>{"PlayBtn", "PatrolBtn", map_, "CreateBtn"});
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
      // Until driving begins, no controller found earlier is kept, so one from before the scene
      // change cannot be used.
      if (phase_ == Phase::Loading) controller_ = nullptr;
      Linker* linker = Linker::Instance();
      CarRoot* car = linker != nullptr ? linker->localPlayer.Get() : nullptr;
      PoliceChaseModeController* patrol = Controller();
      if (car == nullptr || patrol == nullptr) return;
      phase_ = Phase::Driving;
      const PoliceChaseModeUI* ui = patrol->UI();
      const GameoverPoliceChaseUI* over = ui != nullptr ? ui->GameOver() : nullptr;
      if (over != nullptr && over->isActive) {
        Release();
        // An active panel is not enough: the result counts as shown only once its buttons can be
        // used. Releasing again on each of these frames does no harm, since Hold passes on only
        // changes.
        if (over->ButtonsLive()) resultShown_ = true;
        return;
      }
      Drive(*car, *patrol);
      return;
    }
  }
}

int PatrolRun::Finish(bool interrupted) {
  engine::Application::Scope scope(app_);
  Release();
  // An interrupted run prints its summary even when an error is set; otherwise the error replaces
  // the summary.
  if (error_ && !interrupted) {
    std::cerr << *error_ << std::endl;
    return 1;
  }
  PoliceChaseModeController* patrol = Controller();
  const PoliceChaseModeUI* ui = patrol != nullptr ? patrol->UI() : nullptr;
  const GameoverPoliceChaseUI* over = ui != nullptr ? ui->GameOver() : nullptr;
  const bool shown = over != nullptr && over->isActive;
  std::cout << (line_.empty() ? "Patrol: no run" : line_) << "\n";
  std::cout << "Result: " << (!shown ? "none" : over->isWin ? "win" : "lose") << "\n";
  if (patrol != nullptr) {
    std::cout << "Caught: " << patrol->CurrentScore().catchedRacers << " in "
              << CatchUI::FormatTime(patrol->CurrentScore().totalTime) << "\n";
  } else {
    std::cout << "Caught: none\n";
  }
  // Without a driven frame there is no starting amount, so 0 is printed. From 500 to 650 prints
  // 150.
  std::cout << "Money: " << (line_.empty() ? 0 : Money() - startMoney_) << "\n";
  const std::string saved = engine::PlayerPrefs::HasKey(PoliceChaseModeController::_modeTypeKey)
                                ? engine::PlayerPrefs::GetString(PoliceChaseModeController::_modeTypeKey)
                                : std::string();
  std::cout << "Saved: " << (saved.empty() ? "none" : saved) << "\n";
  std::cout << "Ended: "
            << (resultShown_  ? "result shown"
                : interrupted ? "interrupted"
                              : "time up")
            << std::endl;
  // A shown result gives 0 whether won or lost, and also when the run was interrupted after it.
  return resultShown_ ? 0 : 1;
}

}  // namespace tarn::app
