#include "game/network/NetworkSetup.h"

#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/json/JsonUtility.h"
#include "game/base/TraceData.h"
#include "game/core/boot/BootScene.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/services/ServiceContext.h"
#include "game/network/RoomProtocol.h"
#include "game/player/cars/CarData.h"
#include "game/player/cars/CarDataChecker.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

namespace mp = platform::mp;

struct NetworkSetupState {
  engine::AsyncOperationPtr currentLoad;
  engine::Subscription loadDone;
  std::map<std::string, const engine::Template*, std::less<>> templateCache;
};

void AddCatalogue(const std::shared_ptr<CarData>& data, std::set<std::string>& paths) {
  if (!data) return;
  for (const auto& entry : data->AllCars())
    if (entry && !entry->Info().path.empty()) paths.insert(entry->Info().path);
}

// The client's default pool: templates by resource path, loaded on first use and kept.
engine::GameObject* InstantiateTemplate(const mp::InstantiateData& data) {
  auto& cache = engine::Statics<NetworkSetupState>().templateCache;
  const engine::Template* source = nullptr;
  if (auto it = cache.find(data.resourcePath); it != cache.end()) {
    source = it->second;
  } else if ((source = engine::Resources::LoadTemplate(data.resourcePath)) != nullptr) {
    cache.emplace(data.resourcePath, source);
  }
  if (source == nullptr) {
    engine::Debug::LogError("[NetworkSetup] No template at " + data.resourcePath);
    return nullptr;
  }
  // One batch: the views are on the object before any of its components wakes.
  engine::World& world = engine::Application::Require().world();
  world.BeginConstruction();
  engine::GameObject* go = nullptr;
  try {
    go = engine::Instantiate(*source, data.position, data.rotation);
    if (go != nullptr) {
      mp::Client& client = mp::Network::client();
      // Views the template carries take the ids first, in hierarchy order; only the
      // ids left over get a new view on the root. An authored view left unbound
      // would be the first one found and name no view at all.
      const std::vector<mp::NetworkView*> authored = go->GetComponentsInChildren<mp::NetworkView>(true);
      for (std::size_t i = 0; i < data.viewIds.size(); ++i) {
        mp::NetworkView* view = i < authored.size() ? authored[i] : go->AddComponent<mp::NetworkView>();
        view->Bind(client, data.viewIds[i], data.ownerActor, data.isMine);
      }
    }
  } catch (...) {
    world.EndConstruction();
    throw;
  }
  world.EndConstruction();
  return go;
}

using HookFunction = engine::GameObject* (*)(const mp::InstantiateData&);

// The client holds dispatch from the moment it asks for a load; the engine's
// completion of that load lets it run again, so no message meets a half-built scene.
void LoadNetworkScene(mp::Client& client, int sceneIndex) {
  NetworkSetupState& state = engine::Statics<NetworkSetupState>();
  state.loadDone.Reset();
  state.currentLoad = engine::SceneManager::LoadSceneAsync(sceneIndex);
  if (!state.currentLoad) {
    client.SceneLoaded();
    return;
  }
  state.loadDone =
      state.currentLoad->completed.Subscribe([&client](engine::AsyncOperation&) { client.SceneLoaded(); });
}

}  // namespace

void NetworkSetup::Install(engine::Application& app) {
  app.AddStartupHook(engine::StartupStage::BeforeSceneLoad, [] { Apply(); });
}

void NetworkSetup::Apply() { Apply(mp::Network::client()); }

void NetworkSetup::Apply(mp::Client& client) {
  client.SetMasterOnlyEventCodes(RoomProtocol::MasterOnlyEventCodeSet());
  client.SetAllowedTemplates(AllowedTemplates());
  client.SetAllowedScenes(AllowedScenes());
  client.SetInstantiateHook(InstantiateTemplate);
  client.SetSceneLoader([&client](int sceneIndex) { LoadNetworkScene(client, sceneIndex); });
}

std::set<std::string> NetworkSetup::AllowedTemplates() {
  std::set<std::string> paths;
  if (const CarDataChecker* checker = CarDataChecker::instance()) AddCatalogue(checker->AllCars, paths);
  AddCatalogue(CarData::Load(), paths);
  return paths;
}

std::set<int> NetworkSetup::AllowedScenes() {
  std::set<int> scenes;
  if (const auto traces = engine::Resources::Load<TraceData>(TraceData::AssetPath)) {
    for (const TraceSettings& trace : traces->Traces)
      if (trace.SceneIndex >= 0) scenes.insert(trace.SceneIndex);
  }
  if (const auto menu = engine::Resources::Load<LoadingMenuData>(BootScene::LoadingMenuDataPath)) {
    scenes.insert(menu->GetMainMenuIndex());
    for (const MenuVariant& variant : menu->GetVariants()) scenes.insert(variant.SceneIndex);
  }
  if (const MainSceneService* service = ServiceContext::MainSceneService()) {
    scenes.insert(service->MainMenuSceneIndex());
    scenes.insert(service->FirstMainMenuSceneIndex());
  }
  return scenes;
}

void NetworkSetup::AddAllowedTemplate(const std::string& path) {
  mp::Network::client().AddAllowedTemplate(path);
}

std::map<std::string, const engine::Template*, std::less<>>* NetworkSetup::DefaultPoolCache() {
  const HookFunction* hook = mp::Network::client().instantiateHook().target<HookFunction>();
  if (hook == nullptr || *hook != &InstantiateTemplate) return nullptr;
  return &engine::Statics<NetworkSetupState>().templateCache;
}

engine::AsyncOperationPtr NetworkSetup::CurrentNetworkLoad() {
  return engine::Statics<NetworkSetupState>().currentLoad;
}

}  // namespace tarn
