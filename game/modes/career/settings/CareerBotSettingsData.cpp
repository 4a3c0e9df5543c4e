/*
 * Copies the two switches and the per-stage list from a remote bot record over whatever the
 * settings held before.
 */
#include "game/modes/career/settings/CareerBotSettingsData.h"

#include "game/remote/sections/CareerSections.h"

namespace tarn::Settings {

void CareerBotSettingsData::ChangeSettingRemote(const BotSettings& remote) {
  IsAviliable = remote.IsAviliable;
  IsHardModeAviliable = remote.IsHardModeAviliable;
  CareerStageBotSettings = remote.CareerStageBotSettings;
}

}  // namespace tarn::Settings
