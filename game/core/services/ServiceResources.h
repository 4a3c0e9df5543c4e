#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "game/base/IService.h"

namespace tarn::engine {
struct Template;
class AudioClip;
}  // namespace tarn::engine

namespace tarn {

// Records owned by the features that read them; here they are only held.
struct LoadingMenuData;
struct HuntingBotData;
struct TraceData;
struct CareerData;
struct CareerBotSettingsData;
struct CareerAdditionalRewardsData;
struct CareerAdditionalRewardsVisualData;
struct RemoteConfigData;

// The boot scene's holder of the data records that services read. It stays loaded for
// the whole run.
class ServiceResources : public engine::Component {
 public:
  // The first ServiceResources of the loaded scenes, inactive ones included, cached
  // until it is destroyed; null when there is none. Found even before its Awake.
  static ServiceResources* Instance();

  // Editor-set references, in the order the editor shows them.
  const engine::Template* Localization = nullptr;
  std::shared_ptr<tarn::LoadingMenuData> LoadingMenuData;
  std::shared_ptr<tarn::HuntingBotData> BotData;
  std::shared_ptr<tarn::TraceData> TraceData;
  std::shared_ptr<tarn::CareerData> CareerLevelsDatas;
  std::shared_ptr<tarn::CareerBotSettingsData> CareerBotSettingsData;
  std::shared_ptr<tarn::CareerAdditionalRewardsData> CareerAdditionalRewardsData;
  std::shared_ptr<tarn::CareerAdditionalRewardsVisualData> CareerAdditionalRewardsVisualData;
  bool UseDefaultConfigs = false;
  std::shared_ptr<tarn::RemoteConfigData> ConfigData;
  std::shared_ptr<engine::AudioClip> AddMoneySound;
  std::shared_ptr<engine::AudioClip> LessMoneySound;

  bool WantsFrameCallbacks() const override { return false; }
};

// Which start-up service an entry of ServiceData stands for.
enum class ServiceType {
  Preloading,
  InternetConnectionChecker,
  ProgressCloudSync,
  StellanStats,
  StellanAchievements,
  AdditionalParams,
  GoogleAdsAnalytic,
  AdsManager,
  RemoteConfig,
  StellanCloudSave,
  Energy,
  LocalizationInitialize,
  CarSelectedHandler,
  FirstSession,
  Currency,
  MainScene,
  CareerManager,
  ConnectioFail,
  SevenDayPopUp,
  TracesManager,
  RateUsView,
  Gadsme,
  Tle,
};
std::string_view ToString(ServiceType type);

struct ServiceInfo {
  ServiceType Type = ServiceType::Preloading;
  IService* Service = nullptr;
};

// A list of services by kind. Normal play builds its services in code instead.
struct ServiceData {
  std::vector<ServiceInfo> ServiceInfos;

  // The first entry's service of `kind`; null, with an error line, when there is none.
  IService* GetService(ServiceType kind) const;
};

}  // namespace tarn
