#pragma once

#include "engine/core/Event.h"
#include "engine/core/Resources.h"
#include "game/base/IService.h"

namespace tarn {

// Brings the localisation package to life once remote configuration is complete;
// until then no localised text of the package is resolved.
class LocalizationInitializeService : public IService {
  TARN_SERVICE_TYPE(LocalizationInitializeService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The template of the package's root component (ServiceResources.Localization).
  const engine::Template* extendedLocalization = nullptr;
  DebugLogger Logger = IService::Create<LocalizationInitializeService>();

  void OnRemotesDone();

 private:
  engine::Subscription completeSubscription_;
  engine::Ref<engine::GameObject> root_;
};

}  // namespace tarn
