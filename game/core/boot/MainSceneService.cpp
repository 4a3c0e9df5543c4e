/*
 * Copies the video and main-menu scene indexes out of the LoadingMenuData record, which Prepare
 * fetches and Initialize reads, and throws when a dependency is absent.
 */
#include "game/core/boot/MainSceneService.h"

#include <stdexcept>

#include "game/core/services/FirstSessionService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceResources.h"

namespace tarn {

void MainSceneService::Prepare() {
  ServiceResources* resources = ServiceResources::Instance();
  if (resources == nullptr) throw std::runtime_error("no ServiceResources in the loaded scenes");
  _loadingMenuData = resources->LoadingMenuData;

  FirstSessionService* firstSession = ServiceContext::FirstSessionService();
  if (firstSession == nullptr) throw std::runtime_error("FirstSessionService is not registered");
  _sessionTypeDefined = firstSession->OnSessionTypeDefined.Subscribe([this] { Init(); });
}

void MainSceneService::Initialize() {
  if (_loadingMenuData == nullptr) throw std::runtime_error("ServiceResources has no LoadingMenuData");
  _videoSceneIndex = _loadingMenuData->GetVideoSceneIndex();
  _mainMenuSceneIndex = _loadingMenuData->GetMainMenuIndex();
}

// Takes a snapshot of whatever index is held when the event fires, so Initialize must have run
// first; before that the value copied is 0.
void MainSceneService::Init() { _firstMainMenuSceneIndex = _mainMenuSceneIndex; }

void MainSceneService::Dispose() { _sessionTypeDefined.Reset(); }

}  // namespace tarn
