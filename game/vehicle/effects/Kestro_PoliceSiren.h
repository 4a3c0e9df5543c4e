#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Light.h"

namespace tarn {

enum class SirenMode : int { Off = 0, On = 1 };

// A police car's light bar: while on, the red lights flash in even seconds and the
// blue ones in odd seconds, each on every third twentieth of a second; off, all fade.
class Kestro_PoliceSiren : public engine::Component {
 public:
  SirenMode sirenMode = SirenMode::Off;
  std::vector<engine::Ref<engine::Light>> redLights, blueLights;

  void SetSiren(bool state) { sirenMode = state ? SirenMode::On : SirenMode::Off; }

  void Update() override;
};

}  // namespace tarn
