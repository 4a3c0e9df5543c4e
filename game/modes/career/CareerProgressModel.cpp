#include "game/modes/career/CareerProgressModel.h"

#include <exception>
#include <utility>

#include "engine/json/JsonUtility.h"

namespace tarn {

std::optional<CareerSaveData> CareerSaveData::Parse(std::string_view text) {
  try {
    CareerSaveData record = engine::JsonUtility::FromJson<CareerSaveData>(text);
    // A negative place would index outside the ladder.
    if (record.currentLevel < 0 || record.currentStage < 0) return std::nullopt;
    return record;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

CareerProgressModel::CareerProgressModel(CareerSaveData saveData, std::vector<CareerLevelData> levels)
    : SaveData(saveData), levels(std::move(levels)) {}

void CareerProgressModel::Reload(CareerSaveData saveData, std::vector<CareerLevelData> newLevels) {
  SaveData = saveData;
  levels = std::move(newLevels);
}

void CareerProgressModel::CompleteStage() {
  const int level = SaveData.currentLevel;
  if (level < 0 || level >= static_cast<int>(levels.size())) return;
  CareerLevelData& current = levels[static_cast<std::size_t>(level)];
  const int stage = SaveData.currentStage;
  if (stage < 0 || stage >= static_cast<int>(current.CareerStageDatas.size())) return;
  current.CareerStageDatas[static_cast<std::size_t>(stage)].IsCompleted = true;
  OnStageCompleted.Invoke(current, stage);
  if (current.IsCompleted()) {
    SaveData.currentLevel = level + 1;
    SaveData.currentStage = 0;
    if (SaveData.currentLevel < static_cast<int>(levels.size()))
      levels[static_cast<std::size_t>(SaveData.currentLevel)].IsLocked = false;
    OnLevelCompleted.Invoke(level);
    CompleteCareerCheck();
  } else {
    SaveData.currentStage = stage + 1;
  }
  OnSave.Invoke();
}

bool CareerProgressModel::CompleteCareerCheck() {
  if (SaveData.currentLevel < static_cast<int>(levels.size())) {
    isComplete = false;
    return false;
  }
  isComplete = true;
  OnCareerCompleted.Invoke();
  return true;
}

}  // namespace tarn
