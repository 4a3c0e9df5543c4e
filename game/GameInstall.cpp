#include "game/GameInstall.h"

#include "engine/core/Application.h"
#include "game/core/BootScene.h"
#include "game/core/ConnectionFailPanel.h"
#include "game/core/FirstStartController.h"
#include "game/core/IntroScene.h"
#include "game/core/MenuScene.h"
#include "game/core/ShaderWarmup.h"
#include "game/core/TimeService.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/career/CareerSceneObjects.h"
#include "game/modes/career/CareerView.h"
#include "game/network/NetworkSetup.h"
#include "game/player/EnergyPopUp.h"
#include "game/player/PlayerSceneObjects.h"
#include "game/remote/AnalyticsInstall.h"
#include "game/remote/NextFrameCall.h"
#include "game/scene/DriftSceneBuilder.h"
#include "game/scene/HighwaySceneBuilder.h"
#include "game/traffic/TrafficTemplateBuilder.h"
#include "game/traffic/ai/BotTemplateBuilder.h"
#include "game/tuning/GarageStand.h"
#include "game/tuning/RimsAndNeonTemplates.h"
#include "game/ui/InputInstall.h"
#include "game/ui/PlayMusic.h"
#include "game/ui/SafeAreaService.h"
#include "game/vehicle/CarTemplateBuilder.h"
#include "game/vehicle/Kestro_Particles.h"
#include "game/vehicle/Kestro_Skidmarks.h"

namespace tarn {

void InstallGame(engine::Application& app) {
  engine::Application::Scope scope(app);
  TimeService::InstallHooks(app);
  InstallInputHooks(app);
  InstallSafeAreaHooks(app);
  NextFrameCall::InstallHooks(app);
  InstallAnalyticsHooks(app);
  ConnectionFailPanel::RegisterTemplate();
  EnergyPopUp::RegisterTemplate();
  Kestro_Skidmarks::InstallTemplates();
  Kestro_Particles::InstallTemplates();
  NetworkSetup::Install(app);
  BootScene::Register();
  IntroScene::Register();
  MenuScene::Register();
  HighwaySceneBuilder::Register();
  DriftSceneBuilder::Register();
  PlayerSceneObjects::InstallMenuObjects();
  PlayMusic::InstallMenuObject();
  GarageStand::InstallMenuObject();
  FirstStartController::InstallMenuObject();
  CarTemplateBuilder::RegisterTemplates();
  RimsAndNeonTemplates::RegisterTemplates();
  TrafficTemplateBuilder::RegisterTemplates();
  BotTemplateBuilder::RegisterTemplates();
  CareerSceneObjects::RegisterTemplates();
  ShaderWarmup::InstallHooks(app);
  CareerView::RegisterTemplates();
  CareerFinishPanelView::RegisterTemplates();
}

}  // namespace tarn
