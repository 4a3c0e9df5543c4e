#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/tween/Tween.h"
#include "game/core/boot/ScriptInitialize.h"

namespace tarn::engine {
class AudioSource;
class DollyBody;
class Transform;
class VirtualCamera;
namespace ui {
class Button;
class Canvas;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn {

class Linker;
class MenuController;
class PlayMusic;
class PreviewData;

// The garage's preview ride of a car: the menu's interface hides, a virtual camera
// glides back and forth along a dolly path round the turntable, and the car's preview
// music plays over a sound effect while the menu music fades out. The hub starts it
// for a time and stops it; the skip button ends it early. Runs on scaled time.
class DollyCamera : public ScriptInitialize {
 public:
  static constexpr std::string_view CanvasName = "PreviewCanvas";
  static constexpr std::string_view SkipButtonName = "SkipBtn";
  static constexpr std::string_view SoundPath = "Preview/Sound";
  static constexpr float BackgroundOutSeconds = 0.5F;
  static constexpr float FadeSeconds = 1.0F;
  static constexpr float SoundVolume = 0.3F;       // the sound effect's
  static constexpr float MusicVolume = 0.2F;       // the car's preview music's
  static constexpr float BackgroundVolume = 0.3F;  // the menu music's, faded back to
  static constexpr float RideSoundSeconds = 13.0F;

  // ---- editor-set, in declaration order ----
  engine::Ref<engine::VirtualCamera> virtualCamera;
  std::shared_ptr<PreviewData> previewData;
  engine::Ref<engine::ui::Canvas> mainCanvas;
  engine::Ref<engine::ui::Canvas> canvas;
  engine::Ref<engine::ui::Button> skip;
  float count = 5.0F;          // far end of the ride, in path units
  float perStepMoving = 8.0F;  // s of one leg
  engine::Ref<PlayMusic> music;
  engine::Ref<engine::AudioSource> backgroundSound;
  engine::Ref<engine::AudioSource> previwSound;
  engine::Ref<engine::AudioSource> previewMusic;
  float pos = 0.0F;  // on the path, in path units
  engine::Tween tween;
  engine::Coroutine _soundSequence;
  engine::DollyBody* dolly = nullptr;  // owned by virtualCamera

  // Adds the ride to the menu being built, round `stand` (the garage turntable): its
  // camera and dolly path, its canvas with the skip button and its two sources; the
  // menu music's source is the background sound. Lists it among the menu's scripts.
  static DollyCamera* AddTo(MenuSceneInitializer& initializer, engine::ui::Canvas* menuCanvas,
                            engine::Transform* stand);

  tarn::Linker* Linker() const;

  // Starts a ride for the car. A car no preview item names gets the camera only.
  void Init(std::string_view carKey);
  // Ends the ride and gives the menu back.
  void Stop();
  // The skip button: ends the hub's preview wait, then the ride.
  void Skip();
  void StopSound();

  void ScriptStart() override;
  void ScriptUpdate() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void StartLeg(float to);
  engine::Task<> SoundSequence();
  void ShowCanvas(const engine::Ref<engine::ui::Canvas>& which, bool shown);
};

}  // namespace tarn
