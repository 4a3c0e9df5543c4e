#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tarn::test {

// A remote configuration with the career's bots switched on, without catch-up, Angelica at
// 60 km/h in every stage: a race the stock car wins, whatever the traffic. Written into
// `dir`; returns the file's path.
inline std::filesystem::path WriteEasyBots(const std::filesystem::path& dir) {
  nlohmann::json stages = nlohmann::json::array();
  for (int i = 0; i < 4; ++i)
    stages.push_back(
        {{"difficulty", 0}, {"MaxAllowedSpeed", 60}, {"Acceleration", 6.0}, {"Deceleration", 8}});
  const nlohmann::json section = {
      {"careerBotsSettings_cfg",
       {{"IsAviliable", true},
        {"IsHardModeAviliable", false},
        {"CareerStageBotSettings", {{{"BotType", 0}, {"ComplexitySettings", stages}}}}}}};
  std::filesystem::path path = dir / "easy-bots.json";
  std::ofstream(path) << nlohmann::json{{"CareerBotsSettings", section.dump()}}.dump();
  return path;
}

}  // namespace tarn::test
