#pragma once

// Remote sections read by the application core, the player data, the menus and the
// ads; each class names its section kind in RemoteItemType.

#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "game/base/IBaseItem.h"
#include "game/base/Nullable.h"

namespace tarn {

// ---- Events: the seasonal daily-quest schedule ----

struct Event {
  int ID = 0;
  bool Enable = false;
  int GoalProgress = 0;
  TARN_FIELDS(ID, Enable, GoalProgress)
};

struct EventData {
  int EventDays = 5;
  int OffsetDays = 0;
  bool CycleEvents = true;
  std::string StartDate = "10.05.2025";  // day.month.year
  std::vector<int> EventOrder;
  std::vector<Event> Events;
  TARN_FIELDS(EventDays, OffsetDays, CycleEvents, StartDate, EventOrder, Events)
};

struct Events : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::Events;
  Nullable<EventData> events_cfg;
  TARN_FIELDS(events_cfg)
};

// ---- MapsSettings ----

struct MapData {
  int ID = 0;  // a TraceName value
  bool Enable = false;
  int Price = 0;
  TARN_FIELDS(ID, Enable, Price)
};

struct MapsConfig : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::MapsSettings;
  Nullable<std::vector<MapData>> mapConfig_cfg;
  TARN_FIELDS(mapConfig_cfg)
};

// ---- GoogleAdsAdImpressionParams: ad-revenue thresholds ----

struct GoogleAds {
  // USD of accumulated ad revenue; the code defaults are single-precision values.
  double google_ads_ad_bundle_1 = static_cast<double>(0.1F);
  double google_ads_ad_bundle_2 = static_cast<double>(0.2F);
  double google_ads_ad_bundle_3 = static_cast<double>(0.3F);
  TARN_FIELDS(google_ads_ad_bundle_1, google_ads_ad_bundle_2, google_ads_ad_bundle_3)
};

struct GoogleAdsAdImpression : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::GoogleAdsAdImpressionParams;
  Nullable<GoogleAds> AdsAdImpression_cfg;
  TARN_FIELDS(AdsAdImpression_cfg)
};

// ---- InternetConnectionTrigger: the actions that need a connection ----

enum class TriggersEnum { StartGame = 0, ChangeLevels = 1, ChoiceMode = 2 };

struct InternetConnectionTrigger : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::InternetConnectionTrigger;
  Nullable<std::vector<TriggersEnum>> internetConnectionTriggers_cfg;
  TARN_FIELDS(internetConnectionTriggers_cfg)
};

// ---- CarPricesSettings ----

struct CarPrice {
  std::string CarId;  // the car key
  int Price = 0;
  TARN_FIELDS(CarId, Price)
};

struct CarPrices : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::CarPricesSettings;
  Nullable<std::vector<CarPrice>> carPrices_cfg;
  TARN_FIELDS(carPrices_cfg)
};

// ---- MonoseriesEnabled ----

struct MonoseriesEnabled : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::MonoseriesEnabled;
  bool isMonoseriesEnabled_cfg = false;
  TARN_FIELDS(isMonoseriesEnabled_cfg)
};

// ---- EnergyServiceConfig ----

// The energy service's authored settings; the service reads only the remote section.
struct EnergyServiceConfig {
  struct EnergyData {
    int MaxEnergy = 0;
    int EnergyRestoreTimeSeconds = 0;
    int ADSRestore = 0;
    TARN_FIELDS(MaxEnergy, EnergyRestoreTimeSeconds, ADSRestore)
  };
  EnergyData energyConfig{5, 180, 1};
  TARN_FIELDS(energyConfig)
};

struct EnergyConfig : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::EnergyServiceConfig;
  EnergyServiceConfig::EnergyData energyConfig_cfg;
  TARN_FIELDS(energyConfig_cfg)
};

// ---- GarageTutorial ----

struct GarageTutorialConfig : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::GarageTutorial;
  bool isActive = false;
  TARN_FIELDS(isActive)
};

// ---- OrganicAds: the ad grace of new organic players ----

struct OrganicAdsConfig : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::OrganicAds;
  std::string version = "1.0";
  int GraceMinutes = 15;
  int InterstitialIntervalSeconds = 120;
  int AutoOfferIntervalMinutes = 0;  // min between organic players' automatic car offers; 0 spaces none
  TARN_FIELDS(version, GraceMinutes, InterstitialIntervalSeconds, AutoOfferIntervalMinutes)
};

// ---- MainMenuCarStrip ----

struct MainMenuCarStripConfig : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::MainMenuCarStrip;
  bool Enabled = false;
  TARN_FIELDS(Enabled)
};

// ---- declared for the record family, used by no section ----

struct RoomsSettings {
  int JoinedCount = 0;
  TARN_FIELDS(JoinedCount)
};

struct HuntingData {
  // One entry of its ComplexitySettings array.
  struct Complexity {
    int difficulty = 0;
    float MaxAllowedSpeed = 0;
    TARN_FIELDS(difficulty, MaxAllowedSpeed)
  };
  float SpawnDistance = 0;
  float DistanceToShowPanel = 0;
  float TimeToStartHunting = 0;
  float RestartTime = 0;
  float MaxHealth = 0;
  std::vector<Complexity> ComplexitySettings;
  TARN_FIELDS(SpawnDistance, DistanceToShowPanel, TimeToStartHunting, RestartTime, MaxHealth,
              ComplexitySettings)
};

}  // namespace tarn
