#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "game/base/GameplaySettings.h"

namespace tarn::engine {
class AudioSource;
}
namespace tarn::engine::ui {
class WorldText;
}

namespace tarn {

class Tarn_PlayerHandler;

// How high above a car its near-miss pop-ups float, per height class of car.
struct DynamicScoreDisplayerSetting {
  static constexpr std::string_view ResourcePath = "UI/DynamicScoreDisplayerSetting";

  struct HeightPair {
    CarHeights key = CarHeights::Low;
    float value = 0.0F;  // m above the car's origin
    TARN_FIELDS(key, value)
  };

  float _defaultValue = 1.2F;  // m, for a class without a pair
  std::vector<HeightPair> _textHeight;
  TARN_FIELDS(_defaultValue, _textHeight)

  // The first pair's height for the class, else the default.
  float GetHeight(int carHeight) const;
};

// The near-miss pop-ups beside the local player's car: "+133 Near miss" on the side
// the traffic car passed, the newest opaque for a second, older ones fading out. It is
// inert (its object switched off) on every car until the car's root activates it.
class Tarn_UIDynamicScoreDisplayer : public engine::Component {
 public:
  enum class Side : std::int32_t { Left = 0, Right = 1, Center = 2 };
  static constexpr int PoolSize = 10;
  static constexpr float FadeRate = 10.0F;     // fraction of the way to transparent per second
  static constexpr std::size_t LineRoom = 32;  // bytes of a pop-up's line each slot holds room for

  engine::Ref<engine::ui::WorldText> nearMissText;
  std::shared_ptr<const DynamicScoreDisplayerSetting> _settings;
  std::array<engine::Ref<engine::ui::WorldText>, PoolSize> scoreTexts;
  int index = 0;
  float lifeTime = 1.0F;  // s the newest pop-up stays fully visible
  float timer = 0.0F;

  // carHeight: the car's height class, which places the pop-ups.
  void Activate(int carHeight);
  bool IsActivated() const { return _isActive; }
  void DisplayScore(int score, float offset);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void Tarn_PlayerHandler_OnNearMiss(Tarn_PlayerHandler* player, int score, Side side);
  // "<b>+N</b> <phrase>" in storage kept between near misses.
  const std::string& ScoreLine(int score);

  bool _isActive = false;
  glm::vec3 _defaultPosition{0.0F};
  engine::Ref<engine::AudioSource> nearMissSound;
  engine::Subscription _nearMiss;
  std::string _line;
  std::string _phrase;  // the near-miss phrase as last looked up
  std::string _phraseLanguage;
  bool _phraseStarted = false;
  bool _phraseValid = false;
};

}  // namespace tarn
