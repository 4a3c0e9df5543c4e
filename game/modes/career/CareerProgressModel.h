#pragma once

// The player's place on the career ladder: levels of stages, each stage one race
// against one bot. `CompleteStage` is the only step that moves the player on; the
// menu, the rewards, the statistics and the achievements follow it through the events.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/json/Fields.h"
#include "game/remote/sections/CareerSections.h"

namespace tarn {

// The stored position on the ladder ("CareerSaveData").
struct CareerSaveData {
  int currentLevel = 0;          // equals the number of levels once the career is finished
  int currentStage = 0;          // the next stage to win inside the current level
  bool IsCompleteState = false;  // written as false; nothing reads it
  TARN_FIELDS(currentLevel, currentStage, IsCompleteState)

  // Further up the ladder: a greater level, or the same level and a greater stage.
  bool IsLaterThan(const CareerSaveData& other) const {
    return currentLevel > other.currentLevel ||
           (currentLevel == other.currentLevel && currentStage > other.currentStage);
  }
  // The stored text read back; none when it is not a readable record or names a
  // negative place (which no save ever writes).
  static std::optional<CareerSaveData> Parse(std::string_view text);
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

  // A stage was won; the record still names it while its rewards are granted.
  engine::Event<const CareerLevelData&, int> OnStageCompleted;
  engine::Event<int> OnLevelCompleted;  // the index of the finished level
  engine::Event<> OnCareerCompleted;
  engine::Event<> OnSave;

  CareerSaveData SaveData;  // the live record, the one that is saved
  std::vector<CareerLevelData> levels;
  bool isComplete = false;

  int CurrentLevel() const { return SaveData.currentLevel; }
  int CurrentStage() const { return SaveData.currentStage; }
  bool IsComplete() const { return isComplete; }
  const std::vector<CareerLevelData>& Levels() const { return levels; }

  // Marks the current stage won and advances; nothing when the career is finished or
  // the stage lies outside the current level.
  void CompleteStage();
  // Recomputes isComplete; raises OnCareerCompleted when the career is finished.
  bool CompleteCareerCheck();
  // Takes another record and ladder in place, so every subscriber stays; raises nothing.
  void Reload(CareerSaveData saveData, std::vector<CareerLevelData> newLevels);
};

// Declared with the model; nothing constructs it.
class CareerRaceSettings {
 public:
  explicit CareerRaceSettings(std::shared_ptr<CareerProgressModel> model) : _model(std::move(model)) {}
  std::optional<std::string_view> GetRaceTrace() const { return std::nullopt; }

 private:
  std::shared_ptr<CareerProgressModel> _model;
};

}  // namespace tarn
