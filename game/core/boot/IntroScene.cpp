/*
 * Registers the intro scene under its build index and builds it in code: one object holding the
 * video player, the audio listener and the LoadManager that drives them both.
 */
#include "game/core/boot/IntroScene.h"

#include <memory>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/SceneManager.h"
#include "engine/video/VideoPlayer.h"
#include "game/core/boot/IntroVideoLoadManager.h"

namespace tarn {

void IntroScene::Register() {
  engine::SceneManager::RegisterScene(BuildIndex, std::string(Name), &IntroScene::Build);
}

void IntroScene::Build() {
  engine::GameObject* go = engine::GameObject::Create("LoadManager");
  auto* player = go->AddComponent<engine::VideoPlayer>();
  // The manager prepares and starts the clip itself, once the scene runs.
  player->SetPlayOnAwake(false);
  auto clip = std::make_shared<engine::VideoClip>();
  clip->name = "intro";
  // Twelve seconds stays under LoadManager's default 15-second time-out, which leaves about 3
  // seconds for preparing the clip.
  clip->length = ClipSeconds;
  player->SetClip(clip);
  auto* listener = go->AddComponent<engine::AudioListener>();
  auto* manager = go->AddComponent<LoadManager>();
  manager->_videoPlayer = player;
  manager->_audioListener = listener;
}

}  // namespace tarn
