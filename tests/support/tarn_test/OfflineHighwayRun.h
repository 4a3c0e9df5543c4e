#pragma once

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/base/GameplaySettings.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/NetworkSetup.h"
#include "game/scene/HighwaySceneBuilder.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "platform/multiplayer/Network.h"

namespace tarn::test {

// The game as the menu leaves it before a straight map loads for offline free roam:
// the tuning holder the boot scene keeps, the spawn placements, the car templates and
// the maps registered, the offline room joined (one frame of `dt`), and damage on at
// factor 2.
inline void PrepareOfflineHighwayRun(engine::Application& app, float dt) {
  TuningSceneObjects::AddCarTuningsHelper();
  const auto placements = engine::Resources::Load<GameplaySettingsData>(CommonGameplaySettings::ResourcePath);
  CommonGameplaySettings::Init(*placements);
  CarTemplateBuilder::RegisterTemplates();
  HighwaySceneBuilder::Register();
  NetworkSetup::Apply();
  platform::mp::Network::SetOfflineMode(true);
  platform::mp::Network::JoinRandomRoom();
  app.Tick(dt);
  AdditionalParamsService::SetMode(ModeType::Offline);
  AdditionalParamsService::SetItsOnline(false);
  AdditionalParamsService::SetNoDamage(true);  // the flag's name is inverted: damage on
  AdditionalParamsService::SetDamageFactor(2.0f);
}

}  // namespace tarn::test
