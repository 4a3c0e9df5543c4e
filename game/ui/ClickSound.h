#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace tarn {

// Plays a clip whenever the button on the same object is clicked.
class ClickSound : public engine::Component {
 public:
  engine::AudioClipPtr m_AudioClip;
  engine::Ref<engine::AudioSource> m_AudioSource;
  engine::Ref<engine::ui::Button> m_Button;

  void Click();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Ref<engine::ui::Button> _bound;
  std::uint64_t _listener = 0;
};

}  // namespace tarn
