#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Event.h"
#include "engine/core/TimeSpan.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/IService.h"
#include "game/events/TleConfigs.h"
#include "game/events/TleRecords.h"
#include "game/player/cars/CarInfoSO.h"
#include "game/player/rewards/RewardAcceptors.h"

namespace tarn {

// The reward steps of the events and their payment through the reward acceptors.
class RewardsTLEController {
 public:
  static constexpr std::string_view ClaimedCarKeyPrefix = "ClaimedCar_";
  static constexpr std::string_view ClaimedTuningKeyPrefix = "ClaimedTuning_";

  RewardsTLEController();
  virtual ~RewardsTLEController() = default;
  RewardsTLEController(const RewardsTLEController&) = delete;
  RewardsTLEController& operator=(const RewardsTLEController&) = delete;

  // At most once, and only for enabled settings.
  void Initialize(const TleRemoteData* remote);
  const std::vector<ScoreThreshold>& GetThresholds(TLEType type) const;
  int GetMaxScore(TLEType type) const;
  const std::map<TLEType, std::vector<ScoreThreshold>>& RewardsData() const { return rewardsData; }
  // Tuning part id to the event whose track grants it (read by the tuning screens).
  const std::map<std::string, TLEType, std::less<>>& PartToTLETypeData() const { return partToTLETypeData; }

  // Pays every threshold in (previous, current]; a reward that fails is logged and
  // left unclaimed, the others are still paid.
  bool TryClaimRewards(TLEType type, DataContainer* save, int previousScore, int currentScore,
                       std::vector<std::shared_ptr<IReward>>* grantedRewards, bool isGameplayEarning);
  // Throws when no acceptor takes the reward's class.
  virtual void Process(const IReward* reward);
  void RestoreUnlocks(const DataContainer& save);
  static std::string GetGrantedItemId(const DataContainer& save, int score);
  void ResetGrantedItemsAbove(TLEType type, DataContainer& save, int score) const;

 private:
  static void RememberUnlock(DataContainer& save, int score, const IReward& reward);
  // The car or item exists in the catalogue; a warning when not.
  static bool KnownClaim(const IReward& reward);

  std::map<TLEType, std::vector<ScoreThreshold>> rewardsData;
  std::map<std::string, TLEType, std::less<>> partToTLETypeData;
  std::shared_ptr<CurrencyRewardAcceptor> _currencyAcceptor;
  std::map<std::type_index, std::shared_ptr<IRewardAcceptor>> _rewardStrategy;
  bool _isInitialized = false;
};

// Owns the weekly time-limited events: reads them from the remote section once remote
// configuration completes, keeps their save records, answers the schedule and pays
// the reward thresholds as scores rise.
class TleService : public IService {
  TARN_SERVICE_TYPE(TleService)

 public:
  static constexpr std::string_view PATH_CONFIGS = "Data/TLEConfigs";
  static constexpr std::string_view ScoreKey = "Score";
  static constexpr int MaxScore = 2147483647;

  TleService();
  ~TleService() override;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  static DebugLogger Logger() { return IService::Create<TleService>(); }

  // ---- set-up and restore ----
  void OnRemoteComplete();
  void ReloadFromPrefs();

  // ---- queries ----
  bool TryGetTLEData(TLEType type, ITLE*& data) const;
  TLEEvent* FindEvent(TLEType type) const;
  const TleItem* GetTleItemInfo(TLEType type) const;
  bool IsInActiveList(TLEType type) const;
  bool IsActive() const { return _isActive; }
  bool IsEnergyEnabled() const { return TleRemoteData.has_value() && TleRemoteData->IsEnergyEnabled; }
  int RewardedComplete(TLEType type);
  TLEType GetTLEForCar(const ScriptableIDPtr& identity) const;

  // ---- the schedule ----
  bool IsEventActive(TLEType type) const;
  std::vector<engine::DayOfWeek> GetActiveDays(TLEType type) const;
  int CalculateEventDaysDuration(TLEType type, engine::DayOfWeek dayFrom) const;
  engine::TimeSpan GetEventEndDate(TLEType type, const engine::DateTime& from) const;
  engine::TimeSpan GetEventStartDate(TLEType type, const engine::DateTime& from) const;
  // The same arithmetic over a list of days (the screens' cards use it too).
  static int DaysDuration(const std::vector<engine::DayOfWeek>& days, int dayFrom);
  static engine::TimeSpan StartFrom(const std::vector<engine::DayOfWeek>& days, const engine::DateTime& from);

  // ---- scores and saves ----
  static std::string EventSaveKey(TLEType type);
  std::string GetEventSaveKey(TLEType type) const { return EventSaveKey(type); }
  std::shared_ptr<DataContainer> LoadSave(TLEType type) const;
  DataContainer* GetSave(TLEType type);
  void Save();
  int GetScore(TLEType type) const;
  void AddScore(TLEType type, int amount, TLEPointEarnType earnType);
  int GetTargetScore(TLEType type) const;
  bool IsEventComplete(TLEType type) const;
  void RestoreClaimedUnlocks();

  engine::Event<>& OnInitialize() { return _onInitialize; }
  engine::Event<TLEType>& OnEventScoreChanged() { return _onEventScoreChanged; }
  engine::Event<TLEType, const std::vector<std::shared_ptr<IReward>>&>& OnRewardsGranted() {
    return _onRewardsGranted;
  }

  std::optional<tarn::TleRemoteData> TleRemoteData;
  std::unique_ptr<RewardsTLEController> rewardsTLEController;
  std::shared_ptr<TLEConfigs> Configs;
  // Insertion order is kept beside the maps: the events stand in remote list order.
  std::vector<TLEType> allEventsOrder;
  std::map<TLEType, std::unique_ptr<TLEEvent>> allEvents;
  std::vector<TLEType> ActiveEvents;
  std::map<TLEType, std::shared_ptr<DataContainer>> Saves;
  std::vector<TLEType> SavesOrder;
  // The event that awards each event car.
  std::map<ScriptableIDPtr, TLEType> CarRewardInfo;
  int EnergyPerRun = 0;

 private:
  // The remote list with the entries that cannot be used taken out (each logged).
  static tarn::TleRemoteData Checked(tarn::TleRemoteData data);
  void AskForQuests();

  bool _isActive = false;
  bool _isRemotesDone = false;
  std::vector<std::shared_ptr<IReward>> grantedRewardsBuffer;
  std::vector<TLEType> reloadedEventsBuffer;
  engine::Subscription _remoteComplete;
  engine::Event<> _onInitialize;
  engine::Event<TLEType> _onEventScoreChanged;
  engine::Event<TLEType, const std::vector<std::shared_ptr<IReward>>&> _onRewardsGranted;
};

}  // namespace tarn
