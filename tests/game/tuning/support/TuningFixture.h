#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test {

// An application with the boot scene's tuning pair: the car catalogue and the tuning
// holder with its authored values. No cloud sync service runs, so every cloud mark
// waits in the queues.
class TuningFixture : public AppFixture {
 protected:
  using Edit = std::function<void(CarTuningsHelper&)>;

  CarDataChecker* AddChecker() {
    return engine::GameObject::Create("CarDataChecker")->AddComponent<CarDataChecker>();
  }
  // A holder given the authored values, then `edit`, before it wakes.
  CarTuningsHelper* AddHelper(const Edit& edit = {}) {
    engine::GameObject* holder = engine::GameObject::Create("CarTuningsHelper");
    holder->SetActive(false);
    auto* helper = holder->AddComponent<CarTuningsHelper>();
    TuningSceneObjects::ApplySceneValues(*helper);
    if (edit) edit(*helper);
    holder->SetActive(true);
    return helper;
  }
  // Catalogue, holder, and the holder's first frame, which loads the store.
  CarTuningsHelper* StartTuning(const Edit& edit = {}) {
    AddChecker();
    CarTuningsHelper* helper = AddHelper(edit);
    Tick();
    return helper;
  }
  // A restart of the game on the same data folder, up to the loaded store.
  CarTuningsHelper* RestartTuning(const Edit& edit = {}) {
    Restart();
    return StartTuning(edit);
  }

  static std::string HelperLine(const std::string& message) { return "[CarTuningsHelper]: " + message; }
  static const ProgressCloudSyncService::PendingKeyMap& Registered() {
    return ProgressCloudSyncService::PendingKeys();
  }
  static const ProgressCloudSyncService::PendingKeyMap& Changed() {
    return ProgressCloudSyncService::PendingChangedKeys();
  }
};

}  // namespace tarn::test
