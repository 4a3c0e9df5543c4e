#include "game/ui/input/InputInstall.h"

#include "engine/core/Application.h"
#include "engine/input/InterfaceInput.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/input/PlayGamesPcInputMapping.h"
#include "game/ui/input/RaceHotkeys.h"

namespace tarn {

void InstallInputHooks(engine::Application& app) {
  engine::FeedInterfaceFromInput(app);
  app.AddStartupHook(engine::StartupStage::SubsystemRegistration, &GameplayInputGate::ResetState);
  app.AddStartupHook(engine::StartupStage::BeforeSceneLoad, &InputDeviceTracker::Bootstrap);
  app.AddStartupHook(engine::StartupStage::AfterSceneLoad, &AndroidBackCallbackGuard::Init);
  app.AddStartupHook(engine::StartupStage::AfterSceneLoad, &RaceHotkeys::Bootstrap);
  app.AddStartupHook(engine::StartupStage::AfterSceneLoad, &PlayGamesPcInputMapping::Bootstrap);
}

}  // namespace tarn
