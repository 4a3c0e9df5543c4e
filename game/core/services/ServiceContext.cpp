/*
 * Gives typed access to the registered services by asking ServiceLocator for the entry under each
 * class. The header only declares those classes, while the dynamic_cast inside ServiceLocator::Get
 * needs them complete, which is why their headers are all included here. Callers can therefore
 * fetch a pointer cheaply and include a service's own header only when they use it. Nothing is
 * cached: each call looks the entry up again, so a null received before registration does not hold
 * for later calls.
 */
#include "game/core/services/ServiceContext.h"

#include "game/cloud/ProgressCloudSyncService.h"
#include "game/core/boot/LocalizationInitializeService.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/FirstSessionService.h"
#include "game/core/services/RateUsViewService.h"
#include "game/core/services/SevenDayPopUpService.h"
#include "game/core/services/TracesManagerService.h"
#include "game/events/TleService.h"
#include "game/modes/CareerManagerService.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/analytics/GoogleAdsAnalyticService.h"

namespace tarn {

AdditionalParamsService* ServiceContext::AdditionalParamsService() {
  // The tarn:: prefix is required: inside a member of ServiceContext the plain name finds the
  // getter, not the class of the same name. The same holds for the other getters named after their
  // service.
  return ServiceLocator::Get<tarn::AdditionalParamsService>();
}
AdsManagerService* ServiceContext::AdsManagerService() {
  return ServiceLocator::Get<tarn::AdsManagerService>();
}
CareerManagerService* ServiceContext::CareerManagerService() {
  return ServiceLocator::Get<tarn::CareerManagerService>();
}
CarSelectedHandlerService* ServiceContext::CarSelectedHandlerService() {
  return ServiceLocator::Get<tarn::CarSelectedHandlerService>();
}
ConnectioFailService* ServiceContext::ConnectioFailService() {
  return ServiceLocator::Get<tarn::ConnectioFailService>();
}
CurrencyService* ServiceContext::CurrencyService() { return ServiceLocator::Get<tarn::CurrencyService>(); }
EnergyService* ServiceContext::EnergyService() { return ServiceLocator::Get<tarn::EnergyService>(); }
FirstSessionService* ServiceContext::FirstSessionService() {
  return ServiceLocator::Get<tarn::FirstSessionService>();
}
GoogleAdsAnalyticService* ServiceContext::GoogleAdsAnalyticService() {
  return ServiceLocator::Get<tarn::GoogleAdsAnalyticService>();
}
InternetConnectionCheckerService* ServiceContext::InternetConnectionCheckerService() {
  return ServiceLocator::Get<tarn::InternetConnectionCheckerService>();
}
// The one getter whose name differs from its class, which is LocalizationInitializeService.
LocalizationInitializeService* ServiceContext::LocalizationInitialize() {
  return ServiceLocator::Get<tarn::LocalizationInitializeService>();
}
MainSceneService* ServiceContext::MainSceneService() { return ServiceLocator::Get<tarn::MainSceneService>(); }
ProgressCloudSyncService* ServiceContext::ProgressCloudSyncService() {
  return ServiceLocator::Get<tarn::ProgressCloudSyncService>();
}
RateUsViewService* ServiceContext::RateUsViewService() {
  return ServiceLocator::Get<tarn::RateUsViewService>();
}
RemoteConfigService* ServiceContext::RemoteConfigService() {
  return ServiceLocator::Get<tarn::RemoteConfigService>();
}

// The result tells whether the remote service was there, not whether a section was found: true can
// come with a null `section`. On false `section` is left as it was. TryGetRemoteConfig covers both
// cases by starting from null and testing the cast pointer.
bool ServiceContext::FindRemoteSection(const std::type_info& type, std::shared_ptr<IBaseItem>& section) {
  // Here the qualified name is the class and the plain one calls the getter above.
  tarn::RemoteConfigService* remote = RemoteConfigService();
  if (!remote) {
    engine::Debug::LogError("RemoteConfigService is null");
    return false;
  }
  section = remote->FindConfig(type);
  return true;
}
SevenDayPopUpService* ServiceContext::SevenDayPopUpService() {
  return ServiceLocator::Get<tarn::SevenDayPopUpService>();
}
TleService* ServiceContext::TleService() { return ServiceLocator::Get<tarn::TleService>(); }
TracesManagerService* ServiceContext::TracesManagerService() {
  return ServiceLocator::Get<tarn::TracesManagerService>();
}

}  // namespace tarn
