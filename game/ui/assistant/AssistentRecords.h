#pragma once

// The tutorial assistant's authored records: its dialogs and phrases, its timing, the
// racers' portraits and the panel's layout at each of its five screen positions.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn::engine::ui {
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {

// Which tutorial a dialog belongs to.
enum class AssistentType { None = 0, CareerTutorial = 1, HuntTutorial = 2, ChaseTutorial = 3 };
// Where the panel shows.
enum class ShowPositionType { LeftBottom = 0, RightBottom = 1, LeftTop = 2, RightTop = 3, Center = 4 };

std::string ToString(AssistentType type);
std::string ToString(ShowPositionType type);

// One phrase: who says it, where the panel shows and the phrase's localisation key.
struct DialogText {
  BotType botType = BotType::Angelica;
  ShowPositionType positionType = ShowPositionType::LeftBottom;
  std::string dialogTextKey;
};

struct DialogData {
  bool MustToStopTime = false;  // game time stops while its phrases show
  std::vector<DialogText> dialogTexts;
};

struct DialogsData {
  AssistentType assistentType = AssistentType::None;
  std::shared_ptr<const DialogData> _dialog;
};

// Seconds. HideTextTime and TimeToNextText are read by nothing.
struct AssistentGlobalSettings {
  float FadeInTime = 0.3F;
  float FadeOutTime = 0.3F;
  float ShowTextTime = 0.4F;
  float HideTextTime = 0.3F;
  float TextAnimationTime = 1.5F;
  float TimeToNextText = 0.5F;
};

struct AssistentPersonageInfo {
  BotType botType = BotType::Angelica;
  engine::SpritePtr Icon;
  std::string LocalizationNameKey;  // read by nothing: the name's key is the racer's name
};

struct AssistentPersonageData {
  std::vector<AssistentPersonageInfo> assistentPersonageInfos;

  // The first portrait of that racer; none when there is none.
  engine::SpritePtr GetImageByType(BotType type) const;
};

// A rectangle's anchors, pivot, anchored position and size.
struct RectSettings {
  glm::vec2 anchorMin{0.5F, 0.5F};
  glm::vec2 anchorMax{0.5F, 0.5F};
  glm::vec2 pivot{0.5F, 0.5F};
  glm::vec2 position{0.0F, 0.0F};
  glm::vec2 sizeDelta{100.0F, 100.0F};

  void ApplyTo(engine::ui::RectTransform& rect) const;
};

struct PositionData {
  ShowPositionType positionType = ShowPositionType::LeftBottom;
  glm::vec2 ShowPosition{0.0F, 0.0F};  // the main panel's anchored position when shown
  glm::vec2 HidePosition{0.0F, 0.0F};  // and when hidden
  RectSettings Main;
  RectSettings Image;
  RectSettings NameText;
  RectSettings TextContainer;
  RectSettings AssistentDialog;
  RectSettings TapText;
};

struct PositionsData {
  std::vector<PositionData> positionData;

  // The first layout of that position; none when there is none.
  const PositionData* GetPositionData(ShowPositionType type) const;
};

}  // namespace tarn
