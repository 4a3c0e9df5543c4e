/*
 * Keeps the first-open flag and turns each completion of remote configuration into
 * OnSessionTypeDefined. Prepare reads the flag and subscribes; Dispose ends the subscription.
 */
#include "game/core/services/FirstSessionService.h"

#include "engine/core/Application.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn {

namespace {

struct FirstSessionStatics {
  bool firstOpen = false;
};

}  // namespace

bool FirstSessionService::FirstOpen() { return engine::Statics<FirstSessionStatics>().firstOpen; }

void FirstSessionService::Prepare() {
  // Runs opposite to its name: it is true once the key exists, so a returning player gets true.
  engine::Statics<FirstSessionStatics>().firstOpen = engine::PlayerPrefs::HasKey(FirstOpenKey);
  _remoteComplete = RemoteConfigService::OnComplete().Subscribe([this] { InitializeRemote(); });
}

void FirstSessionService::Initialize() {}

void FirstSessionService::Dispose() { _remoteComplete.Reset(); }

void FirstSessionService::InitializeRemote() { OnSessionTypeDefined.Invoke(); }

}  // namespace tarn
