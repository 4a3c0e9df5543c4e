/*
 * Ties the analytics parts to three start-up stages; the function itself only registers the hooks,
 * and the work happens when the application runs them.
 */
#include "game/remote/analytics/AnalyticsInstall.h"

#include "engine/core/Application.h"
#include "game/remote/analytics/AnalyticsFirebase.h"
#include "game/remote/analytics/AnalyticsManager.h"
#include "game/remote/analytics/DeviceInfoAnalytics.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "game/remote/analytics/OrganicAdGrace.h"

namespace tarn {

void InstallAnalyticsHooks(engine::Application& app) {
  using engine::StartupStage;
  // AnalyticsManager::ResetState removes the handlers of OnLogEvent, so it has to run before
  // AnalyticsFirebase::Subscribe; in the other order the sender would lose its subscription.
  app.AddStartupHook(StartupStage::SubsystemRegistration, [] {
    AnalyticsManager::ResetState();
    AnalyticsFirebase::ResetState();
  });
  app.AddStartupHook(StartupStage::BeforeSceneLoad, [] {
    FirebaseGate::StartCheck();
    FirebaseAnalytic::Start();
    DeviceInfoAnalytics::Initialize();
    OrganicAdGrace::Init();
  });
  app.AddStartupHook(StartupStage::AfterSceneLoad, [] {
    FirebaseGate::StartWatchdog();
    AnalyticsFirebase::Subscribe();
  });
}

}  // namespace tarn
