/*
 * Registers the analytics start-up steps with the application. Nothing runs during the call
 * itself; each block runs when its stage comes.
 */
#include "game/remote/AnalyticsInstall.h"

#include "engine/core/Application.h"
#include "game/remote/AnalyticsFirebase.h"
#include "game/remote/AnalyticsManager.h"
#include "game/remote/DeviceInfoAnalytics.h"
#include "game/remote/FirebaseAnalytic.h"
#include "game/remote/FirebaseGate.h"
#include "game/remote/OrganicAdGrace.h"

namespace tarn {

void InstallAnalyticsHooks(engine::Application& app) {
  using engine::StartupStage;
  // Clears state held outside any object before the later stages start to use it.
  app.AddStartupHook(StartupStage::SubsystemRegistration, [] {
    AnalyticsManager::ResetState();
    AnalyticsFirebase::ResetState();
  });
  // The gate's check is started ahead of the analytics calls in this block.
  app.AddStartupHook(StartupStage::BeforeSceneLoad, [] {
    FirebaseGate::StartCheck();
    FirebaseAnalytic::Start();
    DeviceInfoAnalytics::Initialize();
    OrganicAdGrace::Init();
  });
  // The watchdog and the subscription wait until the scene is loaded.
  app.AddStartupHook(StartupStage::AfterSceneLoad, [] {
    FirebaseGate::StartWatchdog();
    AnalyticsFirebase::Subscribe();
  });
}

}  // namespace tarn
