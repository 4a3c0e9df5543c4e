#include "game/core/services/ServiceResources.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace tarn {

namespace {
struct ServiceResourcesCache {
  engine::Ref<ServiceResources> instance;
};
}  // namespace

ServiceResources* ServiceResources::Instance() {
  auto& cache = engine::Statics<ServiceResourcesCache>();
  if (!cache.instance) cache.instance = engine::FindObjectOfType<ServiceResources>(true);
  return cache.instance.Get();
}

std::string_view ToString(ServiceType type) {
  switch (type) {
    case ServiceType::Preloading:
      return "Preloading";
    case ServiceType::InternetConnectionChecker:
      return "InternetConnectionChecker";
    case ServiceType::ProgressCloudSync:
      return "ProgressCloudSync";
    case ServiceType::StellanStats:
      return "StellanStats";
    case ServiceType::StellanAchievements:
      return "StellanAchievements";
    case ServiceType::AdditionalParams:
      return "AdditionalParams";
    case ServiceType::GoogleAdsAnalytic:
      return "GoogleAdsAnalytic";
    case ServiceType::AdsManager:
      return "AdsManager";
    case ServiceType::RemoteConfig:
      return "RemoteConfig";
    case ServiceType::StellanCloudSave:
      return "StellanCloudSave";
    case ServiceType::Energy:
      return "Energy";
    case ServiceType::LocalizationInitialize:
      return "LocalizationInitialize";
    case ServiceType::CarSelectedHandler:
      return "CarSelectedHandler";
    case ServiceType::FirstSession:
      return "FirstSession";
    case ServiceType::Currency:
      return "Currency";
    case ServiceType::MainScene:
      return "MainScene";
    case ServiceType::CareerManager:
      return "CareerManager";
    case ServiceType::ConnectioFail:
      return "ConnectioFail";
    case ServiceType::SevenDayPopUp:
      return "SevenDayPopUp";
    case ServiceType::TracesManager:
      return "TracesManager";
    case ServiceType::RateUsView:
      return "RateUsView";
    case ServiceType::Gadsme:
      return "Gadsme";
    case ServiceType::Tle:
      return "Tle";
  }
  return "Unknown";
}

IService* ServiceData::GetService(ServiceType kind) const {
  for (const ServiceInfo& info : ServiceInfos)
    if (info.Type == kind) return info.Service;
  engine::Debug::LogError("[ServiceData] Service of type " + std::string(ToString(kind)) + " not found!");
  return nullptr;
}

}  // namespace tarn
