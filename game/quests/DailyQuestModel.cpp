#include "game/quests/DailyQuestModel.h"

#include <utility>

namespace tarn {

DailyQuestModel::DailyQuestModel(DailyQuestConfigCatalogSE catalog,
                                 std::shared_ptr<tarn::DailyQuestsData> data)
    : _catalog(std::move(catalog)), _dailyQuestsData(std::move(data)) {}

// Quest validation, rewards and countdowns start here once the quests exist.
void DailyQuestModel::Initialize() {}

}  // namespace tarn
