/*
 * Sets the menu's sleep and frame-rate behaviour in Prepare, then loads the gameplay settings
 * record in Initialize and passes it to CommonGameplaySettings.
 */
#include "game/core/boot/PreloadingService.h"

#include <stdexcept>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/device/Device.h"
#include "engine/json/JsonUtility.h"
#include "game/base/GameplaySettings.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/ui/settings/SettingsController.h"

namespace tarn {

void PreloadingService::Prepare() {
  engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
  engine::Application::Require().targetFrameRate = SettingsController::GetSavedMenuTargetFps();
}

void PreloadingService::Initialize() {
  auto settings = engine::Resources::Load<GameplaySettingsData>(gameplaySettings);
  // The record is required: without it the exception leaves before the settings are set or either
  // analytics call is made.
  if (settings == nullptr)
    throw std::runtime_error("the record \"" + std::string(gameplaySettings) + "\" is missing");
  CommonGameplaySettings::Init(*settings);
  FirebaseAnalytic::FirstOpen();
  FirebaseAnalytic::NewUser();
}

void PreloadingService::Dispose() {}

}  // namespace tarn
