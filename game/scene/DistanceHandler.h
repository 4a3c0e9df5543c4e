#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

class Tarn_GamePlayHandler;
class Tarn_PlayerHandler;

// The distance bar of the competitive race: progress towards a finish placed a set
// distance ahead of the start, and the signal when it is reached.
class DistanceHandler : public engine::Component {
 public:
  static DistanceHandler* Instance();
  engine::Event<> OnComplete;
  bool IsActive = false;
  int _needDistanceToWin = 1000;  // m

  void Init();

  void Awake() override;
  void Update() override;
};

}  // namespace tarn
