#pragma once

// The career race's HUD. Declared for the race; the HUD arrives with the career's
// screens.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "game/modes/career/CareerModel.h"

namespace tarn {

class CareerFinishPanel;
class MarkerController;

class CareerView : public engine::Component {
 public:
  static constexpr std::string_view TemplatePath = "Career/CareerView";

  engine::Ref<engine::GameObject> _content;
  engine::Ref<tarn::MarkerController> markerController;
  engine::Ref<tarn::CareerFinishPanel> careerFinishPanel;

  engine::GameObject* Content() const { return _content.Get(); }
  tarn::MarkerController* MarkerController() const { return markerController.Get(); }
  tarn::CareerFinishPanel* CareerFinishPanel() const { return careerFinishPanel.Get(); }

  // The progress-bar markers: the player's (`playerId`) drawn on top.
  void Init(const CareerRacers& racers, std::string_view playerId, float raceDistance) {
    initRacers = racers;
    initPlayer = std::string(playerId);
    finalPosition = raceDistance;
  }
  float SetFinishPanel(std::string_view descriptionKey, std::string_view positionKey, float fadeTime) {
    objectiveKeys = {std::string(descriptionKey), std::string(positionKey)};
    objectiveShown = true;
    return fadeTime;
  }
  float HideFinishPanel(float fadeTime) {
    objectiveShown = false;
    return fadeTime;
  }
  void SetSliderValue(float value, float /*fadeTime*/) { sliderValue = value; }
  // Ranked entries, the leader first.
  void SetPlayersPositionList(const std::vector<PlayerPosition>& positions, float /*fadeTime*/) {
    rows = positions;
  }

  CareerRacers initRacers;
  std::string initPlayer;
  float finalPosition = 0;
  std::vector<std::string> objectiveKeys;
  bool objectiveShown = false;
  float sliderValue = 0;
  std::vector<PlayerPosition> rows;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
