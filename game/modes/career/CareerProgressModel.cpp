/*
 * Reads the stored place on the ladder strictly and moves it forward when a stage is won.
 * CompleteStage marks the stage, announces it, advances the stage or the level, and asks for the
 * save last, so the save handler finds the new place in the record.
 */
#include "game/modes/career/CareerProgressModel.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/json/JsonUtility.h"

namespace tarn {

std::optional<CareerSaveData> CareerSaveData::Parse(std::string_view text) {
  try {
    // Every field the game writes, of the type it writes: a record missing one, or
    // holding a text where a number belongs, is not one of the game's.
    const nlohmann::json json = nlohmann::json::parse(text);
    if (!json.is_object()) return std::nullopt;
    for (const char* place : {"currentLevel", "currentStage"}) {
      const auto it = json.find(place);
      if (it == json.end() || !it->is_number_integer()) return std::nullopt;
      // The range is checked before the conversion to int: 3000000000 is a valid JSON integer but
      // would not fit. The parser keeps non-negative numbers as unsigned, hence the two separate
      // tests.
      if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::numeric_limits<int>::max())
        return std::nullopt;
      if (!it->is_number_unsigned() && it->get<std::int64_t>() < std::numeric_limits<int>::min())
        return std::nullopt;
    }
    const auto state = json.find("IsCompleteState");
    if (state == json.end() || !state->is_boolean()) return std::nullopt;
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
  // isComplete keeps its former value until CompleteCareerCheck is called.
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
    // Winning the last level moves the place past the end: with ten levels, level 9 leads to 10.
    // There is then nothing to unlock, and the check below finds the career complete.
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

// Every call on a finished career raises the event again, so its listeners must bear repeats.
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
