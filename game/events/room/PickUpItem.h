#pragma once

// A collectible on the road: the player's car driving through its trigger raises its
// pick-up, hides its visible part and plays its effect and sound. Where the template
// puts the trigger decides whether it can fire again before the next reset; ours sit
// on the hidden part, so an item counts once per reset.

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn::engine {
class ParticleSystem;
}

namespace tarn {

class PickUpItem : public engine::Component {
 public:
  // The tag of the player car's colliders, the only ones that pick items up.
  static constexpr const char* PlayerTag = "Player";

  // Raised with the item itself when the player's car collects it.
  engine::Event<PickUpItem*> OnPickUp;

  engine::Ref<engine::GameObject> _item;  // the part hidden at pick-up
  tarn::BonusType _bonusType = tarn::BonusType::None;
  engine::Ref<engine::ParticleSystem> _explode;  // optional
  engine::AudioClipPtr _explodeSound;            // optional

  tarn::BonusType BonusType() const { return _bonusType; }
  // Shows the visible part again when it is hidden.
  void ResetObject();

  void OnTriggerEnter(engine::Collider& other) override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
