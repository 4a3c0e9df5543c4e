#pragma once

#include <memory>

#include "game/quests/DailyQuestConfigSE.h"
#include "game/quests/DailyQuestsData.h"

namespace tarn {

// The seasonal quest model, built from a dated catalogue and the saved quest state.
// Its entry point keeps what it was given and runs nothing.
// pending: the seasonal quests, which run the model
class DailyQuestModel {
 public:
  // `data` is shared with the progress record, so the model's changes are saved with it.
  DailyQuestModel(DailyQuestConfigCatalogSE catalog, std::shared_ptr<tarn::DailyQuestsData> data);

  void Initialize();

  const DailyQuestConfigCatalogSE& Catalog() const { return _catalog; }
  tarn::DailyQuestsData* DailyQuestsData() const { return _dailyQuestsData.get(); }

 private:
  DailyQuestConfigCatalogSE _catalog;
  std::shared_ptr<tarn::DailyQuestsData> _dailyQuestsData;
};

}  // namespace tarn
