/*
 * Sets up what the game adds to an engine application before it starts: templates, scenes, menu
 * objects and start-up hooks. It is one straight run of registration calls that returns nothing
 * and tests no result. Some calls are handed the application, while others take no argument and
 * run inside the scope opened at the top. Developer-only registrations come last and depend on
 * both a build flag and a run-time switch.
 */
#include "game/GameInstall.h"

#include "engine/core/Application.h"
#include "game/core/ads/GadsmeVideoReplacer.h"
#include "game/core/boot/BootScene.h"
#include "game/core/boot/FirstStartController.h"
#include "game/core/boot/IntroScene.h"
#include "game/core/boot/MenuScene.h"
#include "game/core/boot/ShaderWarmup.h"
#include "game/core/connectivity/ConnectionFailPanel.h"
#include "game/core/prompts/FirebaseUserID.h"
#include "game/core/prompts/RateUsController.h"
#include "game/core/services/TimeService.h"
#include "game/devtools/menu/HiddenMenu.h"
#include "game/devtools/switch/DeveloperSwitch.h"
#include "game/events/room/EventRoomTemplates.h"
#include "game/events/ui/TleTemplates.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/career/CareerSceneObjects.h"
#include "game/modes/career/CareerView.h"
#include "game/modes/hunting/HuntingSceneObjects.h"
#include "game/modes/police/ChaseSceneObjects.h"
#include "game/modes/police/PatrolSceneObjects.h"
#include "game/network/NetworkSetup.h"
#include "game/player/PlayerSceneObjects.h"
#include "game/player/energy/EnergyPopUp.h"
#include "game/quests/ui/QuestInspector.h"
#include "game/remote/NextFrameCall.h"
#include "game/remote/analytics/AnalyticsInstall.h"
#include "game/scene/HighwaySceneBuilder.h"
#include "game/scene/drift/DriftSceneBuilder.h"
#include "game/scene/world/GiftTemplates.h"
#include "game/traffic/TrafficTemplateBuilder.h"
#include "game/traffic/ai/BotTemplateBuilder.h"
#include "game/traffic/lanecar/LaneStateCarTemplate.h"
#include "game/traffic/police/PoliceInterceptorBuilder.h"
#include "game/tuning/garage/GarageStand.h"
#include "game/tuning/parts/RimsAndNeonTemplates.h"
#include "game/tuning/ui/GarageTutorial.h"
#include "game/ui/EventMenuObjects.h"
#include "game/ui/PlayMusic.h"
#include "game/ui/assistant/AssistentController.h"
#include "game/ui/input/InputInstall.h"
#include "game/ui/menu/ExitGameDialog.h"
#include "game/ui/widgets/SafeAreaService.h"
#include "game/vehicle/addons/Kestro_TruckTrailer.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/customization/Kestro_UpgradedTestCar.h"
#include "game/vehicle/effects/Kestro_Particles.h"
#include "game/vehicle/effects/Kestro_Skidmarks.h"
#include "game/vehicle/hud/Kestro_Telemetry.h"
#if TARN_DEVTOOLS
#include "game/devtools/developer/DeveloperObject.h"
#include "game/devtools/studio/DevStudioScene.h"
#endif

namespace tarn {

void InstallGame(engine::Application& app) {
  // A local object that lasts until the function returns, so each registration below, the
  // developer ones included, happens while it is alive. Many of them are not given `app`, so a new
  // registration belongs after this line.
  engine::Application::Scope scope(app);
  TimeService::InstallHooks(app);
  InstallInputHooks(app);
  // Bootstrap is passed by address, not called: it runs when the application reaches the
  // BeforeSceneLoad stage, so it can't count on anything having been done for it at this point.
  app.AddStartupHook(engine::StartupStage::BeforeSceneLoad, &TuningUI::Tutorial::GarageTutorial::Bootstrap);
  InstallSafeAreaHooks(app);
  NextFrameCall::InstallHooks(app);
  InstallAnalyticsHooks(app);
  ConnectionFailPanel::RegisterTemplate();
  RateUsController::RegisterTemplate();
  // Handed over uncalled like the tutorial's Bootstrap and for the same stage, whereas the
  // template registrations around it take effect during this call.
  app.AddStartupHook(engine::StartupStage::BeforeSceneLoad, &GadsmeVideoReplacer::Subscribe);
  EnergyPopUp::RegisterTemplate();
  ExitGameDialog::RegisterTemplate();
  AssistentController::RegisterTemplate();
  Kestro_Skidmarks::InstallTemplates();
  Kestro_Particles::InstallTemplates();
  Kestro_Telemetry::InstallTemplate();
  RegisterTestTrailerTemplate();
  RegisterUpgradedTestCarTemplate();
  NetworkSetup::Install(app);
  BootScene::Register();
  IntroScene::Register();
  MenuScene::Register();
  HighwaySceneBuilder::Register();
  DriftSceneBuilder::Register();
  // This call and the next four, down to FirstStartController, come after MenuScene::Register, so
  // the menu scene is already registered when they run.
  PlayerSceneObjects::InstallMenuObjects();
  PlayMusic::InstallMenuObject();
  FirebaseUserID::InstallMenuObject();
  GarageStand::InstallMenuObject();
  FirstStartController::InstallMenuObject();
  CarTemplateBuilder::RegisterTemplates();
  RimsAndNeonTemplates::RegisterTemplates();
  TrafficTemplateBuilder::RegisterTemplates();
  LaneStateCarTemplate::RegisterTemplate();
  BotTemplateBuilder::RegisterTemplates();
  CareerSceneObjects::RegisterTemplates();
  HuntingSceneObjects::RegisterTemplates();
  TleTemplates::RegisterTemplates();
  EventRoomTemplates::RegisterTemplates();
  GiftTemplates::RegisterTemplates();
  EventMenuObjects::RegisterTemplates();
  ChaseSceneObjects::RegisterTemplates();
  PoliceInterceptorBuilder::RegisterTemplate();
  PatrolSceneObjects::RegisterTemplates();
  ShaderWarmup::InstallHooks(app);
  CareerView::RegisterTemplates();
  CareerFinishPanelView::RegisterTemplates();
  QuestInspector::Register();
  // Stands outside the TARN_DEVTOOLS block, so these hooks are installed in builds with and
  // without that flag.
  HiddenMenu::InstallHooks(app);
#if TARN_DEVTOOLS
  // Follows the build flag alone, while the studio scene below also needs DeveloperSwitch. With
  // TARN_DEVTOOLS set and the switch off, these hooks are installed but the scene is not
  // registered. The switch is read once here, so turning it on later doesn't add the scene.
  DeveloperObject::InstallHooks(app);
  // The photo studio is a developer scene: nothing loads it without the switch.
  if (DeveloperSwitch::IsOn()) DevStudioScene::Register();
#endif
}

}  // namespace tarn
