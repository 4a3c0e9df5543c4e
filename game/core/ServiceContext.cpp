/*
 * Resolves services by type: each accessor asks ServiceLocator for one service class and hands
 * back the pointer it gets. Nothing is cached here, so the answer is whatever the locator gives at
 * the moment of the call. Callers such as FirstStartController test the pointer for null before
 * using it, and new callers should keep that habit.
 */
#include "game/core/ServiceContext.h"

#include "game/cloud/ProgressCloudSyncService.h"
#include "game/core/AdditionalParamsService.h"
#include "game/core/AdsManagerService.h"
#include "game/core/ConnectioFailService.h"
#include "game/core/FirstSessionService.h"
#include "game/core/InternetConnectionCheckerService.h"
#include "game/core/LocalizationInitializeService.h"
#include "game/core/MainSceneService.h"
#include "game/core/RateUsViewService.h"
#include "game/core/SevenDayPopUpService.h"
#include "game/core/TracesManagerService.h"
#include "game/events/TleService.h"
#include "game/modes/CareerManagerService.h"
#include "game/player/CarSelectedHandlerService.h"
#include "game/player/CurrencyService.h"
#include "game/player/EnergyService.h"
#include "game/remote/GoogleAdsAnalyticService.h"

namespace tarn {

AdditionalParamsService* ServiceContext::AdditionalParamsService() {
  // The tarn:: prefix is required. Inside a member body the plain name AdditionalParamsService
  // finds this method first, which hides the class of the same name and cannot serve as a template
  // argument. The return type needs no prefix because it is looked up before the class scope is
  // entered. The same holds for the other accessors that share their type's name.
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
// Unlike its neighbours, this accessor drops the Service ending, so its own name does not hide the
// type it returns.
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
// None of the includes above is named after this type; its declaration arrives through one of
// them, so dropping an include that looks unused can break this accessor.
RemoteConfigService* ServiceContext::RemoteConfigService() {
  return ServiceLocator::Get<tarn::RemoteConfigService>();
}
SevenDayPopUpService* ServiceContext::SevenDayPopUpService() {
  return ServiceLocator::Get<tarn::SevenDayPopUpService>();
}
TleService* ServiceContext::TleService() { return ServiceLocator::Get<tarn::TleService>(); }
TracesManagerService* ServiceContext::TracesManagerService() {
  return ServiceLocator::Get<tarn::TracesManagerService>();
}

}  // namespace tarn
