/*
 * Matches a reward to a view able to show it, by the reward's runtime type. Each TryDisplayReward
 * makes its checks first, then fills its label or icon and switches its object on, so a refusal
 * leaves the view untouched. The views do not switch themselves off here; that is left to the
 * caller.
 */
#include "game/modes/career/RewardView.h"

#include <algorithm>

#include "engine/text/Format.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceResources.h"
#include "game/modes/career/CareerAdditionalRewardsVisualData.h"
#include "game/remote/sections/CareerSections.h"
#include "game/tuning/CarTuningsHelper.h"

namespace tarn {

bool CurrencyRewardView::TryDisplayReward(const IReward* reward) {
  // Casting a null reward gives null, so it is refused like a reward of another kind.
  const auto* money = dynamic_cast<const CurrencyReward*>(reward);
  if (money == nullptr) return false;
  if (engine::ui::TextLabel* label = _amountText.Get())
    label->SetText(engine::FormatString("<sprite index=0>{0}", money->amount));
  gameObject()->SetActive(true);
  return true;
}

bool SimpleCarRewardView::TryDisplayReward(const IReward* reward) {
  if (dynamic_cast<const CarReward*>(reward) == nullptr) return false;
  CareerCarRewardParams* params = nullptr;
  // When the config section cannot be had, the text falls back to newCarKey.
  const bool byCurrency =
      ServiceContext::TryGetRemoteConfig(params) && params != nullptr && params->CareerCarsByCurrency;
  if (engine::ui::LocalizedLabel* label = text.Get()) label->SetKey(byCurrency ? unlockCarKey : newCarKey);
  gameObject()->SetActive(true);
  return true;
}

bool CareerAdditionalRewardView::TryDisplayReward(const IReward* reward) {
  const auto* part = dynamic_cast<const CarTuningReward*>(reward);
  if (part == nullptr) return false;
  // With the filter on, a part whose type cannot be found is refused, and so is every part while
  // _allowedTypes is empty.
  if (_allowSpecificType) {
    TuningType type = TuningType::combine;
    if (!CarTuningsHelper::TryGetGameItemType(part->partID, type)) return false;
    if (std::find(_allowedTypes.begin(), _allowedTypes.end(), type) == _allowedTypes.end()) return false;
  }
  std::shared_ptr<CareerAdditionalRewardsVisualData> data = visualData;
  if (!data)
    if (const ServiceResources* resources = ServiceResources::Instance())
      data = resources->CareerAdditionalRewardsVisualData;
  // Without visual data the icon stays as it was, yet the reward still counts as shown.
  if (engine::ui::Image* icon = _icon.Get(); icon != nullptr && data) {
    icon->SetSprite(_useCategoryIcon ? data->GetItemCategoryIcon(part->partID)
                                     : CareerAdditionalRewardsVisualData::GetIcon(
                                           data->_iconsPath + part->partID, data->_defaultItemIcon));
  }
  gameObject()->SetActive(true);
  return true;
}

// List order matters: a view limited to some part types has to stand before an unrestricted one,
// or the latter takes the part first.
bool DisplayWithFirstView(const std::vector<engine::Ref<RewardView>>& views, const IReward* reward) {
  for (const engine::Ref<RewardView>& view : views)
    if (RewardView* live = view.Get(); live != nullptr && live->TryDisplayReward(reward)) return true;
  return false;
}

}  // namespace tarn
