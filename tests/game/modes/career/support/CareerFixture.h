/*
 * Builds a fresh application scene for each career test and owns the services that run on it. The
 * constructor lays out the scene through SetUpScene, a test then writes its stored values, and
 * Boot creates, registers and prepares the services before raising the completion event. Services
 * are reached through one owning pointer, with `career` and `energy` as plain views into it that
 * Shutdown clears. Fresh repeats the scene part on an emptied store, so values have to be written
 * after Fresh and Boot called again.
 */
#pragma once

// A booted career: the boot scene's resources and catalogue, the services the career
// manager talks to, remote sections set per test, and the career started by the
// completion of remote configuration.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/device/Clock.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/career/CareerAdditionalRewardsVisualData.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/career/CareerData.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "platform/remoteconfig/RemoteConfigClient.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test {

// Stands in for the energy pop-up, so a refused start can be seen.
class FakeEnergyPopUp : public engine::Component, public IEnergyPopUp {
 public:
  void SetConfig(const EnergyServiceConfig::EnergyData&) override {}
  void Show(ModeType, ShownedType) override {
    showing = true;
    // Counts every call, even when the pop-up is already up: Show, Show, Hide leaves `showing`
    // false and `shows` at 2. A test can therefore tell a refusal that was hidden again from one
    // that never happened.
    ++shows;
  }
  void Hide() override { showing = false; }
  bool IsShowing() const override { return showing; }
  bool showing = false;
  int shows = 0;
};

class CareerFixture : public AppFixture {
 protected:
  static constexpr const char* kSaved = "CareerSaveData";

  CareerFixture() { SetUpScene(); }

  // The boot scene's resources, catalogue and tuning holder of the current application.
  void SetUpScene() {
    // A fixed UTC time keeps results that depend on the clock the same on every run.
    engine::Clock::SetNowUtc(engine::DateTime(2025, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc));
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    platform::FakeAnalyticsClient::Install(std::make_shared<platform::FakeAnalyticsClient>());
    // Registered under the path the energy service itself names, so loading its pop-up yields the
    // fake.
    engine::Resources::RegisterTemplate(std::string(EnergyService::_energyPopupPath), [] {
      engine::GameObject* go = engine::GameObject::Create("[EnergyPopUp]");
      go->AddComponent<FakeEnergyPopUp>();
      return go;
    });
    resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
    resources->ConfigData = RemoteConfigData::Load();
    resources->CareerLevelsDatas = engine::Resources::Load<CareerData>(CareerData::AssetPath);
    resources->CareerBotSettingsData =
        engine::Resources::Load<tarn::CareerBotSettingsData>(tarn::CareerBotSettingsData::AssetPath);
    resources->CareerAdditionalRewardsData =
        engine::Resources::Load<CareerAdditionalRewardsData>(CareerAdditionalRewardsData::AssetPath);
    resources->CareerAdditionalRewardsVisualData = engine::Resources::Load<CareerAdditionalRewardsVisualData>(
        CareerAdditionalRewardsVisualData::AssetPath);
    engine::GameObject::Create("CarDataChecker")->AddComponent<CarDataChecker>();
    TuningSceneObjects::AddCarTuningsHelper();
    owned = engine::GameObject::Create("CarsOpenController")->AddComponent<CarsOpenController>();
    // One frame lets the components created above start before a test uses them.
    Tick();
  }

  // A new run of the game on an emptied store: a case of a table starts from nothing.
  void Fresh() {
    // The services go first, while the application they were created in still exists. The store is
    // emptied before SetUpScene, so the new scene is built with no values of the previous case,
    // and `resources` and `owned` then point into the new scene.
    Shutdown();
    Restart();
    engine::PlayerPrefs::DeleteAll();
    engine::PlayerPrefs::Save();
    SetUpScene();
  }

  // Can be called at any time and more than once: without services it returns at once. Boot, Fresh
  // and TearDown all rely on that. The two views are cleared because they point into the object
  // that `reset` destroys.
  void Shutdown() {
    if (!services) return;
    services->career.Dispose();
    services->energy.Dispose();
    services->remote->Dispose();
    services.reset();
    career = nullptr;
    energy = nullptr;
  }

  void TearDown() override {
    Shutdown();
    AppFixture::TearDown();
  }

  // The text remote configuration gives the section (as a cached server value).
  static void Section(const std::string& name, const std::string& json) {
    engine::PlayerPrefs::SetString(name, json);
  }
  // Remote configuration without the section at all.
  void DropSection(const std::string& name) {
    // Works on the configuration loaded by SetUpScene, so another Fresh brings the section back.
    // Empty entries are kept, since the test for `item` comes before its name is read.
    auto& items = resources->ConfigData->RemoteItems;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const auto& item) { return item && item->ParamName() == name; }),
                items.end());
  }
  // Stored(2, 1) writes the same text that SavedText(2, 1) returns, with currentLevel 2 and
  // currentStage 1. The two must keep the same key order and spacing, because they are plain
  // strings.
  static void Stored(int level, int stage) {
    engine::PlayerPrefs::SetString(kSaved, "{\"currentLevel\":" + std::to_string(level) +
                                               ",\"currentStage\":" + std::to_string(stage) +
                                               ",\"IsCompleteState\":false}");
  }
  static std::string SavedText(int level, int stage) {
    return "{\"currentLevel\":" + std::to_string(level) + ",\"currentStage\":" + std::to_string(stage) +
           ",\"IsCompleteState\":false}";
  }

  // Start-up order, then the completion of remote configuration.
  void Boot(int money = 5000) {
    // The money is in the store, and the parameters are reloaded from it, before the new services
    // are constructed.
    engine::PlayerPrefs::SetInt("Money", money);
    AdditionalParamsService::ReloadFromPrefs();
    Shutdown();
    services = std::make_unique<Services>();
    career = &services->career;
    energy = &services->energy;
    ServiceLocator::Register<CurrencyService>(&services->currency);
    ServiceLocator::Register<RemoteConfigService>(&services->remote.value());
    ServiceLocator::Register<EnergyService>(energy);
    ServiceLocator::Register<CareerManagerService>(career);
    services->remote->Prepare();
    energy->Prepare();
    career->Prepare();
    // Raised last, when all three Prepare calls are done and each service can be found through the
    // locator.
    RemoteConfigService::OnComplete().Invoke();
  }

  // Needs Boot first: before it, and after Shutdown, `career` is null.
  CareerProgressModel& Model() { return *career->ProgressModel; }
  std::vector<BaseTuningInfo*> Elements(const std::string& itemID) {
    const auto& map = CarTuningsHelper::GetGameItemToTuningInfoMap();
    const auto found = map.find(itemID);
    // An unknown item gives an empty list, which LockOf turns into an empty list of types.
    return found != map.end() ? found->second : std::vector<BaseTuningInfo*>{};
  }
  // The unlock types of the item's priced elements (one per car that has the item).
  std::vector<UnlockType> LockOf(const std::string& itemID) {
    std::vector<UnlockType> types;
    for (const BaseTuningInfo* element : Elements(itemID))
      if (element->Price() > 0) types.push_back(element->UnlockType());
    return types;
  }
  // The expected value to compare with LockOf: All(3, t) is {t, t, t}, one entry for each priced
  // element.
  static std::vector<UnlockType> All(std::size_t count, UnlockType type) {
    return std::vector<UnlockType>(count, type);
  }

  ServiceResources* resources = nullptr;
  CarsOpenController* owned = nullptr;
  // Members are destroyed in reverse order, so the career goes first and the currency last, which
  // matches the order of the Dispose calls in Shutdown.
  struct Services {
    CurrencyService currency;
    std::optional<RemoteConfigService> remote{std::in_place};
    EnergyService energy;
    CareerManagerService career;
  };
  std::unique_ptr<Services> services;
  CareerManagerService* career = nullptr;
  EnergyService* energy = nullptr;
};

}  // namespace tarn::test
