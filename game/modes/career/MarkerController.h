#pragma once

// The on-screen markers of a race's opponents: each slides along the bottom edge of the
// screen below its opponent and, while the opponent is off screen, shows the bot's icon
// with an arrow turned towards it.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "game/modes/career/CareerModel.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn::engine {
class Camera;
struct Template;
namespace ui {
class Canvas;
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn {

struct BotMarker {
  BotType Type = BotType::Angelica;
  engine::SpritePtr Icon;
};

// The icon of each bot character.
struct MarkerData {
  static constexpr std::string_view AssetPath = "Career/MarkerData";

  std::vector<BotMarker> BotMarkers;

  // The icon of the first entry of that type, else of the first entry.
  engine::SpritePtr GetIcon(BotType type) const;
  BotMarker GetMarkerData(BotType type) const;
  // The authored asset: one icon per bot character.
  static std::shared_ptr<MarkerData> Load();
};

class PointerIcon : public engine::Component {
 public:
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<engine::ui::Image> iconImage;
  engine::Ref<engine::ui::Image> arrowImage;
  engine::Ref<engine::Transform> rottationObject;
  engine::Ref<engine::ui::RectTransform> Rect;

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

  void Show();
  void Hide();
  void SetIcon(const engine::SpritePtr& sprite);
  void ShowArrow(bool show);
  void SetArrowRotation(float degrees);
};

class PlayerMarkerView : public engine::Component {
 public:
  static constexpr float SideMargin = 50.0F;      // canvas units from either side
  static constexpr float BottomMargin = 20.0F;    // canvas units above the bottom
  static constexpr float OnScreenMargin = 10.0F;  // px inside the screen's edges

  engine::Ref<engine::ui::RectTransform> Rect;
  engine::Ref<PointerIcon> icon;
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Camera> mainCam;
  engine::Ref<engine::ui::Canvas> canvas;
  engine::Ref<engine::ui::RectTransform> canvasRect;

  void Awake() override;
  void Init(engine::Transform* target, engine::ui::Canvas* canvas, const BotMarker& marker);
  void Init(engine::Transform* target, engine::ui::Canvas* canvas, const engine::SpritePtr& sprite);
  void Update() override;
};

class MarkerController : public engine::Component {
 public:
  BotMarker MarkerSettings;
  std::shared_ptr<tarn::MarkerData> markerData;
  const engine::Template* markerPrefab = nullptr;
  engine::Ref<engine::ui::Canvas> canvas;
  std::map<std::string, engine::Ref<PlayerMarkerView>> markers;

  // Every racer but the player gets one marker, with the icon of the current career
  // level's bot.
  // The canvas it is made under, when none was set.
  void Awake() override;
  void SetTargets(const CareerRacers& racers, std::string_view playerId);
  // Keyed by the bot type's name, each with its own type's icon.
  void SetTargets(const std::map<BotType, engine::Ref<engine::Transform>>& racers);
  bool WantsFrameCallbacks() const override { return false; }

 private:
  PlayerMarkerView* MakeMarker(engine::Transform* target, const BotMarker& marker);
};

}  // namespace tarn
