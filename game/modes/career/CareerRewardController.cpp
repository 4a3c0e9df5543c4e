/*
 * Prepares the career's rewards and grants them. Initialize clones the authored tables, registers
 * one acceptor per reward type and merges in the remote amounts and additional rewards.
 * CheckStageRewards walks a ladder to restore what completed stages gave and to note which stage
 * gives each part, while OnStageCompleted grants a newly won stage. Both hand rewards to Process,
 * which finds no acceptor until Initialize has run.
 */
#include "game/modes/career/CareerRewardController.h"

#include <exception>
#include <string>

#include "engine/core/Debug.h"
#include "engine/text/Format.h"
#include "game/base/IService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceResources.h"
#include "game/tuning/CarTuningsHelper.h"

namespace tarn {

CareerRewardController::CareerRewardController() : Logger(IService::Create("CareerManagerService")) {}

void CareerRewardController::Initialize() {
  // A second run would clone the tables again, and ladder stages still holding rewards from the
  // first clone would no longer share them with the table.
  if (_isInitialized) return;
  _isInitialized = true;
  // Working copies: the authored assets stay as authored for the whole run.
  if (const ServiceResources* resources = ServiceResources::Instance()) {
    if (resources->CareerLevelsDatas) rewardsData = resources->CareerLevelsDatas->Clone();
    if (resources->CareerAdditionalRewardsData)
      additionalRewardsData = resources->CareerAdditionalRewardsData->Clone();
  }
  if (rewardsData.AvailableRewards().empty())
    Logger.Error("The career reward table is missing or empty: the career has no levels");

  // Keeps its default values when there is no remote config, so the code below needs no null
  // check.
  CareerAdditionalRewardsRemoteConfig additional;
  CareerAdditionalRewardsRemoteConfig* remoteAdditional = nullptr;
  if (ServiceContext::TryGetRemoteConfig(remoteAdditional) && remoteAdditional != nullptr)
    additional = *remoteAdditional;
  IsAdditionalRewardsEnabled = additional.isEnabled;

  bool carsByCurrency = false;
  CareerCarRewardParams* carParams = nullptr;
  if (ServiceContext::TryGetRemoteConfig(carParams) && carParams != nullptr)
    carsByCurrency = carParams->CareerCarsByCurrency;
  else
    engine::Debug::LogError("Remote config CareerCarRewardParams not valid");

  // Keyed by exact type: a class derived from one of these rewards would not be found and needs an
  // entry of its own.
  _rewardStrategy.clear();
  _rewardStrategy.emplace(typeid(EmptyReward), std::make_unique<EmptyRewardAcceptor>());
  auto money = std::make_unique<CurrencyRewardAcceptor>(AddMoneyType::Career);
  money->IsGameplayEarning = true;
  _rewardStrategy.emplace(typeid(CurrencyReward), std::move(money));
  _rewardStrategy.emplace(typeid(CarReward),
                          std::make_unique<CarRewardAcceptor>(carsByCurrency, CarContentAction::Career));
  // The flag is passed negated: unlockItemForFree set to true hands the acceptor false.
  _rewardStrategy.emplace(typeid(CarTuningReward),
                          std::make_unique<CarTuningRewardAcceptor>(!additional.unlockItemForFree));

  // The result is not checked because a null pointer is accepted below and leaves the authored
  // amounts in place.
  CareersRewardsRemoteConfig* careersRewards = nullptr;
  ServiceContext::TryGetRemoteConfig(careersRewards);
  TryUpdateRewardsData(careersRewards, additional);
}

void CareerRewardController::TryUpdateRewardsData(const CareersRewardsRemoteConfig* careersRewards,
                                                  const CareerAdditionalRewardsRemoteConfig& additional) {
  const std::vector<CareerLevelRewardsRemoteData>* remoteLevels = nullptr;
  // A config without levels counts as absent. If the additional rewards are off as well, the
  // tables stay as cloned.
  if (careersRewards != nullptr && careersRewards->careerRewards_cfg.has_value() &&
      !careersRewards->careerRewards_cfg->LevelsData.empty())
    remoteLevels = &careersRewards->careerRewards_cfg->LevelsData;
  if (remoteLevels == nullptr && !additional.isEnabled) return;

  const auto& levels = rewardsData.AvailableRewards();
  for (std::size_t l = 0; l < levels.size(); ++l) {
    if (!levels[l]) continue;
    const auto& stages = levels[l]->stageRewards;
    for (std::size_t s = 0; s < stages.size(); ++s) {
      const std::shared_ptr<StageRewardsData>& stage = stages[s];
      if (!stage) continue;
      // Remote amounts go by position, one per stage. With Rewards {100, 200} for a level, stage 0
      // gets 100, stage 1 gets 200 and later stages keep their authored amounts, as do levels
      // beyond the end of the list.
      if (remoteLevels != nullptr && l < remoteLevels->size() && s < (*remoteLevels)[l].Rewards.size()) {
        // Every currency reward of the stage receives the same amount. This runs before the
        // additional rewards are appended, so currency among those keeps its own amount.
        for (std::size_t i = 0; i < stage->rewards.size(); ++i) {
          RewardInfo& info = stage->rewards[i];
          if (info.Type() != RewardType::Currency) continue;
          auto* currency = dynamic_cast<CurrencyReward*>(info.CachedValue().get());
          const int amount = (*remoteLevels)[l].Rewards[s];
          if (currency != nullptr && amount < 0) {
            // Paid out as it stands: a negative amount would take the player's money.
            Logger.Warning(
                engine::FormatString("CareersRewards careerRewards_cfg.LevelsData[{0}].Rewards[{1}] {2} "
                                     "refused: below 0, {3} stays",
                                     static_cast<int>(l), static_cast<int>(s), amount, currency->amount));
          } else if (currency != nullptr) {
            currency->SetAmount(amount);
          } else
            Logger.Error(engine::FormatString("Reward {0} for level {1}-{2} contains invalid data!",
                                              static_cast<int>(i), static_cast<int>(l), static_cast<int>(s)));
        }
      }
      if (!additional.isEnabled) continue;
      std::shared_ptr<StageRewardsData> extra;
      if (!additionalRewardsData.TryGetRewards(static_cast<int>(l), static_cast<int>(s), extra)) continue;
      for (RewardInfo& info : extra->rewards) {
        // Made once here, so the stage and the extra list hold the same reward object.
        info.CachedValue();
        stage->rewards.push_back(info);
      }
    }
  }
}

// Currency of a completed stage is deliberately passed over: this restores parts and cars, and
// granting money here would pay it again on each call.
void CareerRewardController::CheckStageRewards(const std::vector<CareerLevelData>& levels) {
  for (std::size_t l = 0; l < levels.size(); ++l) {
    for (std::size_t s = 0; s < levels[l].CareerStageDatas.size(); ++s) {
      const CareerStageData& stage = levels[l].CareerStageDatas[s];
      if (!stage.RewardsInfo) continue;
      for (RewardInfo& info : stage.RewardsInfo->rewards) {
        const std::shared_ptr<IReward> reward = info.CachedValue();
        if (!reward) continue;
        try {
          if (const auto* part = dynamic_cast<const CarTuningReward*>(reward.get())) {
            // When several stages give the same part, the last one visited stays on record: a part
            // at levels 1 and 3 is reported for level 3.
            _tuningRewardStages.insert_or_assign(part->partID,
                                                 Pair<int>(static_cast<int>(l), static_cast<int>(s)));
            // A part already won is granted again and keeps its unlock type; only parts still to
            // be won are marked below as career rewards.
            if (stage.IsCompleted) {
              Process(part);
              continue;
            }
            const CarTuningsHelper::GameItemToTuningInfoMap& map =
                CarTuningsHelper::GetGameItemToTuningInfoMap();
            const auto records = map.find(part->partID);
            if (records == map.end()) continue;
            // One item may have several tuning records, so each is marked. Free ones are left
            // alone, as marking them would tie a free part to the career.
            for (BaseTuningInfo* record : records->second)
              if (record != nullptr && !record->IsFree()) record->SetUnlockType(UnlockType::Career);
          } else if (stage.IsCompleted && dynamic_cast<const CarReward*>(reward.get()) != nullptr) {
            Process(reward.get());
          }
        } catch (const std::exception& e) {
          Logger.Error(engine::FormatString("Reward of level {0}-{1} not restored: {2}", static_cast<int>(l),
                                            static_cast<int>(s), e.what()));
        }
      }
    }
  }
}

// Grants every kind of reward, currency included, so it must run once per win, unlike the
// restoring pass above.
void CareerRewardController::OnStageCompleted(const CareerStageData& stage) {
  if (!stage.RewardsInfo || stage.RewardsInfo->rewards.empty()) return;
  for (RewardInfo& info : stage.RewardsInfo->rewards) {
    // One reward that cannot be granted must not cost the player the others.
    try {
      Process(info.CachedValue().get());
    } catch (const std::exception& e) {
      Logger.Error(engine::FormatString("Reward of stage {0} not granted: {1}", stage.StageIndex, e.what()));
    }
  }
}

// Picks the acceptor by the object's dynamic type, since typeid on a dereferenced polymorphic
// pointer looks at the actual object. Null is ignored, so a reward that could not be made is
// skipped. A missing acceptor throws, and both callers catch that for each reward, log it and go
// on with the next.
void CareerRewardController::Process(const IReward* reward) {
  if (reward == nullptr) return;
  const auto acceptor = _rewardStrategy.find(typeid(*reward));
  if (acceptor == _rewardStrategy.end())
    throw NotSupportedException("No acceptor found for reward type: " + std::string(reward->KindName()));
  acceptor->second->Accept(reward);
}

// Gives the level and stage, both counted from 0, as noted by CheckStageRewards. A level of -1
// means that no stage seen so far gives the part, so callers must test it before using the pair as
// an index.
Pair<int> CareerRewardController::GetPartRewardStage(std::string_view partID) const {
  const auto found = _tuningRewardStages.find(partID);
  return found != _tuningRewardStages.end() ? found->second : Pair<int>(-1, 0);
}

}  // namespace tarn
