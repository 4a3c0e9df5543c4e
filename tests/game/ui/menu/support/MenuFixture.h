#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenView.h"
#include "game/core/boot/MenuScene.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/tuning/garage/GarageStand.h"
#include "game/ui/menu/MenuController.h"
#include "game/vehicle/CarRoot.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test {

// The main menu as the game loads it (the real scene content: hub, strip, counter,
// panels), with the boot's services it reads: remote configuration from its defaults,
// the player parameters, the selection and the money. The garage shows light
// stand-ins of the menu models, so a car is on the stand a few frames after a switch.
class MenuFixture : public AppFixture {
 protected:
  void TearDown() override {
    if (remote) remote->Dispose();
    AppFixture::TearDown();
  }

  // A first start but for the money stored: the first-run owned list (Rio), nothing
  // selected.
  void StartServices(int money = AdditionalParamsService::FirstRunMoney) {
    engine::PlayerPrefs::SetInt("Money", money);
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    platform::FakeAnalyticsClient::Install(std::make_shared<platform::FakeAnalyticsClient>());
    engine::GameObject* boot = engine::GameObject::Create("ServiceResources");
    engine::DontDestroyOnLoad(boot);
    boot->AddComponent<ServiceResources>()->ConfigData = RemoteConfigData::Load();
    remote = std::make_unique<RemoteConfigService>();
    ServiceLocator::Register<RemoteConfigService>(remote.get());
    ServiceLocator::Register<AdditionalParamsService>(&params);
    ServiceLocator::Register<CarSelectedHandlerService>(&selection);
    ServiceLocator::Register<CurrencyService>(&currency);
    engine::GameObject* checkerObject = engine::GameObject::Create("CarDataChecker");
    engine::DontDestroyOnLoad(checkerObject);
    checkerObject->AddComponent<CarDataChecker>()->RemoveBlockedCars();
  }

  // Loads the menu (again, when it is up) and waits until the garage shows its car.
  void LoadMenu() {
    if (!engine::Statics<Installed>().menu) {
      engine::Statics<Installed>().menu = true;
      RegisterMenuModels();
      MenuScene::Register();
      MenuScene::AddBuilder([] {
        engine::GameObject::Create("CarsOpenController")->AddComponent<CarsOpenController>();
        engine::GameObject::Create("PlayerData")->AddComponent<PlayerData>();
      });
      GarageStand::InstallMenuObject();
    }
    engine::SceneManager::LoadScene(MenuScene::BuildIndex);
    Tick();
    hub = engine::FindObjectOfType<MenuController>(true);
    garage = engine::FindObjectOfType<GarageMenuController>(true);
    WaitForCar();
  }

  void StartMenu(int money = AdditionalParamsService::FirstRunMoney) {
    StartServices(money);
    LoadMenu();
  }

  // A new application on an emptied store, for the next case of a table.
  void Fresh() {
    if (remote) remote->Dispose();
    remote.reset();
    Recreate(DefaultOptions());
    engine::PlayerPrefs::DeleteAll();
    hub = nullptr;
    garage = nullptr;
  }

  // Frames until the garage has a car on the stand (at most one second).
  void WaitForCar() {
    for (int i = 0; i < 60 && (garage == nullptr || garage->CurrentCar() == nullptr); ++i) Tick();
    Tick();
  }

  std::string ShownCar() const {
    const CarInfo* info = garage != nullptr ? garage->CurrentCarInfo() : nullptr;
    return info != nullptr ? info->CarRootKey() : std::string();
  }

  // Brings the garage to `key` past the hub's switching rules.
  void ShowCar(const std::string& key) {
    garage->ShowCarByKey(key);
    WaitForCar();
  }

  static std::string Screen() { return engine::ui::ScreenView::Render(); }
  // `line` is on screen: a whole line, or a control's line up to its object's name.
  static bool OnScreen(const std::string& line) {
    const std::string screen = Screen();
    return screen.find(line + "\n") != std::string::npos || screen.find(line + " <") != std::string::npos;
  }
  // The first control on screen whose line starts with "[Button] <caption>".
  static engine::ui::Button* ButtonOnScreen(const std::string& caption) {
    for (const auto& element : engine::ui::ScreenView::Capture()) {
      if (element.kind != "Button" || element.text != caption || !element.object) continue;
      return element.object->GetComponent<engine::ui::Button>();
    }
    return nullptr;
  }
  static bool Active(const engine::GameObject* object) {
    return object != nullptr && object->activeInHierarchy();
  }
  template <class T>
  static bool Active(const engine::Ref<T>& component) {
    const T* c = component.Get();
    return c != nullptr && c->gameObject()->activeInHierarchy();
  }
  static bool Active(const engine::Ref<engine::GameObject>& object) { return Active(object.Get()); }

  std::unique_ptr<RemoteConfigService> remote;
  AdditionalParamsService params;
  CarSelectedHandlerService selection;
  CurrencyService currency;
  MenuController* hub = nullptr;
  GarageMenuController* garage = nullptr;

 private:
  struct Installed {
    bool menu = false;
  };

  // Light stand-ins for every catalogue car's menu model: "<key>Menu" with a root.
  static void RegisterMenuModels() {
    for (const auto& entry : CarData::Load()->AllCars()) {
      const std::string key = entry->Info().CarRootKey();
      engine::Resources::RegisterTemplate(entry->Info().pathForMenu, [key] {
        engine::GameObject* go = engine::GameObject::Create(key + "Menu");
        go->AddComponent<CarRoot>();
        return go;
      });
    }
  }
};

}  // namespace tarn::test
