#pragma once

// The weekly events' templates, laid out as the engine's editor would: the race
// checkpoint, the race HUD and its parts, the result panel, one pop-up per event and
// the badge; and the main menu's schedule screen, badge row and open button.

#include <string>

#include "game/base/AnalyticsEnums.h"

namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

class TleScheduleUI;

class TleTemplates {
 public:
  static constexpr const char* CheckpointPath = "TLE/Checkpoint";
  static constexpr const char* GameplayUIPath = "UI/TLE/RaceGameplayUI";
  static constexpr const char* FinishPanelPath = "UI/TLE/RaceFinishPanel";
  static constexpr const char* CollectionFinalPanelPath = "UI/TLE/CollectionFinalPanel";
  static constexpr const char* CheckpointMarkPath = "UI/TLE/CheckpointMark";
  static constexpr const char* OpponentIconPath = "UI/TLE/OpponentIcon";
  static constexpr const char* LeaderboardRowPath = "UI/TLE/LeaderboardRow";
  static constexpr const char* BadgePath = "UI/TLE/Badge";
  static constexpr int PositionRows = 4;
  static constexpr int TrackSteps = 5;

  // "UI/TLE/PopUp_<event name>".
  static std::string PopUpPath(TLEType type);
  static void RegisterTemplates();

  // The schedule screen over the menu's canvas, the badge row on the main panel and the
  // open button in the modes screen's row; the screen is returned for the hub.
  static TleScheduleUI* BuildMenu(engine::ui::RectTransform* canvas, engine::ui::RectTransform* mainPanel,
                                  engine::ui::RectTransform* modesRow);
};

}  // namespace tarn
