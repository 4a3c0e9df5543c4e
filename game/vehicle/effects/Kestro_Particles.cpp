/*
 * Shows a car's sparks and wheel dust by switching particle systems that are made up front.
 * InstallTemplates registers how each style is built, and Start copies those styles into spark
 * pools and per-wheel systems. Update then compares each wheel's state with what was last shown
 * and touches emission only on a change, while the contact handlers place pooled sparks at the
 * points of a collision. All of them obey the effects flag, which Update takes from the settings
 * each frame.
 */
#include "game/vehicle/effects/Kestro_Particles.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Resources.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/drivetrain/Kestro_GroundMaterials.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn {

namespace {

using engine::ParticleSystem;
using SystemPool = std::vector<engine::Ref<ParticleSystem>>;

// Filled by position in InstallTemplates, so the field order must match those lists. The name is a
// bare pointer that is read whenever a template is built, so it has to outlive the registration,
// as a string literal does.
struct SystemStyle {
  const char* name;
  engine::Color color;
  float lifetime;  // s
  float speed;     // m/s
  float size;      // m
  float rate;      // particles/s
  bool loop;
  bool playOnAwake;  // pooled systems that only switch their emission are always playing
};

void RegisterSystem(const char* path, SystemStyle style) {
  engine::Resources::RegisterTemplate(path, [style] {
    engine::GameObject* go = engine::GameObject::Create(style.name);
    auto* system = go->AddComponent<ParticleSystem>();
    ParticleSystem::MainModule& main = system->main();
    // A looping style repeats a 5 s cycle, while a one-off such as the contact sparkle emits for
    // 0.5 s and then ends by itself, which lets OnContact use it again.
    main.duration = style.loop ? 5.0f : 0.5f;
    main.loop = style.loop;
    main.startLifetime = style.lifetime;
    main.startSpeed = style.speed;
    main.startSize = style.size;
    main.startColor = style.color;
    main.playOnAwake = style.playOnAwake;
    system->emission().rateOverTime = style.rate;
    return go;
  });
}

// Only emission changes: particles already in the air live out their time and the system is not
// stopped. An empty reference is ignored, so callers can pass entries whose template was missing.
void SetEmitting(const engine::Ref<ParticleSystem>& ref, bool on) {
  if (ParticleSystem* system = ref.Get()) system->emission().enabled = on;
}

}  // namespace

// Must run before a Start that loads one of these paths. The last two flags of each style are loop
// and playOnAwake: wheel styles set both and are controlled through emission alone, while the two
// spark styles wait for Play.
void Kestro_Particles::InstallTemplates() {
  RegisterSystem(ContactTemplatePath,
                 {"Contact Sparkle", {1.0f, 0.75f, 0.3f, 1.0f}, 0.4f, 6.0f, 0.05f, 60.0f, false, false});
  RegisterSystem(ScratchTemplatePath,
                 {"Scratch Sparkle", {1.0f, 0.6f, 0.2f, 1.0f}, 0.3f, 4.0f, 0.04f, 1.0f, true, false});
  RegisterSystem(WheelSparkleTemplatePath,
                 {"Wheel Sparkle", {1.0f, 0.8f, 0.4f, 1.0f}, 0.3f, 5.0f, 0.04f, 80.0f, true, true});
  RegisterSystem(SmokeTemplatePath,
                 {"Wheel Smoke", {0.85f, 0.85f, 0.85f, 0.5f}, 2.0f, 1.0f, 1.5f, 30.0f, true, true});
  RegisterSystem(GrassTemplatePath,
                 {"Wheel Grass", {0.3f, 0.5f, 0.2f, 0.8f}, 1.0f, 2.0f, 0.3f, 25.0f, true, true});
  RegisterSystem(SandTemplatePath,
                 {"Wheel Sand", {0.76f, 0.65f, 0.45f, 0.7f}, 1.5f, 1.5f, 0.8f, 30.0f, true, true});
}

// ---- start: every system the car will need ----

void Kestro_Particles::OnEnable() {
  // Registered, so the car still forwards its contacts once it has stopped searching.
  if (Kestro_CarController* car = CarController()) car->Particles(this);
}

void Kestro_Particles::Start() {
  // MakeWheelSystems uses the car without a check of its own, so this test guards it. Without a
  // car the pools stay empty and the later loops have nothing to do.
  if (CarController() == nullptr) return;
  if (const Kestro_Settings* settings = Kestro_Settings::Instance()) {
    // A path already set on the component wins over the one in the settings.
    if (contactSparkleTemplate.empty()) contactSparkleTemplate = settings->contactParticles;
    if (scratchSparkleTemplate.empty()) scratchSparkleTemplate = settings->scratchParticles;
    if (wheelSparkleTemplate.empty()) wheelSparkleTemplate = settings->wheelSparkleParticles;
  }
  MakeSparks(contactSparkleTemplate, contactSparkeList);
  MakeSparks(scratchSparkleTemplate, scratchSparkeList);
  MakeWheelSystems();
}

void Kestro_Particles::MakeSparks(const std::string& path, SystemPool& pool) {
  pool.clear();
  const engine::Template* style = engine::Resources::LoadTemplate(path);
  if (style == nullptr) return;
  // Both spark pools use this same limit. A copy without a particle system is skipped, so a pool
  // can end up shorter than the limit, and users must go by its size.
  for (int i = 0; i < maximumContactSparkle; ++i) {
    engine::GameObject* copy = engine::Instantiate(*style, transform());
    auto* system = copy != nullptr ? copy->GetComponentInChildren<ParticleSystem>(true) : nullptr;
    if (system == nullptr) continue;
    system->emission().enabled = false;
    pool.emplace_back(system);
  }
}

void Kestro_Particles::MakeWheelSystems() {
  wheelSparkleList.clear();
  wheelParticles.clear();
  const engine::Template* sparkle = engine::Resources::LoadTemplate(wheelSparkleTemplate);
  const Kestro_GroundMaterials* table = Kestro_GroundMaterials::Instance();
  for (const engine::Ref<Kestro_WheelCollider>& ref : CarController()->AllWheelColliders()) {
    Kestro_WheelCollider* wheel = ref.Get();
    if (wheel == nullptr) continue;
    // Copies are parented to the wheel, so they move with it, and start with emission off because
    // the wheel styles play from the moment they are made.
    auto place = [wheel](const engine::Template* style) -> ParticleSystem* {
      if (style == nullptr) return nullptr;
      engine::GameObject* copy = engine::Instantiate(*style, wheel->transform());
      auto* system = copy != nullptr ? copy->GetComponentInChildren<ParticleSystem>(true) : nullptr;
      if (system != nullptr) system->emission().enabled = false;
      return system;
    };
    // Kept one to one with wheelParticles, a missing template as an empty entry.
    wheelSparkleList.emplace_back(place(sparkle));
    WheelParticles& entry = wheelParticles.emplace_back();
    entry.wheelCollider = wheel;
    // Without the ground table a wheel still has its rim sparks but no ground systems.
    if (table == nullptr) continue;
    // One per ground, so a ground index picks its own system.
    for (const GroundMaterialFrictions& ground : table->frictions)
      entry.allWheelParticles.emplace_back(place(engine::Resources::LoadTemplate(ground.groundParticles)));
  }
}

// ---- every frame ----

void Kestro_Particles::Update() {
  const Kestro_Settings* settings = Settings();
  const bool on = settings != nullptr && settings->effectsCar;
  // Compares with last frame's flag before it is overwritten, so the systems are switched off
  // once, on the frame the setting goes from on to off.
  if (!on && effects) AllWheelSystemsOff();
  effects = on;
  if (!effects) return;
  WheelSparks();
  GroundParticles();
}

void Kestro_Particles::WheelSparks() {
  const std::size_t count = std::min(wheelSparkleList.size(), wheelParticles.size());
  for (std::size_t i = 0; i < count; ++i) {
    Kestro_WheelCollider* wheel = wheelParticles[i].wheelCollider.Get();
    // A flat tyre's rim on the road (the wheel's own flag first: a sound tyre needs no
    // look at its collider).
    const bool sparks = wheel != nullptr && wheel->deflated && wheel->ColliderEnabled() &&
                        std::fabs(wheel->rpm()) >= WheelSparkleRPM;
    int& sparking = wheelParticles[i].sparking;
    // Emission is written only when the state flips; a rim that keeps sparking costs just this
    // comparison.
    if (sparking == static_cast<int>(sparks)) continue;
    sparking = static_cast<int>(sparks);
    SetEmitting(wheelSparkleList[i], sparks);
  }
}

void Kestro_Particles::GroundParticles() {
  for (WheelParticles& entry : wheelParticles) {
    Kestro_WheelCollider* wheel = entry.wheelCollider.Get();
    const bool skidding = wheel != nullptr && wheel->isSkidding && wheel->ColliderEnabled();
    // -1 stands for no ground and matches no system. A wheel that skids from ground 2 onto ground
    // 0 turns system 2 off and system 0 on in the same pass below.
    const int ground = skidding ? wheel->groundIndex : -1;
    if (entry.emittingGround == ground) continue;
    entry.emittingGround = ground;
    for (std::size_t g = 0; g < entry.allWheelParticles.size(); ++g)
      SetEmitting(entry.allWheelParticles[g], static_cast<int>(g) == ground);
  }
}

void Kestro_Particles::AllWheelSystemsOff() {
  for (const auto& spark : wheelSparkleList) SetEmitting(spark, false);
  for (WheelParticles& entry : wheelParticles) {
    for (const auto& system : entry.allWheelParticles) SetEmitting(system, false);
    // The remembered state has to be reset along with the emission. Otherwise a wheel still
    // skidding on ground 2 when effects return would compare equal in GroundParticles and stay
    // without dust.
    entry.emittingGround = -1;
    entry.sparking = 0;
  }
  for (const auto& scratch : scratchSparkeList) SetEmitting(scratch, false);
}

// ---- contacts, forwarded by the car ----

void Kestro_Particles::OnContact(const engine::Collision& collision) {
  // The emptiness test also protects the front() call below.
  if (!effects || collision.contacts.empty()) return;
  if (glm::length(collision.relativeVelocity) < ContactSpeed) return;
  for (const engine::Ref<ParticleSystem>& ref : contactSparkeList) {
    ParticleSystem* system = ref.Get();
    // Takes the first idle system, so overlapping knocks each get their own sparks; when all are
    // busy, the new knock shows none.
    if (system == nullptr || system->isPlaying()) continue;
    system->transform()->SetPosition(collision.contacts.front().point);
    system->emission().enabled = true;
    // Harder knocks throw more sparks: an impulse of twice ContactImpulseScale gives a multiplier
    // of 2.
    system->emission().SetRateOverTimeMultiplier(glm::length(collision.impulse) / ContactImpulseScale);
    system->Play();
    return;
  }
}

void Kestro_Particles::OnContactStay(const engine::Collision& collision) {
  if (!effects) return;
  const engine::GameObject* other = collision.gameObject();
  if (other == nullptr || !collisionFilter.Contains(other->layer())) return;
  const float speed = glm::length(collision.relativeVelocity);
  // Too slow to scratch: emission stops but the systems keep playing, so regaining speed only has
  // to switch emission on again.
  if (speed < ScratchSpeed) {
    for (const auto& scratch : scratchSparkeList) SetEmitting(scratch, false);
    return;
  }
  // One system per contact point, up to the pool size; with 3 contacts and a pool of 2, the third
  // point gets no sparks.
  const std::size_t count = std::min(collision.contacts.size(), scratchSparkeList.size());
  for (std::size_t i = 0; i < count; ++i) {
    ParticleSystem* system = scratchSparkeList[i].Get();
    if (system == nullptr) continue;
    system->transform()->SetPosition(collision.contacts[i].point);
    system->emission().enabled = true;
    // The built-in scratch style has a base rate of 1, so sliding at 7 m/s gives about 7 particles
    // per second from each system.
    system->emission().SetRateOverTimeMultiplier(speed);
    // Playing again would change nothing; asking costs a walk of the children.
    if (!system->isPlaying()) system->Play();
  }
}

void Kestro_Particles::OnContactExit() { StopScratches(); }

// Stops the whole pool, whichever body the car left, and does so even with effects off. If another
// body is still being scraped, the next OnContactStay for it starts the systems again.
void Kestro_Particles::StopScratches() {
  for (const auto& ref : scratchSparkeList) {
    ParticleSystem* system = ref.Get();
    if (system == nullptr) continue;
    system->emission().enabled = false;
    if (system->isPlaying()) system->Stop();
  }
}

}  // namespace tarn
