/*
 * Plays a clip through an audio source on the same object for each button click. Awake prepares
 * the source, and the click listener lives only between OnEnable and OnDisable.
 */
#include "game/ui/ClickSound.h"

namespace tarn {

void ClickSound::Awake() {
  engine::GameObject* go = gameObject();
  auto* source = go->GetComponent<engine::AudioSource>();
  if (source == nullptr) source = go->AddComponent<engine::AudioSource>();
  m_AudioSource = source;
  if (!m_Button) m_Button = go->GetComponent<engine::ui::Button>();
  source->SetClip(m_AudioClip);
  source->SetPlayOnAwake(false);
}

void ClickSound::OnEnable() {
  m_Button = gameObject()->GetComponent<engine::ui::Button>();
  engine::ui::Button* button = m_Button.Get();
  if (button == nullptr) return;
  // Kept apart from the public m_Button, so OnDisable removes the listener from the button that
  // received it even if m_Button has changed since.
  _bound = button;
  _listener = button->onClick.AddListener([this] { Click(); });
}

// Unbound while inactive, so a button enabled again plays once per click, not twice.
void ClickSound::OnDisable() {
  if (engine::ui::Button* button = _bound.Get()) button->onClick.RemoveListener(_listener);
  _bound.Reset();
  _listener = 0;
}

void ClickSound::Click() {
  if (engine::AudioSource* source = m_AudioSource.Get()) source->Play();
}

}  // namespace tarn
