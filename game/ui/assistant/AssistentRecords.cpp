/*
 * Names the assistant's enum values and looks up or applies its authored records. Both lookups
 * scan in authored order, so the first match wins, and give null when nothing matches.
 */
#include "game/ui/assistant/AssistentRecords.h"

#include "engine/text/EnumNames.h"
#include "engine/ui/RectTransform.h"

namespace tarn {

std::string ToString(AssistentType type) {
  static constexpr engine::EnumName<AssistentType> kNames[] = {
      {AssistentType::None, "None"},
      {AssistentType::CareerTutorial, "CareerTutorial"},
      {AssistentType::HuntTutorial, "HuntTutorial"},
      {AssistentType::ChaseTutorial, "ChaseTutorial"},
  };
  return engine::EnumNameOrNumber(type, kNames);
}

std::string ToString(ShowPositionType type) {
  static constexpr engine::EnumName<ShowPositionType> kNames[] = {
      {ShowPositionType::LeftBottom, "LeftBottom"}, {ShowPositionType::RightBottom, "RightBottom"},
      {ShowPositionType::LeftTop, "LeftTop"},       {ShowPositionType::RightTop, "RightTop"},
      {ShowPositionType::Center, "Center"},
  };
  return engine::EnumNameOrNumber(type, kNames);
}

engine::SpritePtr AssistentPersonageData::GetImageByType(BotType type) const {
  for (const AssistentPersonageInfo& info : assistentPersonageInfos) {
    // A match with an empty icon still ends the search.
    if (info.botType == type) return info.Icon;
  }
  return nullptr;
}

void RectSettings::ApplyTo(engine::ui::RectTransform& rect) const {
  // Size and position are measured against the anchors: with anchors at 0 and 1 across a parent
  // 900 wide, a size delta of -40 gives a width of 860.
  rect.SetAnchorMin(anchorMin);
  rect.SetAnchorMax(anchorMax);
  rect.SetPivot(pivot);
  rect.SetSizeDelta(sizeDelta);
  rect.SetAnchoredPosition(position);
}

const PositionData* PositionsData::GetPositionData(ShowPositionType type) const {
  for (const PositionData& data : positionData) {
    // Points into the list, so it is valid only while this record lives and its list is unchanged.
    if (data.positionType == type) return &data;
  }
  return nullptr;
}

}  // namespace tarn
