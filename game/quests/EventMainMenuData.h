#pragma once

#include <string>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

// Which button template the main menu places for a quest ("Data/EventMainMenuData"):
// the menu's event button position reads these rows.
struct EventMainMenuData {
  struct ButtonData {
    int ID = 0;              // a quest ID
    std::string ButtonPath;  // resource path of the button template
    TARN_FIELDS(ID, ButtonPath)
  };
  std::vector<ButtonData> ButtonDatas;
  TARN_FIELDS(ButtonDatas)
};

}  // namespace tarn
