/*
 * Builds the menu's music object and runs its audio source. Awake hands over the clip and the loop
 * flag, ScriptStart begins playback, updates follow the stored volume and OnDestroy stops the
 * sound.
 */
#include "game/ui/PlayMusic.h"

#include "engine/audio/AudioSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/boot/MenuScene.h"

namespace tarn {

void PlayMusic::InstallMenuObject() {
  MenuScene::AddBuilder([] {
    engine::GameObject* holder = engine::GameObject::Create("Music");
    auto* source = holder->AddComponent<engine::AudioSource>();
    // ScriptStart begins playback, so the source must not start by itself.
    source->SetPlayOnAwake(false);
    auto* music = holder->AddComponent<PlayMusic>();
    music->_audioClip = engine::AudioClip::Load(MenuMusicPath);
    music->AudioSource = source;
    // The menu is built in one batch, so the initializer collects its scripts after this.
    if (auto* initializer = engine::FindObjectOfType<MenuSceneInitializer>(true))
      initializer->scripts.emplace_back(music);
  });
}

void PlayMusic::Awake() {
  engine::AudioSource* source = AudioSource.Get();
  // Without a clip the source's loop flag is left as it is too.
  if (source == nullptr || !_audioClip) return;
  source->SetClip(_audioClip);
  source->SetLoop(_loop);
}

void PlayMusic::ScriptStart() {
  if (engine::AudioSource* source = AudioSource.Get()) source->Play();
}

void PlayMusic::ScriptUpdate() {
  if (Block) return;
  engine::AudioSource* source = AudioSource.Get();
  if (source == nullptr) return;
  // Read again on each update, so a changed setting is heard without any event.
  source->SetVolume(engine::PlayerPrefs::GetFloat(MusicVolumeKey, volume));
}

void PlayMusic::OnDestroy() {
  if (engine::AudioSource* source = AudioSource.Get()) source->Stop();
}

}  // namespace tarn
