#pragma once

// The hunting duel's scene entry: it owns the duel's model, pays the reward, reports
// to analytics and feeds the screens. Nothing in the game initialises it; until
// something does, it stays disabled and no bot comes.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/IService.h"
#include "game/modes/hunting/HuntingBotData.h"
#include "game/modes/hunting/HuntingBotsPath.h"
#include "game/player/rewards/CurrencyService.h"

namespace tarn::engine::ui {
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {

class HuntingProgressModel;
class HuntingUIManager;
class Tarn_PlayerHandler;

namespace Hunting {

// What one won duel pays.
struct RewardData {
  CurrencyType Type = CurrencyType::Money;
  int Count = 0;
  TARN_FIELDS(Type, Count)
};

}  // namespace Hunting

class HuntingRewardsManager : public engine::Component {
 public:
  Hunting::RewardData reward;
  const Hunting::RewardData& Reward() const { return reward; }

  // Adds the reward to its currency and mirrors the balance into the player values; a
  // currency the service does not hold is not paid.
  void GiveReward();
  bool WantsFrameCallbacks() const override { return false; }
};

class HuntingManager : public engine::Component {
 public:
  engine::Ref<engine::ui::RectTransform> _mainUIRoot;
  std::vector<HuntingBotData> _data;
  HuntingBotsPath _pathData;
  std::vector<ModeType> _enableInModes;  // the modes meant to carry the duel; nothing reads it
  engine::Ref<HuntingRewardsManager> _huntingRewardsManager;
  bool _isEnabled = false;
  engine::Ref<HuntingUIManager> _huntingUIManager;
  std::unique_ptr<HuntingProgressModel> huntingProgressModel;
  std::unique_ptr<HuntingAnalytic> huntingAnalytic;
  engine::Ref<Tarn_PlayerHandler> _player;

  HuntingManager();
  ~HuntingManager() override;

  // Makes the model for the player's car and the scene's lane traffic, binds its events,
  // the game controller's finish and the car's crash, and enables the duel.
  void Initialize(ModeType mode, Tarn_PlayerHandler* player);

  void OnSpawnBot(const std::string& path);
  void OnHuntStart();
  void OnCompleted();
  void OnFailed();
  void CarCrashed();
  void PlayerExit(FinishedType type);
  void FinishRace();
  void PreHuntProgress(float progress, bool visible);

  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Subscription> _subscriptions;
};

// Would take the bot data of the scene's service resources when remote configuration
// completes; the game never registers it.
class HuntingRemoteSyncService : public IService {
  TARN_SERVICE_TYPE(HuntingRemoteSyncService)

 public:
  void Prepare() override;
  void Initialize() override {}
  void Dispose() override;

  std::shared_ptr<HuntingBotData> botData;
  DebugLogger Logger = IService::Create<HuntingRemoteSyncService>();

 private:
  engine::Subscription _remoteComplete;
};

}  // namespace tarn
