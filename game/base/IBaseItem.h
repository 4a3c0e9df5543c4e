#pragma once

#include <string>

namespace tarn {

// The marker of a remote configuration section class. Readers ask for the concrete
// class; the service keeps sections behind this base.
class IBaseItem {
 public:
  virtual ~IBaseItem() = default;
};

// The section kinds. The numbers are fixed: cached texts and assets name them.
enum class ConfigItemType {
  None = 0,
  Events = 1,
  CareerBossesSettings = 2,
  CareersRewards = 3,
  MapsSettings = 4,
  SecondCareerParams = 5,
  GoogleAdsAdImpressionParams = 6,
  InternetConnectionTrigger = 15,
  CareerChangesSettings = 16,
  CareerEnergySettings = 17,
  CareerBotsSettings = 18,
  CarPricesSettings = 19,
  CareerAdditionalRewards = 20,
  MonoseriesEnabled = 21,
  TleRemoteSettings = 22,
  TLERaceBalance = 23,
  EnergyServiceConfig = 24,
  GarageTutorial = 25,
  OrganicAds = 31,
  MainMenuCarStrip = 32,
};

// The kind's name; a number outside the enumeration reads as its digits.
std::string ToString(ConfigItemType type);

}  // namespace tarn
