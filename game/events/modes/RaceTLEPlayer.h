#pragma once

// A racer of the race event, the name plate a car may carry, and a checkpoint.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"

namespace tarn::engine::ui {
class Image;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

struct RacePlayerVisualData {
  RacePlayerVisualData() = default;
  RacePlayerVisualData(std::string name, engine::SpritePtr icon)
      : icon(std::move(icon)), name(std::move(name)) {}
  engine::SpritePtr icon;  // may be null
  std::string name;
};

class RacePlayerView : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> _icon;
  engine::Ref<engine::ui::RichText> _nameText;
  void Apply(const RacePlayerVisualData& data);
  bool WantsFrameCallbacks() const override { return false; }
};

// Added at run time to every racing car.
class RaceTLEPlayer : public engine::Component {
 public:
  int ID = 0;
  std::string Name;
  bool IsActive = false;
  int PassedCheckpoints = 0;
  RacePlayerVisualData VisualData;

  // The world z of the car.
  float Position() const;
  void ApplyVisualData(const RacePlayerVisualData& data);
  void Initialize(int id);
  void SetActive(bool value) { IsActive = value; }
  void OnCheckpointPassed() { ++PassedCheckpoints; }
  bool WantsFrameCallbacks() const override { return false; }
};

// A gate across the road. Passing it is the car's z going from below its plane to on
// or past it in one fixed step (the race mode tests that); the finish decoration is
// shown on the last one only.
class Checkpoint : public engine::Component {
 public:
  engine::Event<Checkpoint*, RaceTLEPlayer*> OnCarEnterTrigger;
  std::vector<engine::Ref<engine::GameObject>> _finishObjects;
  int Index = 0;  // 1-based

  void Initialize(int index, bool isLast);
  float PlaneZ() const;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
