/*
 * Links the interface to the input layer and queues the start-up functions of the input classes.
 * The functions do not run here; each is registered for a stage.
 */
#include "game/ui/input/InputInstall.h"

#include "engine/core/Application.h"
#include "engine/input/InterfaceInput.h"
#include "game/ui/input/ControllerNavigation.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/input/PlayGamesPcInputMapping.h"
#include "game/ui/input/RaceHotkeys.h"

namespace tarn {

void InstallInputHooks(engine::Application& app) {
  engine::FeedInterfaceFromInput(app);
  app.AddStartupHook(engine::StartupStage::SubsystemRegistration, &GameplayInputGate::ResetState);
  // Must come before PlayGamesPcInputMapping::Bootstrap, which reads IsPc: that flag is false
  // until the tracker has detected the platform.
  app.AddStartupHook(engine::StartupStage::BeforeSceneLoad, &InputDeviceTracker::Bootstrap);
  app.AddStartupHook(engine::StartupStage::AfterSceneLoad, &AndroidBackCallbackGuard::Init);
  app.AddStartupHook(engine::StartupStage::AfterSceneLoad, &RaceHotkeys::Bootstrap);
  // After the guard and the hotkeys: the controller navigation, then the PC input map.
  app.AddStartupHook(engine::StartupStage::AfterSceneLoad, &ControllerNavigation::Bootstrap);
  app.AddStartupHook(engine::StartupStage::AfterSceneLoad, &PlayGamesPcInputMapping::Bootstrap);
}

}  // namespace tarn
