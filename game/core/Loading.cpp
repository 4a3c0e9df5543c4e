#include "game/core/Loading.h"

#include "engine/core/SceneManager.h"
#include "game/core/MainSceneService.h"
#include "game/core/ServiceContext.h"

namespace tarn {

bool Loading::IsMainMenu() {
  // Before the service exists the indexes read as they do before its Initialize: 0.
  const MainSceneService* scenes = ServiceContext::MainSceneService();
  const int mainMenu = scenes != nullptr ? scenes->MainMenuSceneIndex() : 0;
  return GetActiveSceneIndex() == mainMenu;
}

int Loading::GetActiveSceneIndex() { return engine::SceneManager::GetActiveScene().buildIndex(); }

std::string Loading::GetActiveSceneName() { return engine::SceneManager::GetActiveScene().name(); }

}  // namespace tarn
