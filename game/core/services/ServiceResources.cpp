/*
 * Finds the scene's ServiceResources component, names the service kinds and looks services up by
 * kind in a ServiceData list. The names serve the error line of a failed lookup.
 */
#include "game/core/services/ServiceResources.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/text/EnumNames.h"

namespace tarn {

namespace {
struct ServiceResourcesCache {
  engine::Ref<ServiceResources> instance;
};
}  // namespace

ServiceResources* ServiceResources::Instance() {
  auto& cache = engine::Statics<ServiceResourcesCache>();
  // Searches only while the cached reference is empty. If no object is found, the next call
  // searches again, so asking too early does no lasting harm but costs a search each time.
  if (!cache.instance) cache.instance = engine::FindObjectOfType<ServiceResources>(true);
  return cache.instance.Get();
}

std::string_view ToString(ServiceType type) {
  // A new ServiceType needs a row here too, or it is reported as "Unknown".
  static constexpr engine::EnumName<ServiceType> kNames[] = {
      {ServiceType::Preloading, "Preloading"},
      {ServiceType::InternetConnectionChecker, "InternetConnectionChecker"},
      {ServiceType::ProgressCloudSync, "ProgressCloudSync"},
      {ServiceType::StellanStats, "StellanStats"},
      {ServiceType::StellanAchievements, "StellanAchievements"},
      {ServiceType::AdditionalParams, "AdditionalParams"},
      {ServiceType::GoogleAdsAnalytic, "GoogleAdsAnalytic"},
      {ServiceType::AdsManager, "AdsManager"},
      {ServiceType::RemoteConfig, "RemoteConfig"},
      {ServiceType::StellanCloudSave, "StellanCloudSave"},
      {ServiceType::Energy, "Energy"},
      {ServiceType::LocalizationInitialize, "LocalizationInitialize"},
      {ServiceType::CarSelectedHandler, "CarSelectedHandler"},
      {ServiceType::FirstSession, "FirstSession"},
      {ServiceType::Currency, "Currency"},
      {ServiceType::MainScene, "MainScene"},
      {ServiceType::CareerManager, "CareerManager"},
      {ServiceType::ConnectioFail, "ConnectioFail"},
      {ServiceType::SevenDayPopUp, "SevenDayPopUp"},
      {ServiceType::TracesManager, "TracesManager"},
      {ServiceType::RateUsView, "RateUsView"},
      {ServiceType::Gadsme, "Gadsme"},
      {ServiceType::Tle, "Tle"},
  };
  return engine::EnumNameOr(type, kNames, "Unknown");
}

IService* ServiceData::GetService(ServiceType kind) const {
  // The first match wins, even if its Service is null, and then no error is logged. A default-made
  // entry has the type Preloading, so placed first it would answer for that kind with null.
  for (const ServiceInfo& info : ServiceInfos)
    if (info.Type == kind) return info.Service;
  engine::Debug::LogError("[ServiceData] Service of type " + std::string(ToString(kind)) + " not found!");
  return nullptr;
}

}  // namespace tarn
