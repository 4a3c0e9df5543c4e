/*
 * Builds and runs a camera ride with its own canvas and sounds. AddTo creates the objects, and
 * ScriptStart finds the dolly and connects the skip button. Init then starts two independent
 * processes: a tween that moves pos, which ScriptUpdate copies to the dolly, and the SoundSequence
 * coroutine, which switches canvases and fades the sources. The sequence ends by itself, but the
 * camera keeps moving and the menu canvas stays hidden until Stop undoes everything.
 */
#include "game/ui/menu/DollyCamera.h"

#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/DollyPath.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/player/cars/PreviewData.h"
#include "game/scene/run/Linker.h"
#include "game/ui/PlayMusic.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/menu/MenuController.h"

namespace tarn {

namespace {

using engine::AudioSource;
using engine::GameObject;

// The track round the turntable: six waypoints (path units 0 to 5) on an arc that
// passes in front of the car, at a little above the bonnet.
constexpr int kWaypoints = 6;
constexpr float kFirstAngle = -150.0F;  // degrees about the stand's up axis, 0 = in front
// Gives waypoints at -150, -90, -30, 30, 90 and 150 degrees: an open arc of 300 degrees whose gap
// lies behind the car.
constexpr float kAngleStep = 60.0F;
constexpr float kRadius = 4.5F;  // m
constexpr float kHeight = 1.1F;  // m above the stand
constexpr glm::vec3 kAimOffset{0.0F, 0.6F, 0.0F};
constexpr int kRidePriority = 20;  // above the garage's orbit camera
constexpr int kCanvasOrder = 10;   // over the menu's canvas
constexpr glm::vec2 kSkipSize{260.0F, 100.0F};

// The source is also the tween's target, which is how KillFades finds its fades. The callbacks
// hold a reference, so a fade that outlives its source does nothing.
engine::Tweener Fade(const engine::Ref<AudioSource>& source, float to, float seconds) {
  AudioSource* target = source.Get();
  if (target == nullptr) return {};
  engine::Ref<AudioSource> ref = source;
  return engine::Tweens::To<float>([ref] { return ref ? ref->volume() : 0.0F; },
                                   [ref](float v) {
                                     if (AudioSource* s = ref.Get()) s->SetVolume(v);
                                   },
                                   to, seconds)
      .SetTarget(target);
}

void KillFades(const engine::Ref<AudioSource>& source) {
  if (AudioSource* s = source.Get()) engine::Tweens::Kill(s);
}

void Play(const engine::Ref<AudioSource>& source) {
  if (AudioSource* s = source.Get()) s->Play();
}

void SetBlock(const engine::Ref<PlayMusic>& music, bool block) {
  if (PlayMusic* m = music.Get()) m->Block = block;
}

// Sources start silent, so the first fade of a ride rises from 0.
AudioSource* AddSource(GameObject* holder, const engine::AudioClipPtr& clip, bool loop) {
  auto* source = holder->AddComponent<AudioSource>();
  source->SetPlayOnAwake(false);
  source->SetLoop(loop);
  source->SetVolume(0.0F);
  if (clip) source->SetClip(clip);
  return source;
}

}  // namespace

DollyCamera* DollyCamera::AddTo(MenuSceneInitializer& initializer, engine::ui::Canvas* menuCanvas,
                                engine::Transform* stand) {
  GameObject* pathObject = GameObject::Create("PreviewDollyPath");
  // Only the position is taken from the stand, so the path does not turn with it.
  if (stand != nullptr) pathObject->transform()->SetPosition(stand->position());
  auto* path = pathObject->AddComponent<engine::DollyPath>();
  for (int i = 0; i < kWaypoints; ++i) {
    // Angle 0 lies on +z. For example, -30 degrees gives x = 4.5 * sin(-30) = -2.25 and z = 4.5 *
    // cos(-30), about 3.9.
    const float angle = glm::radians(kFirstAngle + kAngleStep * static_cast<float>(i));
    path->m_Waypoints.push_back({{kRadius * std::sin(angle), kHeight, kRadius * std::cos(angle)}, 0.0F});
  }

  GameObject* cameraObject = GameObject::Create("PreviewVirtualCamera");
  auto* vcam = cameraObject->AddComponent<engine::VirtualCamera>();
  vcam->SetEnabled(false);  // never live before the menu starts
  vcam->Priority = kRidePriority;
  vcam->LookAt = stand;
  vcam->AddRigComponent<engine::DollyBody>()->m_Path = path;
  vcam->AddRigComponent<engine::AimComposer>()->m_TrackedObjectOffset = kAimOffset;

  GameObject* root = engine::ui::CreateUIObject(std::string(CanvasName));
  engine::ui::Canvas* rideCanvas = UiBuilder::AddCanvas(root, kCanvasOrder);
  rideCanvas->SetEnabled(false);
  auto* rect = root->GetComponent<engine::ui::RectTransform>();
  engine::ui::Button* skipButton =
      UiBuilder::AddButton(rect, std::string(SkipButtonName), "Skip", "PreviewSkip", UiBuilder::BottomRight,
                           {-170.0F, 90.0F}, kSkipSize);

  auto* ride = cameraObject->AddComponent<DollyCamera>();
  ride->virtualCamera = vcam;
  ride->previewData = PreviewData::Load();
  ride->mainCanvas = menuCanvas;
  ride->canvas = rideCanvas;
  ride->skip = skipButton;
  // Without menu music both references stay empty, and the background fades and SetBlock find
  // nothing to act on.
  if (PlayMusic* menuMusic = engine::FindObjectOfType<PlayMusic>(true)) {
    ride->music = menuMusic;
    ride->backgroundSound = menuMusic->AudioSource;
  }
  GameObject* sounds = GameObject::Create("PreviewSounds");
  ride->previwSound = AddSource(sounds, engine::AudioClip::Load(SoundPath), true);
  // No clip yet: Init sets the one of the car being shown.
  ride->previewMusic = AddSource(sounds, nullptr, true);
  initializer.scripts.emplace_back(ride);
  return ride;
}

tarn::Linker* DollyCamera::Linker() const { return tarn::Linker::Instance(); }

// The dolly is looked up once here; until then, or without a camera, ScriptUpdate moves nothing.
void DollyCamera::ScriptStart() {
  engine::VirtualCamera* vcam = virtualCamera.Get();
  if (vcam != nullptr) {
    dolly = vcam->GetRigComponent<engine::DollyBody>();
    vcam->SetEnabled(false);
  }
  if (engine::ui::Button* button = skip.Get())
    button->onClick.AddPersistentListener(this, "Skip", [this] { Skip(); });
}

void DollyCamera::ScriptUpdate() {
  // The camera owns the dolly, so the camera is checked as well before the plain pointer is used.
  if (dolly != nullptr && virtualCamera) dolly->m_PathPosition = pos;
}

void DollyCamera::Init(std::string_view carKey) {
  const PreviewItem* item = previewData != nullptr ? previewData->GetItem(carKey) : nullptr;
  // The old leg must end before pos is reset, or it would keep writing its own values over the new
  // ride's.
  tween.Kill();
  if (engine::VirtualCamera* vcam = virtualCamera.Get()) {
    vcam->transform()->SetPosition(glm::vec3(0.0F));
    pos = 0.0F;
    vcam->SetEnabled(true);
  } else {
    pos = 0.0F;
  }
  // For an unknown car the camera is live at the start of the path, but no leg, sound or canvas
  // change follows.
  if (item == nullptr) return;
  StartLeg(count);
  if (AudioSource* source = previewMusic.Get()) source->SetClip(item->Sound);
  // As designed, a second ride started mid-ride runs its sequence beside the first.
  _soundSequence = engine::StartCoroutine(*this, SoundSequence());
}

// Each leg starts the opposite one when it completes, so the camera swings until the tween is
// killed. With count at 5 and 8 s a leg, it goes from 0 to 5 and back in 16 s. The exact
// comparison with 0 works because `to` is either count or the literal 0.
void DollyCamera::StartLeg(float to) {
  const float back = to == 0.0F ? count : 0.0F;
  tween = engine::Tweens::To<float>([this] { return pos; }, [this](float v) { pos = v; }, to, perStepMoving)
              .SetTarget(this)
              .OnComplete([this, back] { StartLeg(back); });
}

// Counted from the start: the menu hides and its music fades out by 0.5 s, the skip canvas and the
// ride's sounds come in at 1 s, they fade from 14 to 15 s, and the menu music returns from 15 to
// 16 s. The canvases are not switched back here; that is left to Stop.
engine::Task<> DollyCamera::SoundSequence() {
  ShowCanvas(mainCanvas, false);
  SetBlock(music, true);
  Fade(backgroundSound, 0.0F, BackgroundOutSeconds);
  co_await engine::WaitForSeconds(1.0F);

  ShowCanvas(canvas, true);
  Fade(previwSound, SoundVolume, FadeSeconds);
  Fade(previewMusic, MusicVolume, FadeSeconds);
  Play(previwSound);
  Play(previewMusic);
  co_await engine::WaitForSeconds(RideSoundSeconds);

  Fade(previewMusic, 0.0F, FadeSeconds);
  engine::Ref<DollyCamera> self(this);
  // The sources are stopped only after the fade, so the sound does not break off. Both fades start
  // together and last equally long, so one callback serves both.
  Fade(previwSound, 0.0F, FadeSeconds).OnComplete([self] {
    if (DollyCamera* ride = self.Get()) ride->StopSound();
  });
  co_await engine::WaitForSeconds(1.0F);

  engine::Ref<PlayMusic> menuMusic = music;
  // The block is lifted only once the menu music is back at its volume.
  Fade(backgroundSound, BackgroundVolume, FadeSeconds).OnComplete([menuMusic] {
    SetBlock(menuMusic, false);
  });
}

void DollyCamera::Stop() {
  if (engine::VirtualCamera* vcam = virtualCamera.Get()) vcam->SetEnabled(false);
  ShowCanvas(canvas, false);
  ShowCanvas(mainCanvas, true);
  // The sequence ends before the fades are killed, so it cannot start new ones afterwards. The
  // callbacks of the killed fades are not relied on: stopping the sources and lifting the block
  // are done directly below.
  if (_soundSequence) engine::StopCoroutine(*this, _soundSequence);
  _soundSequence = {};
  // The fades die with the ride: the background keeps the volume it has now.
  for (const auto* source : {&backgroundSound, &previwSound, &previewMusic}) KillFades(*source);
  StopSound();
  tween.Kill();
  SetBlock(music, false);
}

void DollyCamera::Skip() {
  if (tarn::Linker* linker = Linker())
    if (MenuController* hub = linker->MenuController.Get()) hub->SkipPopUp();
  // Runs even without a linker or hub, so the button always gives the menu back.
  Stop();
}

void DollyCamera::StopSound() {
  if (AudioSource* s = previwSound.Get()) s->Stop();
  if (AudioSource* s = previewMusic.Get()) s->Stop();
}

void DollyCamera::ShowCanvas(const engine::Ref<engine::ui::Canvas>& which, bool shown) {
  if (engine::ui::Canvas* c = which.Get()) c->SetEnabled(shown);
}

}  // namespace tarn
