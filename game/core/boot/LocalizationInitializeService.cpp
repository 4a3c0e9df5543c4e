/*
 * Waits for remote configuration to complete, then instantiates the localisation template as an
 * object that survives scene changes. Prepare must find the template before the completion event
 * arrives, because OnRemotesDone only reads it.
 */
#include "game/core/boot/LocalizationInitializeService.h"

#include "game/core/services/ServiceResources.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn {

void LocalizationInitializeService::Prepare() {
  if (ServiceResources* resources = ServiceResources::Instance())
    extendedLocalization = resources->Localization;
  completeSubscription_ = RemoteConfigService::OnComplete().Subscribe([this] { OnRemotesDone(); });
}

void LocalizationInitializeService::Initialize() {}

// The subscription's callback captures this service, so it is dropped here.
void LocalizationInitializeService::Dispose() { completeSubscription_.Reset(); }

void LocalizationInitializeService::OnRemotesDone() {
  if (extendedLocalization == nullptr) {
    Logger.Error("The localization template is missing");
    return;
  }
  if (root_) return;  // one package for the whole run
  engine::GameObject* root = engine::Instantiate(*extendedLocalization);
  engine::DontDestroyOnLoad(root);
  root_ = root;
}

}  // namespace tarn
