#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Debug.h"
#include "game/base/IBaseItem.h"
#include "game/core/services/ServiceLocator.h"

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
class RemoteConfigService;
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
    value = nullptr;
    std::shared_ptr<IBaseItem> section;
    if (!FindRemoteSection(typeid(T), section)) return false;
    if constexpr (std::is_base_of_v<IBaseItem, T>) value = dynamic_cast<T*>(section.get());
    return value != nullptr;
  }

 private:
  // The section stored for `type` (null when there is none); false, logged, while no
  // RemoteConfigService is registered. Out of line so this header needs none of remote/.
  static bool FindRemoteSection(const std::type_info& type, std::shared_ptr<IBaseItem>& section);
};

}  // namespace tarn
