#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn {

struct PathData {
  std::string Path;  // resource path of the bot character's car template
  tarn::BotType BotType = tarn::BotType::None;
  TARN_FIELDS(Path, BotType)
};

// The car template of every bot character.
class HuntingBotsPath {
 public:
  static constexpr std::string_view AssetPath = "Career/HuntingBotsPath";

  std::vector<PathData> Data;
  TARN_FIELDS(Data)

  // The first entry of the type; the first entry's path when none matches, empty (logged)
  // for an empty table.
  std::string GetPath(tarn::BotType type) const;
};

}  // namespace tarn
