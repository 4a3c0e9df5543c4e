#pragma once

#include "engine/core/Event.h"
#include "game/core/IService.h"
#include "game/remote/IRemoteCompleteListener.h"

namespace tarn {

// Typed remote configuration sections with local fallbacks.
class RemoteConfigService : public IService {
  TARN_SERVICE_TYPE(RemoteConfigService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // Raised when remote configuration is complete (of the current application).
  static engine::Event<>& OnComplete();

  // The section of class T, when one is loaded; false and null otherwise.
  template <class T>
  bool TryGetConfig(T*& value) {
    // No section is fetched yet, so every reader falls back to its local data.
    value = nullptr;
    return false;
  }

  DebugLogger Logger = IService::Create<RemoteConfigService>();
};

}  // namespace tarn
