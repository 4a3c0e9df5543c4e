/*
 * Keeps a saved record of points for each time-limited event, pays the rewards whose score
 * thresholds a new score passes, and works out from weekdays when an event runs, ends and starts
 * again. Prepare comes first, because it creates the rewards controller that the rest uses.
 * OnRemoteComplete then cleans the remote settings, hands them to that controller and builds the
 * events, each around the shared record held in Saves. Points enter through AddScore, which
 * updates the record, claims rewards, saves and notifies listeners. Cars and tuning parts already
 * won are noted in the same record, so they can be granted again after a restart or a reload.
 */
#include "game/events/TleService.h"

#include <algorithm>
#include <array>
#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/TimeService.h"
#include "game/player/ConstValue.h"
#include "game/player/GameContext.h"
#include "game/player/PrefsWriteRule.h"
#include "game/player/cars/CarData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/energy/IModeEnergySettings.h"
#include "game/player/rewards/GameItemInfo.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/TuningInfo.h"

namespace tarn {

namespace {

constexpr std::int64_t kTicksPerDay = engine::TimeSpan::TicksPerDay;

// Limits a 64-bit sum to the range 0 to MaxScore before narrowing it to int. With 30 points and an
// amount of -50 the sum is -20, and the score becomes 0.
int Saturated(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, TleService::MaxScore));
}

int ScoreOf(const DataContainer& save) {
  int score = 0;
  save.Get(TleService::ScoreKey, score);
  return score;
}

// The score is set explicitly, so the key is present in the record from its first save.
std::shared_ptr<DataContainer> NewRecord() {
  auto record = std::make_shared<DataContainer>();
  record->Set(TleService::ScoreKey, 0);
  return record;
}

std::string ToJson(const DataContainer& save) {
  DataContainer copy;
  copy.CopyFrom(&save);
  return engine::JsonUtility::ToJson(copy);
}

// A fixed list that does not depend on the remote settings. RestoreClaimedUnlocks walks it so that
// items won in an event the settings no longer list still come back.
const std::vector<TLEType>& AllTypes() {
  static constexpr std::array<TLEType, 5> kTypes = {TLEType::Halloween, TLEType::SakuraSpirit,
                                                    TLEType::Christmas, TLEType::RetroWave,
                                                    TLEType::MiamiHeatwave};
  static const std::vector<TLEType> types(kTypes.begin(), kTypes.end());
  return types;
}

// Decides whether a threshold may stay in an event's list; previous is the last score that was
// kept, so equal scores are refused as well as lower ones. The reward is looked into for currency
// alone, where a negative amount would take money away. A currency reward that cannot be read
// passes here and is dealt with when it is claimed.
bool ThresholdUsable(ScoreThreshold& threshold, int previous, TLEType type) {
  if (threshold.Score <= previous) {
    TleService::Logger().Warning(engine::FormatString("Threshold {0} of event {1} is not above {2}: skipped.",
                                                      threshold.Score, ToString(type), previous));
    return false;
  }
  std::shared_ptr<IReward> reward;
  if (threshold.RewardInfo.type == RewardType::Currency && threshold.RewardInfo.TryGetValue(reward)) {
    if (const auto* money = dynamic_cast<const CurrencyReward*>(reward.get()); money && money->amount < 0) {
      TleService::Logger().Warning(engine::FormatString(
          "Threshold {0} of event {1} pays a negative amount: skipped.", threshold.Score, ToString(type)));
      return false;
    }
  }
  return true;
}

}  // namespace

// ---- RewardsTLEController ----

RewardsTLEController::RewardsTLEController()
    : _currencyAcceptor(std::make_shared<CurrencyRewardAcceptor>(AddMoneyType::TLE)) {
  // The table is keyed by the exact class of the reward. Process looks up the object's own type,
  // so a class derived from one of these needs its own entry.
  _rewardStrategy[typeid(EmptyReward)] = std::make_shared<EmptyRewardAcceptor>();
  // The table and _currencyAcceptor share one object, so the IsGameplayEarning flag that
  // TryClaimRewards sets on the member is seen by the payment made through the table.
  _rewardStrategy[typeid(CurrencyReward)] = _currencyAcceptor;
  _rewardStrategy[typeid(CarReward)] =
      std::make_shared<CarRewardAcceptor>(false, CarContentAction::EventRevard);
  _rewardStrategy[typeid(CarTuningReward)] = std::make_shared<CarTuningRewardAcceptor>(false);
  _rewardStrategy[typeid(FuelReward)] = std::make_shared<FuelRewardAcceptor>();
}

// The flag is set before the data is checked, so the first call is the only one that can fill the
// tables. The thresholds should have been through TleService::Checked by then, since GetMaxScore
// relies on their order.
void RewardsTLEController::Initialize(const TleRemoteData* remote) {
  if (_isInitialized) return;
  _isInitialized = true;
  if (remote == nullptr || !remote->IsEnable) return;
  const CarTuningsHelper::GameItemToTuningInfoMap& items = CarTuningsHelper::GetGameItemToTuningInfoMap();
  for (const TleItem& entry : remote->TLEItem) {
    rewardsData[entry.EventId] = entry.ScoreThresholdForReward;
    for (ScoreThreshold& threshold : rewardsData[entry.EventId]) {
      if (threshold.RewardInfo.type != RewardType::CarTuning) continue;
      const auto* part = dynamic_cast<const CarTuningReward*>(threshold.RewardInfo.CachedValue().get());
      if (part == nullptr) continue;
      const auto it = items.find(part->partID);
      if (it == items.end()) continue;
      // The first event to offer a part keeps it: emplace does not replace an existing entry when
      // a second event lists the same part.
      partToTLETypeData.emplace(part->partID, entry.EventId);
      // One item can stand for several tuning elements, and each that is not free is marked as
      // unlocked by an event. Free ones keep the unlock type they have.
      for (BaseTuningInfo* element : it->second)
        if (element != nullptr && !element->IsFree()) element->SetUnlockType(UnlockType::TLE);
    }
  }
}

// Returns a reference, so an unknown event needs a list that outlives the call; the static empty
// one serves for that.
const std::vector<ScoreThreshold>& RewardsTLEController::GetThresholds(TLEType type) const {
  static const std::vector<ScoreThreshold> kEmptyThresholds;
  const auto it = rewardsData.find(type);
  return it != rewardsData.end() ? it->second : kEmptyThresholds;
}

// The last threshold is the highest because the list is kept in rising order. An event that is
// unknown or has no thresholds gives 0.
int RewardsTLEController::GetMaxScore(TLEType type) const {
  const std::vector<ScoreThreshold>& thresholds = GetThresholds(type);
  return thresholds.empty() ? 0 : thresholds.back().Score;
}

// Checks that a car or part still exists in the catalogue before it is granted. The name comes
// from the remote settings or from an old save, either of which may know items that this build
// does not. Other kinds of reward carry no such name and pass. A catalogue that cannot be loaded
// counts as one without the item.
bool RewardsTLEController::KnownClaim(const IReward& reward) {
  if (const auto* car = dynamic_cast<const CarReward*>(&reward)) {
    const CarDataChecker* checker = CarDataChecker::instance();
    std::shared_ptr<CarData> catalogue = checker != nullptr ? checker->AllCars : nullptr;
    if (!catalogue) catalogue = CarData::Load();
    CarInfo* info = nullptr;
    if (catalogue && catalogue->TryGetCarInfoByKey(car->car, info)) return true;
    TleService::Logger().Warning("Event reward car " + car->car + " is not in the catalogue: skipped.");
    return false;
  }
  if (const auto* part = dynamic_cast<const CarTuningReward*>(&reward)) {
    if (const std::shared_ptr<GameItemsLibrary> library = GameItemsLibrary::Load())
      for (const GameItemInfoPtr& item : library->AvailableItems())
        if (item && item->ID() == part->partID) return true;
    TleService::Logger().Warning("Event reward item " + part->partID + " is not in the catalogue: skipped.");
    return false;
  }
  return true;
}

// Hands the reward to the acceptor for its class. A null reward is ignored, while a class without
// an acceptor throws; both callers, TryClaimRewards and RestoreUnlocks, catch that for each reward
// separately.
void RewardsTLEController::Process(const IReward* reward) {
  if (reward == nullptr) return;
  // Dereferencing inside typeid gives the class of the actual object, not IReward, and that is
  // what the table is keyed by.
  const auto it = _rewardStrategy.find(typeid(*reward));
  if (it == _rewardStrategy.end())
    throw NotSupportedException("No acceptor found for reward type: " + std::string(reward->KindName()));
  it->second->Accept(reward);
}

// Pays each threshold above previousScore and up to currentScore inclusive. Going from 90 to 250
// with thresholds at 100, 200 and 300 pays 100 and 200; the next call starts from 250, so neither
// is paid twice. Returns true if at least one reward was paid, and granted, which may be null,
// then lists them. It is emptied first, even when nothing is due.
bool RewardsTLEController::TryClaimRewards(TLEType type, DataContainer* save, int previousScore,
                                           int currentScore, std::vector<std::shared_ptr<IReward>>* granted,
                                           bool isGameplayEarning) {
  if (granted != nullptr) granted->clear();
  const auto it = rewardsData.find(type);
  if (save == nullptr || previousScore >= currentScore || it == rewardsData.end()) return false;
  bool paid = false;
  for (ScoreThreshold& threshold : it->second) {
    if (threshold.Score <= previousScore || threshold.Score > currentScore) continue;
    const std::shared_ptr<IReward> reward = threshold.RewardInfo.CachedValue();
    if (!reward || reward->KindName() == "EmptyReward") {
      TleService::Logger().Warning(engine::FormatString("Threshold {0} of event {1} contains no reward.",
                                                        threshold.Score, ToString(type)));
      continue;
    }
    if (!KnownClaim(*reward)) continue;
    // A reward that cannot be granted stays unclaimed; the later ones are still paid.
    _currencyAcceptor->IsGameplayEarning = isGameplayEarning;
    try {
      Process(reward.get());
    } catch (const std::exception& error) {
      // The acceptor outlives this call, so the flag goes back to true on the failing path as well
      // as after a payment. Otherwise a later payment would inherit the false of this one.
      _currencyAcceptor->IsGameplayEarning = true;
      TleService::Logger().Error(engine::FormatString("Threshold {0} of event {1} could not be paid: {2}",
                                                      threshold.Score, ToString(type), error.what()));
      continue;
    }
    _currencyAcceptor->IsGameplayEarning = true;
    if (dynamic_cast<const CarReward*>(reward.get()) != nullptr) {
      FirebaseAnalytic::TLERewards(TLERewardsType::Car, type, 0);
    } else if (dynamic_cast<const CarTuningReward*>(reward.get()) != nullptr) {
      FirebaseAnalytic::TLERewards(TLERewardsType::Tuning, type, 0);
    } else if (const auto* money = dynamic_cast<const CurrencyReward*>(reward.get())) {
      FirebaseAnalytic::TLERewards(TLERewardsType::Coins, type, money->amount);
    }
    // Noted only once Process has returned, so a grant that threw leaves no claim behind and
    // RestoreUnlocks will not hand it out later.
    RememberUnlock(*save, threshold.Score, *reward);
    if (granted != nullptr) granted->push_back(reward);
    paid = true;
  }
  return paid;
}

// Stores the item's id under a prefix followed by the threshold's score, so a car won at 500 is
// kept under the car prefix plus "500". Each event has its own record, so equal scores in two
// events do not clash. Currency and fuel are deliberately absent from the record: restoring them
// would pay them again.
void RewardsTLEController::RememberUnlock(DataContainer& save, int score, const IReward& reward) {
  if (const auto* car = dynamic_cast<const CarReward*>(&reward)) {
    save.Set(std::string(ClaimedCarKeyPrefix) + std::to_string(score), car->car);
  } else if (const auto* part = dynamic_cast<const CarTuningReward*>(&reward)) {
    save.Set(std::string(ClaimedTuningKeyPrefix) + std::to_string(score), part->partID);
  }
}

// Grants again the cars and parts noted in a record. It runs when the remote settings arrive and
// after later reloads, so the acceptors have to cope with items the player already owns.
void RewardsTLEController::RestoreUnlocks(const DataContainer& save) {
  for (const auto& [key, value] : save.StringValues()) {
    // An empty value is how ResetGrantedItemsAbove marks a claim as withdrawn.
    if (value.empty()) continue;
    // The try block sits inside the loop, so one item that cannot be granted does not hold back
    // the others.
    try {
      if (key.starts_with(ClaimedCarKeyPrefix)) {
        const CarReward car(value);
        if (KnownClaim(car)) Process(&car);
      } else if (key.starts_with(ClaimedTuningKeyPrefix)) {
        const CarTuningReward part(value);
        if (KnownClaim(part)) Process(&part);
      }
    } catch (const std::exception& error) {
      TleService::Logger().Error("Claimed " + value + " could not be restored: " + error.what());
    }
  }
}

// Looks for a car first and then for a part at this score. An empty result means no item is noted
// there, either because the claim was withdrawn or because the reward left no note.
std::string RewardsTLEController::GetGrantedItemId(const DataContainer& save, int score) {
  std::string value;
  if (save.Get(std::string(ClaimedCarKeyPrefix) + std::to_string(score), value) && !value.empty())
    return value;
  if (save.Get(std::string(ClaimedTuningKeyPrefix) + std::to_string(score), value) && !value.empty())
    return value;
  return {};
}

// Withdraws claims by overwriting them with empty strings, which the readers treat as absent. With
// thresholds at 100 and 200 and a score of 150, only the entries for 200 are cleared. Entries at
// scores that are no longer in the event's list are left alone.
void RewardsTLEController::ResetGrantedItemsAbove(TLEType type, DataContainer& save, int score) const {
  for (const ScoreThreshold& threshold : GetThresholds(type)) {
    if (threshold.Score <= score) continue;
    save.Set(std::string(ClaimedCarKeyPrefix) + std::to_string(threshold.Score), std::string());
    save.Set(std::string(ClaimedTuningKeyPrefix) + std::to_string(threshold.Score), std::string());
  }
}

// ---- TleService: life cycle ----

TleService::TleService() = default;
TleService::~TleService() = default;

// The controller must exist before the subscription, because the callback uses it straight away.
// The callback captures this, so Dispose drops the subscription.
void TleService::Prepare() {
  rewardsTLEController = std::make_unique<RewardsTLEController>();
  _remoteComplete = RemoteConfigService::OnComplete().Subscribe([this] { OnRemoteComplete(); });
}

void TleService::Initialize() { Logger().Log("TleService initialized"); }

void TleService::Dispose() {
  Save();
  _remoteComplete.Reset();
}

void TleService::AskForQuests() { GameContext::RequestQuests(); }

// Returns the settings with entries outside the known id range and repeated events removed, and
// with each list of thresholds strictly rising and above zero. GetMaxScore and GetTargetScore
// depend on that order when they take the last threshold as the goal.
TleRemoteData TleService::Checked(tarn::TleRemoteData data) {
  std::vector<TleItem> kept;
  for (TleItem& entry : data.TLEItem) {
    const int id = static_cast<int>(entry.EventId);
    if (id < 1 || id > 5) {
      Logger().Warning(engine::FormatString("Event id {0} is not an event: its entry is dropped.", id));
      continue;
    }
    const bool duplicate = std::any_of(kept.begin(), kept.end(),
                                       [&entry](const TleItem& k) { return k.EventId == entry.EventId; });
    if (duplicate) {
      Logger().Warning("Event " + ToString(entry.EventId) + " is listed twice: the first entry is kept.");
      continue;
    }
    std::vector<ScoreThreshold> thresholds;
    // Only a kept threshold moves this mark. From 100, 80, 90, 120 the result is 100 and 120,
    // since 80 and 90 are both compared with 100. Starting at 0 also rejects a first threshold of
    // 0 or less.
    int previous = 0;
    for (ScoreThreshold& threshold : entry.ScoreThresholdForReward) {
      if (!ThresholdUsable(threshold, previous, entry.EventId)) continue;
      previous = threshold.Score;
      thresholds.push_back(std::move(threshold));
    }
    entry.ScoreThresholdForReward = std::move(thresholds);
    kept.push_back(std::move(entry));
  }
  data.TLEItem = std::move(kept);
  return data;
}

// May run more than once, so the steps below add what is missing and do not rebuild existing
// events. Listeners of _onInitialize are called for any valid section, whether the events are
// switched on or off.
void TleService::OnRemoteComplete() {
  _isRemotesDone = true;
  // Done before the settings are examined, so the player gets won items back even when the section
  // is missing or the events are switched off.
  RestoreClaimedUnlocks();

  TleRemoteSettings* section = nullptr;
  if (!ServiceContext::TryGetRemoteConfig(section) || section == nullptr || !section->tleRemote_cfg) {
    Logger().Error("Remote config TleRemoteSettings not valid");
    AskForQuests();
    _isActive = false;
    return;
  }
  TleRemoteData = Checked(*section->tleRemote_cfg);
  _isActive = TleRemoteData->IsEnable;
  rewardsTLEController->Initialize(&*TleRemoteData);
  if (!TleRemoteData->IsEnable) {
    AskForQuests();
    _onInitialize.Invoke();
    return;
  }

  if (!Configs) Configs = engine::Resources::Load<TLEConfigs>(PATH_CONFIGS);
  // An empty configuration takes the place of a missing one, so Configs is not null once this
  // point is passed.
  if (!Configs) {
    Logger().Error("No event configuration at " + std::string(PATH_CONFIGS));
    Configs = std::make_shared<TLEConfigs>();
  }
  for (const TleItem& entry : TleRemoteData->TLEItem) {
    // An event that already exists keeps the entry and the record it was built with.
    if (allEvents.contains(entry.EventId)) continue;
    // Fills the slot in Saves that the next line passes on; without this call a new event would be
    // built around a null record.
    GetSave(entry.EventId);
    allEvents[entry.EventId] = std::make_unique<TLEEvent>(entry, Saves[entry.EventId]);
    allEventsOrder.push_back(entry.EventId);
  }
  // Adds the active types in the order of the settings, leaving out those without a built event
  // and those already listed.
  for (const TLEType type : TleRemoteData->ActiveTleItems)
    if (allEvents.contains(type) &&
        std::find(ActiveEvents.begin(), ActiveEvents.end(), type) == ActiveEvents.end())
      ActiveEvents.push_back(type);

  if (const CarDataChecker* checker = CarDataChecker::instance()) {
    for (const std::shared_ptr<CarInfoSO>& car : checker->GetTLECars()) {
      if (!car || !car->Info().ID()) continue;
      const ScriptableIDPtr& id = car->Info().ID();
      // GetTLEForCar searches the events built above, so this has to follow that loop. A car that
      // no event awards is stored with the type None.
      if (!CarRewardInfo.contains(id)) CarRewardInfo[id] = GetTLEForCar(id);
      engine::Debug::Log(
          engine::FormatString("TLE Car: {0} - Event: {1}", id->ID(), ToString(CarRewardInfo[id])));
    }
  }

  if (TleRemoteData->IsEnergyEnabled) {
    // A run costs at least one unit of energy: a remote value of 0 or below becomes 1.
    EnergyPerRun = TleRemoteData->EnergyForOneRace > 1 ? TleRemoteData->EnergyForOneRace : 1;
    if (EnergyService* energy = ServiceContext::EnergyService())
      energy->RegisterModeSettings(ModeType::TLE, std::make_shared<BaseModeEnergySettings>(EnergyPerRun));
  }
  _onInitialize.Invoke();
}

// Copies the stored data into the existing records and keeps the pointers, because the events were
// built with those same shared records. Swapping in new objects would leave the events with the
// old scores.
void TleService::ReloadFromPrefs() {
  reloadedEventsBuffer.clear();
  for (const TLEType type : SavesOrder) {
    const std::shared_ptr<DataContainer>& save = Saves[type];
    if (!save) continue;
    const std::shared_ptr<DataContainer> stored = LoadSave(type);
    save->CopyFrom(stored.get());
    reloadedEventsBuffer.push_back(type);
  }
  // Listeners are called after all records are fresh, so one that asks for another event's score
  // does not see an old value. The separate buffer also lets a listener load a further record,
  // which extends SavesOrder, without disturbing this loop.
  for (const TLEType type : reloadedEventsBuffer) _onEventScoreChanged.Invoke(type);
  // Before the remote settings are in, this is left to OnRemoteComplete, which restores the items
  // itself.
  if (_isRemotesDone) RestoreClaimedUnlocks();
}

// ---- queries ----

TLEEvent* TleService::FindEvent(TLEType type) const {
  const auto it = allEvents.find(type);
  return it != allEvents.end() ? it->second.get() : nullptr;
}

bool TleService::TryGetTLEData(TLEType type, ITLE*& data) const {
  data = FindEvent(type);
  return data != nullptr;
}

// The pointer leads into TleRemoteData, so it must not be kept past the next OnRemoteComplete,
// which replaces that data.
const TleItem* TleService::GetTleItemInfo(TLEType type) const {
  if (!TleRemoteData) return nullptr;
  for (const TleItem& entry : TleRemoteData->TLEItem)
    if (entry.EventId == type) return &entry;
  return nullptr;
}

bool TleService::IsInActiveList(TLEType type) const {
  if (!TleRemoteData) return false;
  const std::vector<TLEType>& active = TleRemoteData->ActiveTleItems;
  return std::find(active.begin(), active.end(), type) != active.end();
}

// Returns the configured points for one advert, or 0 when the event is unknown or its bonus is of
// another kind. The amount added to the score can be smaller when the score is near MaxScore.
int TleService::RewardedComplete(TLEType type) {
  TLEEvent* event = FindEvent(type);
  if (event == nullptr) return 0;
  const auto* ads = dynamic_cast<const ADSTLEBonusSettings*>(event->CachedBonus().get());
  if (ads == nullptr) return 0;
  AddScore(type, ads->pointsPerAd, TLEPointEarnType::Reward);
  return ads->pointsPerAd;
}

// The first event in building order that awards the car wins, and None means that no event does.
TLEType TleService::GetTLEForCar(const ScriptableIDPtr& identity) const {
  if (!identity) return TLEType::None;
  for (const TLEType type : allEventsOrder) {
    // FindEvent needs no null check here: a type enters allEventsOrder only together with its
    // event in allEvents.
    for (const ScoreThreshold& threshold : FindEvent(type)->Info()->ScoreThresholdForReward) {
      if (threshold.RewardInfo.type != RewardType::Car) continue;
      std::shared_ptr<IReward> reward;
      if (!threshold.RewardInfo.TryGetValue(reward)) continue;
      if (const auto* car = dynamic_cast<const CarReward*>(reward.get()); car && car->car == identity->ID())
        return type;
    }
  }
  return TLEType::None;
}

// ---- the schedule ----

bool TleService::IsEventActive(TLEType type) const {
  // An event runs today when it has been built, the settings list it as active, and today's
  // weekday is among its days.
  const TLEEvent* event = FindEvent(type);
  if (!IsInActiveList(type) || event == nullptr) return false;
  const engine::DayOfWeek today = TimeService::DayOfWeek();
  const std::vector<engine::DayOfWeek>& days = event->Info()->EventActiveDays;
  return std::find(days.begin(), days.end(), today) != days.end();
}

std::vector<engine::DayOfWeek> TleService::GetActiveDays(TLEType type) const {
  const TLEEvent* event = FindEvent(type);
  return event != nullptr ? event->Info()->EventActiveDays : std::vector<engine::DayOfWeek>{};
}

// Counts the listed days that follow dayFrom without a gap; dayFrom itself is neither counted nor
// checked. With days 2, 3 and 4 and a start of 2, days 3 and 4 match and 5 does not, which gives
// 2.
int TleService::DaysDuration(const std::vector<engine::DayOfWeek>& days, int dayFrom) {
  int count = 0;
  // Not modulo 7: a run never continues from Saturday into Sunday.
  for (int day = dayFrom + 1; count < 6; ++day) {
    const bool listed = std::any_of(days.begin(), days.end(),
                                    [day](engine::DayOfWeek d) { return static_cast<int>(d) == day; });
    if (!listed) break;
    ++count;
  }
  return count;
}

// Time left until the midnight that opens the next listed day, today excluded. On weekday 5 at
// 18:00 with day 1 listed, k is 3, and three days less 18 hours leaves 2 days and 6 hours. An
// empty list gives the same weekday next week.
engine::TimeSpan TleService::StartFrom(const std::vector<engine::DayOfWeek>& days,
                                       const engine::DateTime& from) {
  const int weekday = static_cast<int>(from.DayOfWeek());
  int smallest = 7;
  for (const engine::DayOfWeek day : days) {
    // The remainder of a negative number is negative in C++, so 7 is added before the second
    // remainder: 1 - 5 gives -4, then 3.
    int k = ((static_cast<int>(day) - weekday) % 7 + 7) % 7;
    // Today's own weekday means the next occurrence, a full week ahead.
    if (k == 0) k = 7;
    smallest = std::min(smallest, k);
  }
  return (from.Date() + engine::TimeSpan(smallest * kTicksPerDay)) - from;
}

int TleService::CalculateEventDaysDuration(TLEType type, engine::DayOfWeek dayFrom) const {
  return DaysDuration(GetActiveDays(type), static_cast<int>(dayFrom));
}

// Time left until the end of the current run of days, assuming that from falls on one of them. The
// extra day covers the rest of today: on day 2 at 20:00 with days 2 and 3 listed, n is 1, and 48
// hours less 20 leaves 28.
engine::TimeSpan TleService::GetEventEndDate(TLEType type, const engine::DateTime& from) const {
  const int n = CalculateEventDaysDuration(type, from.DayOfWeek());
  return (from.Date() + engine::TimeSpan((n + 1) * kTicksPerDay)) - from;
}

engine::TimeSpan TleService::GetEventStartDate(TLEType type, const engine::DateTime& from) const {
  return StartFrom(GetActiveDays(type), from);
}

// ---- scores and saves ----

std::string TleService::EventSaveKey(TLEType type) {
  // Stored progress is found by this key alone, so changing its form or the text of a type's name
  // would leave existing records unread.
  return engine::FormatString("{0}Data_{1}", ConstValue::_TLEKey, ToString(type));
}

// Reads a record from preferences without placing it in Saves. A missing, empty or unreadable
// entry gives a new record, so the result is not null.
std::shared_ptr<DataContainer> TleService::LoadSave(TLEType type) const {
  const std::string key = EventSaveKey(type);
  const std::string text =
      engine::PlayerPrefs::HasKey(key) ? engine::PlayerPrefs::GetString(key) : std::string();
  if (text.empty()) return NewRecord();
  try {
    auto record = std::make_shared<DataContainer>(engine::JsonUtility::FromJson<DataContainer>(text));
    return record;
  } catch (const std::exception&) {
    // Kept aside, as the career keeps its record, before the next save replaces it.
    PrefsWriteRule::WriteString(key + "Backup", text, {.synchronised = false});
    Logger().Warning(engine::FormatString("Broken save for {0}, a new one is created.", ToString(type)));
    return NewRecord();
  }
}

// Loads the record on first use and adds the type to SavesOrder, the list that Save and
// ReloadFromPrefs walk. Saves keeps ownership of the returned record.
DataContainer* TleService::GetSave(TLEType type) {
  std::shared_ptr<DataContainer>& slot = Saves[type];
  if (!slot) {
    slot = LoadSave(type);
    if (std::find(SavesOrder.begin(), SavesOrder.end(), type) == SavesOrder.end()) SavesOrder.push_back(type);
  }
  return slot.get();
}

void TleService::Save() {
  bool written = false;
  for (const TLEType type : SavesOrder) {
    const std::shared_ptr<DataContainer>& save = Saves[type];
    if (!save) continue;
    const std::string key = EventSaveKey(type);
    const std::string text = ToJson(*save);
    // Unchanged text is skipped, so it is neither marked for the cloud nor a cause to flush the
    // preferences.
    if (engine::PlayerPrefs::HasKey(key) && engine::PlayerPrefs::GetString(key) == text) continue;
    engine::PlayerPrefs::SetString(key, text);
    ProgressCloudSyncService::MarkStringChanged(key);
    written = true;
  }
  if (written) engine::PlayerPrefs::Save();
}

// For an event whose record is not loaded, this parses the stored text on each call and does not
// keep the result, as a const method cannot fill Saves.
int TleService::GetScore(TLEType type) const {
  if (const auto it = Saves.find(type); it != Saves.end() && it->second) return ScoreOf(*it->second);
  return ScoreOf(*LoadSave(type));
}

// Adds points to an event that has been built; for others it warns and changes nothing. The new
// score goes into the record before rewards are claimed, and Save comes after, so the score and
// the notes of won items are written together. Score listeners are told last.
void TleService::AddScore(TLEType type, int amount, TLEPointEarnType earnType) {
  if (FindEvent(type) == nullptr) {
    Logger().Warning(engine::FormatString("Event with ID {0} not found.", ToString(type)));
    return;
  }
  DataContainer* save = GetSave(type);
  const int old = ScoreOf(*save);
  FirebaseAnalytic::TLEPointsEarn(earnType, type, amount);
  // The sum is formed in 64 bits, so a large amount is cut to MaxScore and does not wrap around.
  const int now = Saturated(static_cast<std::int64_t>(old) + amount);
  save->Set(ScoreKey, now);
  // The last argument is true for points from a race alone, so currency won through other points,
  // such as those for adverts, is not marked as a gameplay earning.
  if (rewardsTLEController->TryClaimRewards(type, save, old, now, &grantedRewardsBuffer,
                                            earnType == TLEPointEarnType::Race))
    _onRewardsGranted.Invoke(type, grantedRewardsBuffer);
  Save();
  _onEventScoreChanged.Invoke(type);
}

int TleService::GetTargetScore(TLEType type) const {
  const TLEEvent* event = FindEvent(type);
  if (event == nullptr) {
    Logger().Warning(engine::FormatString("Event with ID {0} not found.", ToString(type)));
    // An unknown event gets the highest possible goal, so it does not look finished to a caller
    // that compares scores.
    return MaxScore;
  }
  const std::vector<ScoreThreshold>& thresholds = event->Info()->ScoreThresholdForReward;
  return thresholds.empty() ? 0 : thresholds.back().Score;
}

// An event without thresholds has a target of 0 and so counts as complete from the start.
bool TleService::IsEventComplete(TLEType type) const {
  if (FindEvent(type) == nullptr) {
    Logger().Warning(engine::FormatString("Event with ID {0} not found.", ToString(type)));
    return false;
  }
  return GetScore(type) >= GetTargetScore(type);
}

void TleService::RestoreClaimedUnlocks() {
  // The key is checked first because GetSave would otherwise create and register an empty record
  // for events that were never played, and Save would then write it.
  for (const TLEType type : AllTypes())
    if (engine::PlayerPrefs::HasKey(EventSaveKey(type))) rewardsTLEController->RestoreUnlocks(*GetSave(type));
}

}  // namespace tarn
