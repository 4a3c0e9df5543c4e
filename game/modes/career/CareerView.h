#pragma once

// The career race's HUD: the objective panel at the start, the progress bar with a
// marker per racer, the racers ranked by distance with the gap to the one ahead, the
// player's place, and the on-screen markers of the opponents. The ranked list and the
// place text are refreshed every frame from reused rows and character buffers, so a
// frame writes no new text.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/modes/career/CareerModel.h"

namespace tarn::engine {
struct Template;
namespace ui {
class CanvasGroup;
class Image;
class RectTransform;
class RichText;
class Slider;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn {

class CareerFinishPanel;
class MarkerController;

// The progress bar's markers; the in-race markers over other players' cars have the
// name PlayerMarker too, in the scene's code.
namespace Career {

class ISliderTrackable {
 public:
  virtual ~ISliderTrackable() = default;
  virtual float GetCurrentPosition() const = 0;  // m from the start of the road
  virtual bool IsActive() const = 0;
  virtual glm::vec2 GetAnchorPosition() const = 0;
};

// The player's car: its own chunk is taken from its position, so a car that has just
// crossed a chunk's end before the shift still reads ahead.
class PlayerMarker : public ISliderTrackable {
 public:
  explicit PlayerMarker(engine::Transform* transform) : currentPosition(transform) {}
  float GetCurrentPosition() const override;
  bool IsActive() const override { return true; }
  glm::vec2 GetAnchorPosition() const override { return {0.0F, 15.0F}; }
  engine::Ref<engine::Transform> currentPosition;
};

class EnemyMarker : public ISliderTrackable {
 public:
  explicit EnemyMarker(engine::Transform* transform) : currentPosition(transform) {}
  float GetCurrentPosition() const override;
  bool IsActive() const override { return !isDefeated; }
  glm::vec2 GetAnchorPosition() const override { return {0.0F, 15.0F}; }
  engine::Ref<engine::Transform> currentPosition;
  bool isDefeated = false;
};

}  // namespace Career

// One row of the ranked list.
class PlayerPositionItem : public engine::Component {
 public:
  static constexpr std::size_t DistanceChars = 7;

  engine::Ref<engine::ui::Image> parent, icon;
  engine::Ref<engine::ui::RichText> positionText, nameText, distanceText;
  engine::Color myColor{0.278F, 0.388F, 0.153F, 0.6F};
  engine::Color iconColor{0.392F, 0.666F, 0.0823F, 0.8F};
  engine::Color otherColor{0.349F, 0.372F, 0.427F, 0.6F};
  engine::Color otherIconColor{0.3843138F, 0.4117647F, 0.4705883F, 0.8F};
  std::string emptyDistanceString;
  std::string emptyBotName = "Opponent_Text";
  std::array<char, DistanceChars> distanceChars{};

  // `ahead` null for the leader.
  void SetData(const PlayerPosition& entry, const PlayerPosition* ahead);
  void ColorSettings(bool isPlayer);
  void SetDistanceSettings(const PlayerPosition& entry, const PlayerPosition* ahead);
  void Hide();
  bool WantsFrameCallbacks() const override { return false; }

  // The gap in the seven characters "00.00km" (whole km, hundredths); gaps of 100 km or
  // more keep their last two whole digits.
  static void FormatGap(float metres, std::array<char, DistanceChars>& into);

 private:
  // The racer whose name the row shows, so a frame with the same racer writes no text.
  std::string shownId_;
  bool shownPlayer_ = false;
  bool named_ = false;
};

class CareerView : public engine::Component {
 public:
  static constexpr std::string_view TemplatePath = "Career/CareerView";
  // The standings row and the bot pointer, shared with the hunting duel's overlay.
  static constexpr std::string_view RowPath = "Career/PlayerPositionItem";
  static constexpr std::string_view PointerPath = "Career/PlayerMarkerView";
  static constexpr std::size_t PositionChars = 5;

  engine::Ref<engine::ui::CanvasGroup> sliderPanel;
  engine::Ref<engine::ui::Slider> finishSlider;
  engine::Ref<engine::ui::RectTransform> markersContainer;
  const engine::Template* playerMarkerPrefab = nullptr;
  const engine::Template* enemyMarkerPrefab = nullptr;
  engine::Ref<engine::ui::CanvasGroup> playersPositionPanel;
  engine::Ref<engine::ui::RichText> yourPosition;
  engine::Ref<engine::Transform> gridParent;
  const engine::Template* itemPrefab = nullptr;  // a PlayerPositionItem
  engine::Ref<engine::ui::CanvasGroup> finishPanel;
  engine::Ref<engine::ui::RichText> FinishTextDescription, finishRacePosition;
  engine::Ref<engine::GameObject> _content;
  engine::Ref<tarn::MarkerController> markerController;
  engine::Ref<tarn::CareerFinishPanel> careerFinishPanel;
  std::vector<engine::Ref<PlayerPositionItem>> playerPositionItems;
  std::vector<std::pair<std::unique_ptr<Career::ISliderTrackable>, engine::Ref<engine::ui::RectTransform>>>
      trackableMarkers;
  float finalPosition = 0;  // m, the race distance
  std::array<char, PositionChars> yourPositionChars{};

  float SliderValue() const;
  engine::GameObject* Content() const { return _content.Get(); }
  tarn::MarkerController* MarkerController() const { return markerController.Get(); }
  tarn::CareerFinishPanel* CareerFinishPanel() const { return careerFinishPanel.Get(); }

  // The progress-bar markers: the player's (`playerId`) drawn on top.
  void Init(const CareerRacers& racers, std::string_view playerId, float raceDistance);
  float SetFinishPanel(std::string_view descriptionKey, std::string_view positionKey, float fadeTime);
  float HideFinishPanel(float fadeTime);
  void SetSliderValue(float value, float fadeTime);
  // Ranked entries, the leader first.
  void SetPlayersPositionList(const std::vector<PlayerPosition>& positions, float fadeTime);
  void UpdateYourPosition(const PlayerPosition& entry, int total);

  void LateUpdate() override;

  // Registers the HUD's template and those of its rows and markers.
  static void RegisterTemplates();

 private:
  void MakeMarker(const engine::Template* prefab, std::unique_ptr<Career::ISliderTrackable> trackable,
                  bool onTop);
};

}  // namespace tarn
