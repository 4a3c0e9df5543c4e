#include "game/modes/career/RewardView.h"

#include "engine/localization/Localization.h"
#include "engine/ui/Text.h"
#include "game/core/ServiceContext.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/sections/CareerSections.h"

namespace tarn {

bool CurrencyRewardView::TryDisplayReward(const IReward* reward) {
  const auto* money = dynamic_cast<const CurrencyReward*>(reward);
  if (money == nullptr) return false;
  if (engine::ui::RichText* label = _amountText.Get()) label->SetText("<sprite index=0>{0}", money->amount);
  gameObject()->SetActive(true);
  return true;
}

bool SimpleCarRewardView::TryDisplayReward(const IReward* reward) {
  if (dynamic_cast<const CarReward*>(reward) == nullptr) return false;
  CareerCarRewardParams* params = nullptr;
  RemoteConfigService* remote = ServiceContext::RemoteConfigService();
  const bool byCurrency = remote != nullptr && remote->TryGetConfig(params) && params->CareerCarsByCurrency;
  const std::string& key = byCurrency ? unlockCarKey : newCarKey;
  if (engine::ui::RichText* label = text.Get())
    label->SetText(engine::Localization::GetTranslation(key, key));
  gameObject()->SetActive(true);
  return true;
}

bool CareerAdditionalRewardView::TryDisplayReward(const IReward* reward) {
  if (dynamic_cast<const CarTuningReward*>(reward) == nullptr) return false;
  gameObject()->SetActive(true);
  return true;
}

}  // namespace tarn
