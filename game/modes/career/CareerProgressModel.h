#pragma once

// The player's place on the career ladder: levels of stages, each stage one race
// against one bot. `CompleteStage` is the only step that moves the player on; the
// menu, the rewards, the statistics and the achievements follow it through the events.

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/json/Fields.h"
#include "game/remote/sections/CareerSections.h"

namespace tarn {

// The stored position on the ladder ("CareerSaveData").
struct CareerSaveData {
  int currentLevel = 0;  // equals the number of levels once the career is finished
  int currentStage = 0;  // the next stage to win inside the current level
  bool IsCompleteState = false;
  TARN_FIELDS(currentLevel, currentStage, IsCompleteState)
};

struct CareerStageData {
  int StageIndex = 0;
  bool IsCompleted = false;
  std::shared_ptr<StageRewardsData> RewardsInfo;  // shared with the reward table
};

struct CareerLevelData {
  int LevelIndex = 0;
  bool IsLocked = false;
  std::vector<CareerStageData> CareerStageDatas;
  // A level without stages counts as completed.
  bool IsCompleted() const {
    for (const CareerStageData& stage : CareerStageDatas)
      if (!stage.IsCompleted) return false;
    return true;
  }
};

class CareerProgressModel {
 public:
  CareerProgressModel() = default;
  CareerProgressModel(CareerSaveData saveData, std::vector<CareerLevelData> levels);

  engine::Event<const CareerLevelData&, int> OnStageCompleted;
  engine::Event<int> OnLevelCompleted;  // the index of the finished level
  engine::Event<> OnCareerCompleted;
  engine::Event<> OnSave;

  CareerSaveData SaveData;
  std::vector<CareerLevelData> levels;
  bool isComplete = false;

  int CurrentLevel() const { return SaveData.currentLevel; }
  int CurrentStage() const { return SaveData.currentStage; }
  bool IsComplete() const { return isComplete; }
  const std::vector<CareerLevelData>& Levels() const { return levels; }

  void CompleteStage();
  bool CompleteCareerCheck();
};

}  // namespace tarn
