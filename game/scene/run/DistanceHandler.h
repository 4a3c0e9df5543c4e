#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {
struct Template;
}
namespace tarn::engine::ui {
class CanvasGroup;
class Slider;
}  // namespace tarn::engine::ui

namespace tarn {

class Tarn_GamePlayHandler;
class Tarn_PlayerHandler;

// The distance bar of the competitive race: progress towards a finish placed a set
// distance ahead of the start, and the signal when it is reached. Hidden until Init;
// once finished the bar stays full until another Init places another finish.
class DistanceHandler : public engine::Component {
 public:
  // The scene's handler, found by a scene search on first use and cached.
  static DistanceHandler* Instance();
  engine::Event<> OnComplete;  // raised once per Init, when the finish is reached
  engine::Ref<engine::ui::CanvasGroup> _group;
  const engine::Template* _finish = nullptr;  // the finish marker placed on the road
  engine::Ref<engine::ui::Slider> _slider;    // 0..1
  int _needDistanceToWin = 1000;              // m, race length
  engine::Ref<Tarn_PlayerHandler> player;     // not read
  bool IsActive = false;

  void Init();

  void Awake() override;
  void Update() override;

  engine::GameObject* FinishPoint() const { return _finishPoint.Get(); }
  float StartZPosition() const { return _startZPosition; }
  float FinishZPosition() const { return _finishZPosition; }

 private:
  void ShowBar(bool shown);

  engine::Ref<Tarn_GamePlayHandler> _gameplayHandler;
  engine::Ref<engine::GameObject> _finishPoint;
  float _startZPosition = 0.0f;
  float _finishZPosition = 0.0f;
  float _totalDistance = 0.0f;
};

}  // namespace tarn
