#pragma once

#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "platform/multiplayer/RoomTypes.h"

namespace tarn::engine::ui {
class Image;
class RichText;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

// One row of the online standings: the place, the name and the gap to the local
// player's car, highlighted for the local player.
class PlayerView : public engine::Component {
 public:
  static constexpr int LocalNameChars = 12;  // a longer local name is shortened
  static constexpr int OtherNameChars = 8;   // and a longer one of another player
  static constexpr int ShortNameChars = 8;   // what a shortened name keeps, then "..."
  static constexpr float LargeFont = 45.0F;
  static constexpr float SmallFont = 30.0F;

  int Id = 0;
  std::string Name;
  float Distance = 0.0F;  // not set by the row
  engine::Ref<engine::ui::Image> image;
  engine::Color playerTextColor = engine::Color::white();
  engine::Ref<engine::ui::Image> line;
  engine::Ref<engine::ui::RichText> positionText;
  engine::Ref<engine::ui::TextGraphic> playerNameText;
  engine::Ref<engine::ui::TextGraphic> distanceText;
  engine::Ref<engine::Transform> View;
  std::optional<platform::mp::Player> Player;

  void HidePanel();
  // Fills the row for place `index`; `distance` is the gap in km (ahead positive).
  void SetPosition(int index, const std::string& name, float distance, const platform::mp::Player& player,
                   bool isPlayer);
  void SetLine();
  void IsLine(bool needLine);
  void ChangeTextSize(bool needToChange);

  // "+ 1.50 km", "- 0.25 km", " 0.00 km".
  static std::string FormatDistance(float distance);
  // The name as a row shows it: cut to 8 characters and "..." past the row's limit.
  static std::string ShortName(const std::string& name, bool isPlayer);

  void Awake() override { HidePanel(); }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void ShowTexts(bool shown);
};

}  // namespace tarn
