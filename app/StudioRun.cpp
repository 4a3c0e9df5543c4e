/*
 * Drives the photo studio as a state machine that moves at most one phase per frame. AfterFrame()
 * clears the menu, loads the studio scene, steps to the wanted car if one was named, then
 * alternates between the photo and the step to the next car. Each button press spans several
 * calls: Press() starts it, Pressed() advances it, and presser_ is set just while one is in
 * flight. An error set anywhere makes ended() true, which stops the phases, and Finish() turns the
 * outcome into output and an exit status. Without TARN_DEVTOOLS, AfterFrame() does nothing but set
 * such an error.
 */
#include "StudioRun.h"

#include <iostream>
#include <utility>

#include "MenuReady.h"
#include "PressRun.h"
#include "TarnDevtoolsBuild.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "game/player/cars/CarData.h"
#if TARN_DEVTOOLS
#include "game/devtools/studio/CarPhoto.h"
#include "game/devtools/studio/DevStudioScene.h"
#include "game/devtools/studio/SpawnCar.h"
#endif

namespace tarn::app {

StudioRun::StudioRun(engine::Application& app, std::string car) : app_(app), car_(std::move(car)) {}

#if TARN_DEVTOOLS

namespace {

SpawnCar* Studio() {
  // The scene is checked by name first, so this stays null until the studio is the active scene.
  if (engine::SceneManager::GetActiveScene().name() != DevStudioScene::Name) return nullptr;
  return engine::FindObjectOfType<SpawnCar>();
}

}  // namespace

void StudioRun::Press(const std::string& name) {
  presser_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{name});
}

// False means either still waiting or failed; a failure also sets error_, so the next AfterFrame()
// returns at once.
bool StudioRun::Pressed() {
  if (!presser_) return false;
  presser_->AfterFrame();
  if (presser_->failed()) {
    error_ = presser_->error();
    presser_.reset();
    return false;
  }
  if (!presser_->done()) return false;
  // Dropped before returning, because the phases read a null presser_ as leave to start the next
  // press.
  presser_.reset();
  return true;
}

void StudioRun::AfterFrame() {
  if (ended()) return;
  switch (phase_) {
    case Phase::WaitingForMenu:
      // As a player's first look: once the garage shows its car, the panels over the
      // menu (the connection-failed panel, pop-ups) are closed first.
      menuFrames_ = MenuShowsItsCar() ? menuFrames_ + 1 : 0;
      // Two frames in a row must show the car; a frame without it sets the count back to 0.
      if (menuFrames_ < 2) return;
      // No names of its own: ClearTheMenu() gives it the closes it needs, and the studio loads
      // once they are done.
      presser_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{});
      ClearTheMenu(*presser_);
      phase_ = Phase::ClearingMenu;
      return;
    case Phase::ClearingMenu:
      if (!Pressed()) return;
      engine::Debug::Log("[Runner] loading the studio");
      engine::SceneManager::LoadScene(DevStudioScene::BuildIndex);
      phase_ = Phase::Loading;
      return;
    case Phase::Loading: {
      const SpawnCar* studio = Studio();
      if (studio == nullptr) return;
      if (!car_.empty()) {
        keys_ = {car_};
      } else if (studio->carData) {
        for (const auto& entry : studio->carData->AllCars())
          if (entry) keys_.push_back(entry->Info().CarRootKey());
      }
      // An empty catalogue ends the run as done with 0 cars. With every car wanted, photographing
      // starts at the car the studio already shows.
      phase_ = keys_.empty() ? Phase::Done : car_.empty() ? Phase::Photo : Phase::ToCar;
      return;
    }
    case Phase::ToCar: {
      // On the first visit no press is in flight, so the car on show is compared before ">" is
      // pressed at all.
      if (presser_ && !Pressed()) return;
      const SpawnCar* studio = Studio();
      if (studio == nullptr) return;
      if (studio->CarName == car_) {
        phase_ = Phase::Photo;
        return;
      }
      const std::size_t count = studio->carData ? studio->carData->AllCars().size() : 0;
      // Allows one press more than there are cars: with 3 cars, ">" is pressed 4 times and the
      // fifth check gives up. This ends the search for a key the studio never shows.
      if (static_cast<std::size_t>(steps_++) > count) {
        error_ = "tarn: the studio does not show '" + car_ + "'";
        return;
      }
      Press(">");
      return;
    }
    case Phase::Photo:
      if (!presser_) {
        const CarPhoto* photo = engine::FindObjectOfType<CarPhoto>();
        // Noted before the press, so that PhotoTaken() can tell a new photo from an earlier one.
        photosBefore_ = photo != nullptr ? photo->photosTaken() : 0;
        Press("Photo");
        return;
      }
      if (Pressed()) PhotoTaken();
      return;
    case Phase::Next:
      if (!presser_) {
        Press(">");
        return;
      }
      if (!Pressed()) return;
      // ">" is pressed after the last car as well; with 2 cars, next_ becomes 2 after the second
      // photo and the run is done.
      phase_ = ++next_ < keys_.size() ? Phase::Photo : Phase::Done;
      return;
    case Phase::Done:
      return;
  }
}

void StudioRun::PhotoTaken() {
  const CarPhoto* camera = engine::FindObjectOfType<CarPhoto>();
  // An answered press does not prove a photo: the count must have moved and a last photo must
  // exist.
  if (camera == nullptr || camera->photosTaken() == photosBefore_ || !camera->lastPhoto()) {
    error_ = "tarn: the studio took no photo of " + keys_[next_];
    return;
  }
  const CarPhoto::Photo& photo = *camera->lastPhoto();
  if (!photo.error.empty()) {
    // A failed photo may carry no path, so the message builds one from the folder and the key.
    const std::string relative =
        photo.path.empty() ? std::string(CarPhoto::PhotoFolder) + "/" + photo.key + ".png" : photo.path;
    error_ =
        "tarn: cannot write photo " + (app_.persistentDataPath() / relative).string() + ": " + photo.error;
    return;
  }
  ++photos_;
  std::cout << "Photo: " << photo.key << " " << photo.width << "x" << photo.height << " " << photo.path
            << std::endl;
  phase_ = Phase::Next;
}

#else
// A build without the developer tools refuses --dev before a run starts.
void StudioRun::AfterFrame() { error_ = "tarn: --mode studio needs a developer build (-DTARN_DEVTOOLS=ON)"; }
#endif

int StudioRun::Finish(bool interrupted) {
  engine::Application::Scope scope(app_);
  // An interrupt outranks an error: the summary is printed and the status is 0.
  if (error_ && !interrupted) {
    std::cerr << *error_ << std::endl;
    return 1;
  }
  std::cout << "Studio: " << keys_.size() << " cars, " << photos_ << " photos" << std::endl;
  std::cout << "Ended: "
            << (phase_ == Phase::Done ? "done"
                : interrupted         ? "interrupted"
                                      : "time up")
            << std::endl;
  // Running out of time before the last car is a failure, unlike an interrupt.
  return phase_ == Phase::Done || interrupted ? 0 : 1;
}

}  // namespace tarn::app
