#pragma once

#include <string_view>

#include "engine/audio/AudioClip.h"
#include "game/core/boot/ScriptInitialize.h"

namespace tarn::engine {
class AudioSource;
}

namespace tarn {

// The main menu's music: it plays once the menu's scripts start, at the music volume
// the player stored ("SoundMusicF") or at `volume` while none is stored. The car
// preview ride sets `Block` while it fades the music itself.
class PlayMusic : public ScriptInitialize {
 public:
  static constexpr std::string_view MusicVolumeKey = "SoundMusicF";
  static constexpr std::string_view MenuMusicPath = "Audio/Music/MainMenu";
  static constexpr float MenuMusicVolume = 0.4f;  // the settings screen's music default

  engine::AudioClipPtr _audioClip;  // may be empty: the source keeps its clip
  engine::Ref<engine::AudioSource> AudioSource;
  float volume = MenuMusicVolume;  // 0..1 while no setting is stored
  bool _loop = true;
  bool Block = false;  // the source's volume is left alone while set

  // Adds the music object to every load of the main menu, behind the other scripts.
  static void InstallMenuObject();

  void Awake() override;
  void ScriptStart() override;
  void ScriptUpdate() override;
  void OnDestroy() override;
};

}  // namespace tarn
