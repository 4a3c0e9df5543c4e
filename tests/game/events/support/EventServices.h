#pragma once

// The services an event test reads: remote configuration with its default sections
// (a test may give the events' section first) and the event service, set up once the
// configuration completes. The reward controller may be replaced by a recording one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/events/TleService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "platform/testing/FakeRemoteConfigClient.h"

namespace tarn::test {

// Grants nothing: records each reward's kind and amount or key, and throws for the
// reward of a chosen threshold amount (a reward that cannot be granted).
class RecordingRewards : public RewardsTLEController {
 public:
  void Process(const IReward* reward) override {
    if (const auto* money = dynamic_cast<const CurrencyReward*>(reward)) {
      if (money->amount == failingAmount) throw std::runtime_error("the acceptor refused");
      granted.push_back("money " + std::to_string(money->amount));
    } else if (const auto* car = dynamic_cast<const CarReward*>(reward)) {
      granted.push_back("car " + car->car);
    } else if (const auto* part = dynamic_cast<const CarTuningReward*>(reward)) {
      granted.push_back("part " + part->partID);
    }
  }
  std::vector<std::string> granted;
  int failingAmount = -1;
};

struct EventServices {
  // `section`: the stored text of "TleRemoteSettings", else the shipped default.
  void Start(const std::optional<std::string>& section = std::nullopt, bool recordRewards = true) {
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    engine::GameObject* holder = engine::GameObject::Create("ServiceResources");
    engine::DontDestroyOnLoad(holder);
    holder->AddComponent<ServiceResources>()->ConfigData = RemoteConfigData::Load();
    if (section) engine::PlayerPrefs::SetString("TleRemoteSettings", *section);
    remote.Prepare();
    ServiceLocator::Register<RemoteConfigService>(&remote);
    ServiceLocator::Register<TleService>(&tle);
    tle.Prepare();
    if (recordRewards) {
      auto recording = std::make_unique<RecordingRewards>();
      rewards = recording.get();
      tle.rewardsTLEController = std::move(recording);
    }
    RemoteConfigService::OnComplete().Invoke();
  }
  void Stop() {
    tle.Dispose();
    remote.Dispose();
    ServiceLocator::Clear();
  }

  RemoteConfigService remote;
  TleService tle;
  RecordingRewards* rewards = nullptr;
};

// One event entry of the section: its id, days, thresholds as "score:amount" money
// steps and its settings object.
inline std::string EventEntry(
    int id, const std::string& days, const std::vector<std::pair<int, int>>& money,
    const std::string& settings = R"({"type":2,"data":{"scoreForPlace":[50,30,15,5]}})",
    const std::string& bonus = R"({"type":1,"data":{"pointsPerAd":50}})") {
  std::string thresholds;
  for (const auto& [score, amount] : money)
    thresholds += std::string(thresholds.empty() ? "" : ",") + R"({"Score":)" + std::to_string(score) +
                  R"(,"RewardInfo":{"type":1,"data":{"currency":0,"amount":)" + std::to_string(amount) +
                  "}}}";
  return R"({"EventId":)" + std::to_string(id) + R"(,"TLEBonusInfo":)" + bonus + R"(,"EventActiveDays":[)" +
         days + R"(],"ScoreThresholdForReward":[)" + thresholds + R"(],"tLESettings":)" + settings + "}";
}

inline std::string Section(const std::string& entries, const std::string& active = "2") {
  return R"({"tleRemote_cfg":{"IsEnable":true,"IsEnergyEnabled":true,"EnergyForOneRace":1,"ActiveTleItems":[)" +
         active + R"(],"TLEItem":[)" + entries + "]}}";
}

}  // namespace tarn::test
