/*
 * Starts scene loads and records the current one in a single shared slot, _sceneLoad, which
 * IsSceneLoading and CurrentLoad read. Local loads go straight to the scene manager and networked
 * ones through NetworkLoad. Preloading is split in two: PreloadScene leaves the slot alone and
 * ActivatePreloadedScene fills it. The ad gate is a hidden component that holds operations handed
 * to it while an ad shows and polls them every frame until WaitStep lets them go.
 */
#include "game/core/boot/Loading.h"

#include <algorithm>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/services/ServiceContext.h"
#include "game/network/NetworkSetup.h"
#include "game/remote/analytics/AdPresentation.h"
#include "game/vehicle/assembly/RaceCarTemplatePreloader.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

bool Loading::IsSceneLoading() {
  const auto& op = engine::Statics<State>()._sceneLoad;
  return op != nullptr && !op->isDone();
}

void Loading::SwitchScene(int index) {
  auto op = engine::SceneManager::LoadSceneAsync(index);
  engine::Statics<State>()._sceneLoad = op;
  SceneActivationAdGate::Hold(op);
}

void Loading::RestartScene() { SwitchScene(GetActiveSceneIndex()); }

engine::AsyncOperationPtr Loading::PreloadScene(int index) {
  auto op = engine::SceneManager::LoadSceneAsync(index);
  if (op) op->SetAllowSceneActivation(false);
  return op;
}

// A null operation is still stored, so it clears the current scene change and IsSceneLoading then
// returns false.
void Loading::ActivatePreloadedScene(const engine::AsyncOperationPtr& op) {
  engine::Statics<State>()._sceneLoad = op;
  if (op) op->SetAllowSceneActivation(true);
}

// The reference is to the shared slot itself, so it reads differently after the next scene change;
// copy the pointer to follow one particular load.
const engine::AsyncOperationPtr& Loading::CurrentLoad() { return engine::Statics<State>()._sceneLoad; }

namespace {

// The engine load the client's scene loader started for this request; null when the
// client refused the scene (it logs why).
engine::AsyncOperationPtr NetworkLoad(int index) {
  // Taken before the request so that an operation left from an earlier load is not mistaken for
  // this one: if the client accepts but its current load is unchanged, the result is null.
  const engine::AsyncOperationPtr before = NetworkSetup::CurrentNetworkLoad();
  if (!platform::mp::Network::LoadLevel(index)) return nullptr;
  engine::AsyncOperationPtr op = NetworkSetup::CurrentNetworkLoad();
  return op != before ? op : nullptr;
}

}  // namespace

void Loading::PhotonLoadLevelWhitLoadingScreen(int index, float time) {
  if (IsSceneLoading()) {
    engine::Debug::LogWarning("[Loading] Scene " + std::to_string(index) +
                              " load ignored: another scene is loading");
    return;
  }
  RaceCarTemplatePreloader::PreloadSelectedCar();
  engine::AsyncOperationPtr op = NetworkLoad(index);
  // A refused load returns before _sceneLoad is touched, so the previous scene change stays
  // recorded and no panel opens.
  if (op == nullptr) return;
  engine::Statics<State>()._sceneLoad = op;
  // Held before ShowPanel, so the panel receives an operation that cannot activate ahead of it.
  op->SetAllowSceneActivation(false);
  if (LoadScreen* screen = LoadScreen::Instance()) screen->ShowPanel(op, time);
}

void Loading::PhotonRestartLevel() { PhotonLoadLevelWhitLoadingScreen(GetActiveSceneIndex(), 2.0F); }

void Loading::PhotonLoadMainMenuLevel() {
  const MainSceneService* scenes = ServiceContext::MainSceneService();
  engine::AsyncOperationPtr op = NetworkLoad(scenes != nullptr ? scenes->MainMenuSceneIndex() : 0);
  if (op == nullptr) return;
  engine::Statics<State>()._sceneLoad = op;
  SceneActivationAdGate::Hold(op);
}

bool Loading::IsMainMenu() {
  // Before the service exists the indexes read as they do before its Initialize: 0.
  const MainSceneService* scenes = ServiceContext::MainSceneService();
  const int mainMenu = scenes != nullptr ? scenes->MainMenuSceneIndex() : 0;
  return GetActiveSceneIndex() == mainMenu;
}

int Loading::GetActiveSceneIndex() { return engine::SceneManager::GetActiveScene().buildIndex(); }

std::string Loading::GetActiveSceneName() { return engine::SceneManager::GetActiveScene().name(); }

// ---- ad gate ----

void SceneActivationAdGate::Hold(const engine::AsyncOperationPtr& op) {
  // With no ad on screen at this moment the operation is left alone; an ad that opens later does
  // not hold it.
  if (op == nullptr || !AdPresentation::IsShowing()) return;
  op->SetAllowSceneActivation(false);
  auto& state = engine::Statics<State>();
  // One gate object serves all holds and survives scene changes, since it must outlive the scene
  // being replaced.
  if (!state._instance) {
    engine::GameObject* go = engine::GameObject::Create("SceneActivationAdGate");
    go->SetHideFlags(engine::HideFlags::HideAndDontSave);
    engine::DontDestroyOnLoad(go);
    state._instance = go->AddComponent<SceneActivationAdGate>();
  }
  state._instance->_held.push_back(Held{op, 0.0F});
}

bool SceneActivationAdGate::WaitStep(float& counter, float unscaledDt, bool hasFocus) {
  if (!AdPresentation::IsShowing()) return true;
  if (!hasFocus) {
    // A lost ad callback must not hold the scene forever, but time in the background
    // is the ad's own and does not count.
    counter = 0.0F;
    return false;
  }
  // The cap keeps one long frame from using up the wait: a 2 second hitch adds only 0.5, so at
  // least six focused frames pass before the counter reaches 3. Losing focus at 2.5 starts it
  // again from 0.
  counter += std::min(unscaledDt, MaxFrameSeconds);
  return counter >= MaxFocusedWaitSeconds;
}

void SceneActivationAdGate::Update() {
  const float dt = engine::Time::unscaledDeltaTime();
  const bool focused = engine::Application::Require().isFocused();
  for (auto it = _held.begin(); it != _held.end();) {
    if (WaitStep(it->counter, dt, focused)) {
      it->op->SetAllowSceneActivation(true);
      // erase returns the next element, so the iterator advances only in the other branch.
      it = _held.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tarn
