/*
 * Turns a car's sideways slide into points and banks them as money. The slide state arrives from
 * two sources: DetectSlide reads the local player's car, and SkidMarks reports for wheels of the
 * older controller. isDriftingTemp says whether the car slides now, while isDrifting outlasts the
 * slide until a delayed StopDriftNow clears it. DriftUpdate gathers points as long as isDrifting
 * holds and calls Bank once it drops, which raises the AddMoney event. Update scores before it
 * detects, so a slide found by DetectSlide first counts in the next frame.
 */
#include "game/scene/drift/DriftManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Renderer.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/boot/Loading.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/world/VehicleController2017.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/effects/Kestro_Particles.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

struct DriftManagerEvents {
  engine::Event<int> addMoney;
};

void SetText(engine::ui::RichText* text, const std::string& value) {
  if (text != nullptr) text->SetText(value);
}

bool Shown(const engine::GameObject* go) { return go != nullptr && go->activeSelf(); }

}  // namespace

// The event belongs to the application's statics, not to a manager, so listeners can subscribe
// before any manager exists.
engine::Event<int>& DriftManager::AddMoney() { return engine::Statics<DriftManagerEvents>().addMoney; }

void DriftManager::Awake() {
  Linker::Register(&Linker::DriftManager, this);
  // The scores gain digits all through a run: their room is made here, not at each
  // new digit.
  for (const engine::Ref<engine::ui::RichText>* label :
       {&driftScoreText, &totalDriftScoreText, &driftFactorText})
    if (engine::ui::RichText* text = label->Get()) text->Reserve(LabelRoom);
}

void DriftManager::Start() {
  if (driftMode == 0) {
    if (engine::ui::Image* slider = delaySliderImage.Get()) slider->gameObject()->SetActive(false);
  }
  driftFactor = 1.0f;
}

void DriftManager::Update() {
  if (driftMode == 0) DriftUpdate();
  const Linker* linker = Linker::Instance();
  if (linker != nullptr && linker->localPlayer) DetectSlide();
}

void DriftManager::DetectSlide() {
  if (Loading::IsMainMenu()) return;
  // Dereferenced without a check because Update calls this only after finding both the linker and
  // its local player.
  CarRoot* car = Linker::Instance()->localPlayer.Get();
  platform::mp::NetworkView* view = car->PhotonView();
  if (view == nullptr || !view->IsMine()) return;
  Kestro_CarController* controller = car->CarController();
  if (controller == nullptr) return;
  speed = controller->speed;

  // A car without its fourth wheel entry reads as not sliding.
  float slip = 0.0f;
  const Kestro_Particles* particles = controller->Particles();
  if (particles != nullptr && particles->wheelParticles.size() > SlideWheelIndex) {
    Kestro_WheelCollider* wheel = particles->wheelParticles[SlideWheelIndex].wheelCollider.Get();
    engine::WheelCollider* collider = wheel != nullptr ? wheel->WheelCollider() : nullptr;
    engine::WheelHit hit;
    // Without ground contact the slip stays 0, so a wheel in the air counts as not sliding and the
    // end of the drift is scheduled.
    if (collider != nullptr && collider->GetGroundHit(hit)) slip = hit.sidewaysSlip;
  }
  if (IsSliding(speed, slip)) {
    CancelPendingStopCheck();
    isDrifting = true;
    isDriftingTemp = true;
    _hided = true;
  } else {
    StopDrift();
    isDriftingTemp = false;
  }
}

bool DriftManager::IsSliding(float speedKmh, float sideSlip) {
  // Both limits are exclusive and the direction does not matter: 40 km/h with a slip of -0.3
  // slides, exactly 10 km/h never does.
  return speedKmh > MinSpeed && std::abs(sideSlip) > MinSideSlip;
}

void DriftManager::CancelPendingStopCheck() {
  if (pendingStopCheck) engine::StopCoroutine(*this, pendingStopCheck);
  pendingStopCheck = {};
}

void DriftManager::StopDrift() {
  if (!isRunningDrift && isActiveAndEnabled())
    pendingStopCheck = engine::StartCoroutine(*this, StopDriftNow());
  _hided = false;
}

void DriftManager::StartDrfit() {
  CancelPendingStopCheck();
  isDrifting = true;
}

engine::Task<> DriftManager::StopDriftNow() {
  co_await engine::WaitForSeconds(driftTime);
  // The flag is read after the wait, so a car that is sliding again at that moment keeps its
  // drift.
  if (!isDriftingTemp) isDrifting = false;
  isRunningDrift = false;
}

void DriftManager::DriftUpdate() {
  engine::GameObject* menu = driftScoreMenu.Get();
  if (isDrifting) {
    // At a time scale of 0.9 or less the running drift is frozen: no points, no drift time. A
    // drift that has already ended is still banked.
    if (engine::Time::timeScale() <= 0.9f) return;
    // At 90 km/h and a divisor of 75 a frame adds 1.2 points. Between the end of the slide and the
    // end of the drift no points come in, though drift time and multiplier go on.
    if (isDriftingTemp) driftScore += speed / static_cast<float>(diffeterntcial);
    // The hidden menu marks the first frame of a drift, so the multiplier coroutine starts once
    // per drift. It is started by name because it is stopped by name below.
    if (menu != nullptr && !menu->activeSelf()) {
      menu->SetActive(true);
      engine::StartCoroutine(*this, "DriftFactor", DriftFactor());
    }
    SetText(driftScoreText.Get(), std::to_string(static_cast<long long>(std::floor(driftScore))));
    // Arms a single Bank for the first frame after the drift.
    saved = false;
    _totaldriftTime += engine::Time::deltaTime();
    return;
  }
  // Banking has to come before the multiplier is reset below, since Bank still multiplies by it.
  // The flag starts out false, so this also runs once before any drift, with 0 points and no
  // payment.
  if (!saved) Bank();
  if (Shown(menu)) {
    menu->SetActive(false);
    engine::StopCoroutine(*this, "DriftFactor");
    driftFactor = 1.0f;
  }
}

void DriftManager::Bank() {
  const float banked = driftScore * driftFactor;
  // Less than one full step pays nothing, even where rounding would reach one: 74 points earn no
  // money but still join the total score.
  if (banked >= static_cast<float>(diffeterntcial)) {
    // Halves go to the even step: 1.5 and 2.5 both pay two steps.
    const float steps = std::nearbyint(banked / static_cast<float>(diffeterntcial));
    // 100 points at x3 make 300, which is 4 steps and 60 money. 113 points at x1 are 1.51 steps,
    // rounded to 2, and pay 30.
    const int money = static_cast<int>(steps) * MoneyPerStep;
    const Linker* linker = Linker::Instance();
    if (GameController* game = linker != nullptr ? linker->GameController.Get() : nullptr)
      game->AddMoneyFly(money);
    AddMoney().Invoke(money);
  }
  totalDriftScore += banked;
  saved = true;
  driftScore = 0.0f;
  SetText(totalDriftScoreText.Get(),
          engine::FormatCustom(static_cast<long long>(std::floor(totalDriftScore)), "###,###,###,###"));
}

void DriftManager::SetFactorText() {
  SetText(driftFactorText.Get(), "x" + engine::ToStringShortest(driftFactor));
}

engine::Task<> DriftManager::DriftFactor() {
  SetFactorText();
  // The loop has no exit of its own; DriftUpdate stops it when the drift ends. From x1 the cap of
  // 10 is reached after nine steps.
  for (;;) {
    co_await engine::WaitForSeconds(driftFactorDelay);
    driftFactor = std::min(driftFactor + 1.0f, FactorCap);
    // Raised only on a step: the first one records 2, and a run without any step keeps the initial
    // 0.
    _maxdriftFactor = std::max(_maxdriftFactor, driftFactor);
    SetFactorText();
  }
}

// ---- DriftCollision ----

void DriftCollision::Start() { manager = engine::FindObjectOfType<DriftManager>(); }

void DriftCollision::OnCollisionEnter(const engine::Collision& collision) {
  // Only drift maps carry a manager; elsewhere a wall is just a wall.
  DriftManager* drift = manager.Get();
  const engine::Collider* other = collision.collider();
  if (drift == nullptr || other == nullptr || !other->CompareTag(cornerTag)) return;
  drift->driftScore = 0.0f;
}

// ---- SkidMarks ----

void SkidMarks::Start() {
  vehicleController = GetComponentInParent<VehicleController2017>(true);
  vehicleAudio = GetComponentInParent<VehicleAudio2017>(true);
  manager = engine::FindObjectOfType<DriftManager>();
}

void SkidMarks::Update() {
  DriftManager* drift = manager.Get();
  VehicleController2017* controller = vehicleController.Get();
  if (drift != nullptr) {
    // isDrifting still holds the previous frame's result here, as this frame's slip is read
    // further down.
    drift->isDriftingTemp = isDrifting;
    if (controller != nullptr) drift->speed = controller->currentSpeed;
  }
  engine::WheelCollider* wheel = CorrespondingCollider.Get();
  if (wheel == nullptr) return;

  const engine::Transform* node = wheel->transform();
  const glm::vec3 centre = node->TransformPoint(wheel->center);
  const glm::vec3 up = node->up();
  engine::Renderer* mark = skidMarkTemplate.Get();
  if (mark != nullptr) {
    engine::RaycastHit ground;
    // The ray is as long as the fully extended suspension plus the wheel radius, so it reaches the
    // tyre's lowest point. On a hit the mark goes one radius above the ground; otherwise it hangs
    // at full suspension travel.
    const glm::vec3 at =
        engine::Physics::Raycast(centre, -up, ground, wheel->suspensionDistance + wheel->radius)
            ? ground.point + up * wheel->radius
            : centre - up * wheel->suspensionDistance;
    mark->transform()->SetPosition(at);
  }

  engine::WheelHit hit;
  wheel->GetGroundHit(hit);
  const float slip = std::abs(hit.sidewaysSlip);
  // A NaN slip would compare as not sliding and schedule the end of the drift. Skipping it keeps
  // the last state and pitch target.
  if (!std::isnan(slip)) {
    const bool sliding = slip > SlideSlip;
    if (mark != nullptr) mark->SetEnabled(sliding);
    isDrifting = sliding;
    pitchTarget_ = sliding ? SlidePitch : 1.0f;
    if (drift != nullptr) {
      if (sliding)
        drift->StartDrfit();
      else
        drift->StopDrift();
    }
  }
  if (VehicleAudio2017* audio = vehicleAudio.Get()) {
    // A frame of 0.02 s gives 0.2, moving the pitch from 1.0 to 1.08 on its way to 1.4. The clamp
    // makes frames longer than 0.1 s land on the target instead of overshooting it.
    const float k = std::clamp(engine::Time::deltaTime() * PitchResponse, 0.0f, 1.0f);
    audio->pitchMultiplier += (pitchTarget_ - audio->pitchMultiplier) * k;
  }
}

}  // namespace tarn
