#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

namespace tarn::engine {
class MeshRenderer;
}

namespace tarn {

// A ball prop: a colour of its list on its own material copy, and a bounce sound when
// the player's car hits it near the camera.
class Ball : public engine::Component {
 public:
  static constexpr float HearingDistance = 400.0f;  // m from the main camera
  static constexpr float BounceVolume = 2.0f;
  static constexpr const char* PlayerTag = "Player";

  engine::MaterialPtr material;  // template of the ball's own material
  engine::AudioClipPtr clip;
  std::vector<engine::Color> colorList;
  engine::Ref<engine::MeshRenderer> meshRenderer;

  // A new random colour of the list.
  void ChangeColor();

  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  engine::MaterialPtr own_;
};

}  // namespace tarn
