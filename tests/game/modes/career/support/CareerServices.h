#pragma once

// The services a career race reads: remote configuration with its default sections
// (a test may replace the career bots' section first), the map catalogue and the
// career at a given level and stage with the shipped bot list.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/core/services/TracesManagerService.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "game/remote/sections/CareerSections.h"
#include "platform/testing/FakeRemoteConfigClient.h"

namespace tarn::test {

struct CareerServices {
  static constexpr const char* NoBotsConfig = "no careerBotsSettings_cfg";

  // `botsSection`: the stored text of "CareerBotsSettings", NoBotsConfig for a section
  // without its record, else the shipped default.
  void Start(int level, int stage, const std::optional<std::string>& botsSection = std::nullopt) {
    const bool dropRecord = botsSection && *botsSection == NoBotsConfig;
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    // Kept across scene loads, as the boot scene's holder is.
    engine::GameObject* holder = engine::GameObject::Create("ServiceResources");
    engine::DontDestroyOnLoad(holder);
    holder->AddComponent<ServiceResources>()->ConfigData = RemoteConfigData::Load();
    if (botsSection && !dropRecord) engine::PlayerPrefs::SetString("CareerBotsSettings", *botsSection);
    remote.Prepare();
    ServiceLocator::Register<RemoteConfigService>(&remote);
    ServiceLocator::Register<TracesManagerService>(&traces);
    traces.Prepare();
    RemoteConfigService::OnComplete().Invoke();  // the map catalogue takes the remote maps
    CareerBotsSettings* section = nullptr;
    if (dropRecord && remote.TryGetConfig(section)) section->careerBotsSettings_cfg.reset();
    std::vector<CareerLevelData> ladder(10);
    for (int l = 0; l < 10; ++l) {
      ladder[l].LevelIndex = l;
      ladder[l].CareerStageDatas.resize(4);
      for (int st = 0; st < 4; ++st) {
        ladder[l].CareerStageDatas[st].StageIndex = st;
        ladder[l].CareerStageDatas[st].IsCompleted = l < level || (l == level && st < stage);
      }
    }
    career.ProgressModel = std::make_shared<CareerProgressModel>(CareerSaveData{level, stage, false}, ladder);
    career.careerBotSettingsData =
        engine::Resources::Load<tarn::CareerBotSettingsData>(tarn::CareerBotSettingsData::AssetPath);
    career.careerBotSettingsData->CurrentLevel = level;
    career.careerBotSettingsData->CurrentStage = stage;
    ServiceLocator::Register<CareerManagerService>(&career);
  }
  void Stop() {
    traces.Dispose();
    remote.Dispose();
    ServiceLocator::Clear();
  }

  RemoteConfigService remote;
  TracesManagerService traces;
  CareerManagerService career;
};

// The career bots' section with every character at `kmh` in every stage.
inline std::string BotsSection(bool remoteBots, bool hardMode, float kmh, int stages = 4) {
  std::string entries;
  for (int type = 0; type < 10; ++type) {
    std::string complexity;
    for (int s = 0; s < stages; ++s)
      complexity += std::string(s ? "," : "") + R"({"difficulty":0,"MaxAllowedSpeed":)" +
                    std::to_string(kmh) + R"(,"Acceleration":6.5,"Deceleration":9})";
    entries += std::string(type ? "," : "") + R"({"BotType":)" + std::to_string(type) +
               R"(,"ComplexitySettings":[)" + complexity +
               R"(],"HardBotSettings":{"DistanceToCatchUp":2,"MaxCatchUpSpeedMultiplier":1.5,)"
               R"("CatchUpAccelerationMultiplier":1.5,"MinCatchMultiplierSmoothing":0.05,)"
               R"("MaxCatchMultiplierSmoothing":2,"MaxDistanceToCatchUp":10}})";
  }
  return std::string(R"({"careerBotsSettings_cfg":{"IsAviliable":)") + (remoteBots ? "true" : "false") +
         R"(,"IsHardModeAviliable":)" + (hardMode ? "true" : "false") + R"(,"CareerStageBotSettings":[)" +
         entries + "]}}";
}

}  // namespace tarn::test
