#pragma once

#include "engine/core/Debug.h"
#include "game/core/services/ServiceLocator.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn {

class AdditionalParamsService;
class AdsManagerService;
class CareerManagerService;
class CarSelectedHandlerService;
class ConnectioFailService;
class CurrencyService;
class EnergyService;
class FirstSessionService;
class GoogleAdsAnalyticService;
class InternetConnectionCheckerService;
class LocalizationInitializeService;
class MainSceneService;
class ProgressCloudSyncService;
class RateUsViewService;
class SevenDayPopUpService;
class TleService;
class TracesManagerService;

// The typed way to the app-wide services. Each getter is null before its service is
// registered and after shutdown.
class ServiceContext {
 public:
  ServiceContext() = delete;

  static tarn::AdditionalParamsService* AdditionalParamsService();
  static tarn::AdsManagerService* AdsManagerService();
  static tarn::CareerManagerService* CareerManagerService();
  static tarn::CarSelectedHandlerService* CarSelectedHandlerService();
  static tarn::ConnectioFailService* ConnectioFailService();
  static tarn::CurrencyService* CurrencyService();
  static tarn::EnergyService* EnergyService();
  static tarn::FirstSessionService* FirstSessionService();
  static tarn::GoogleAdsAnalyticService* GoogleAdsAnalyticService();
  static tarn::InternetConnectionCheckerService* InternetConnectionCheckerService();
  static tarn::LocalizationInitializeService* LocalizationInitialize();
  static tarn::MainSceneService* MainSceneService();
  static tarn::ProgressCloudSyncService* ProgressCloudSyncService();
  static tarn::RateUsViewService* RateUsViewService();
  static tarn::RemoteConfigService* RemoteConfigService();
  static tarn::SevenDayPopUpService* SevenDayPopUpService();
  static tarn::TleService* TleService();
  static tarn::TracesManagerService* TracesManagerService();

  // The remote section of class T through the registered RemoteConfigService.
  template <class T>
  static bool TryGetRemoteConfig(T*& value) {
    if (tarn::RemoteConfigService* remote = RemoteConfigService()) return remote->TryGetConfig<T>(value);
    engine::Debug::LogError("RemoteConfigService is null");
    value = nullptr;
    return false;
  }
};

}  // namespace tarn
