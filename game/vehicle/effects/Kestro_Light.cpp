/*
 * Turns the car's light switches into one lamp's brightness and glow. Awake prepares the engine
 * light and the material, and OnEnable registers the lamp with the light manager. Each Update asks
 * TargetIntensity for a goal, fades the engine light towards it, and derives the material's
 * emission from the intensity actually reached, so the glow follows the fade. Damage enters
 * through the broken flag, which replaces the goal with zero until OnRepair clears it.
 */
#include "game/vehicle/effects/Kestro_Light.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "game/ui/Extensions.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/effects/Kestro_Lights.h"

namespace tarn {

namespace {

constexpr float kBreakPerImpulse = 20.0f;  // strength lost per unit of impulse
constexpr float kColorChange = 1e-10f;     // squared colour difference worth a write
constexpr float kIndicatorOnTime = 0.5f;   // s lit of each 1 s blink
constexpr const char* kCloneSuffix = "(Clone)";

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

float SqrDifference(const engine::Color& a, const engine::Color& b) {
  const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
  return r * r + g * g + bl * bl + al * al;
}

}  // namespace

// ---- breakage ----

void Kestro_Light::OnCollision(float impulse) {
  // An unbreakable lamp (a template's choice) shrugs every knock off.
  if (broken || !isBreakable) return;
  // With strength 100 and break point 35, an impulse of 3 leaves 40 and the lamp survives; a
  // further impulse of 0.25 leaves 35, which already counts as broken. Damage adds up over knocks
  // until a repair.
  strength = std::max(strength - kBreakPerImpulse * impulse, 0.0f);
  if (strength <= breakPoint) broken = true;
}

// Goes back to the strength recorded in Awake, so a strength set on the lamp before then is kept.
// The light comes back through the normal fade in Update.
void Kestro_Light::OnRepair() {
  broken = false;
  strength = orgStrength;
}

// ---- what the switches ask ----

bool Kestro_Light::SwitchedOn(const Kestro_Lights& lights) const {
  switch (lightType) {
    case LightType::Headlight_LowBeam:
    case LightType::Taillight:
      return lights.lowBeamHeadlights;
    case LightType::Headlight_HighBeam:
      return lights.highBeamHeadlights;
    case LightType::Brakelight:
      return lights.brakeLights;
    case LightType::Reverselight:
      return lights.reverseLights;
    case LightType::IndicatorLeftLight:
      // The timer is the manager's, so all indicator lamps of a car blink in step. A timer of 0.3
      // is lit and 0.7 is dark.
      return (lights.indicatorsLeft || lights.indicatorsAll) && lights.indicatorTimer < kIndicatorOnTime;
    case LightType::IndicatorRightLight:
      return (lights.indicatorsRight || lights.indicatorsAll) && lights.indicatorTimer < kIndicatorOnTime;
  }
  return false;
}

float Kestro_Light::TargetIntensity(const Kestro_Lights& lights) const {
  if (lightType == LightType::Brakelight) {
    if (lights.brakeLights) return std::max(intensity, 0.0f);
    // A car with its own tail lamps keeps the brake lamps dark until braking.
    if (lights.tailLightFound) return 0.0f;
    return lights.lowBeamHeadlights ? _brakesIdleIntesity : 0.0f;
  }
  return SwitchedOn(lights) ? intensity : 0.0f;
}

// ---- creation ----

void Kestro_Light::Awake() {
  // Loaded before TakeMaterial, which compares the material's map with this texture and then
  // writes it as the dark state.
  _disabledEmissionTexture = engine::Resources::Load<engine::Texture>(EmptyEmissionTexturePath);
  if (!lightSource) lightSource = GetComponent<engine::Light>();
  orgStrength = strength;
  if (engine::Light* light = lightSource.Get()) {
    light->SetIntensity(0.0f);
    light->SetEnabled(false);
  }
  // Must follow the search for the light source, because the chosen mode is written to that light.
  ChooseRenderMode();
  ResetIntensity();
  const engine::Light* light = lightSource.Get();
  prevColor = emissiveColor * (light != nullptr ? light->intensity() : 0.0f);
  TakeMaterial();
}

void Kestro_Light::ChooseRenderMode() {
  if (!overrideRenderMode) {
    const Kestro_Settings* settings = Kestro_Settings::Instance();
    // High beams leave here without a write, so their engine light keeps the mode it already had.
    if (settings == nullptr || lightType == LightType::Headlight_HighBeam) return;
    bool vertex = false;
    switch (lightType) {
      case LightType::Headlight_LowBeam:
        vertex = settings->useHeadLightsAsVertexLights;
        break;
      case LightType::Brakelight:
      case LightType::Taillight:
        vertex = settings->useBrakeLightsAsVertexLights;
        break;
      case LightType::Reverselight:
        vertex = settings->useReverseLightsAsVertexLights;
        break;
      case LightType::IndicatorLeftLight:
      case LightType::IndicatorRightLight:
        vertex = settings->useIndicatorLightsAsVertexLights;
        break;
      case LightType::Headlight_HighBeam:
        break;
    }
    lightRendererMode = vertex ? engine::LightRenderMode::ForceVertex : engine::LightRenderMode::ForcePixel;
  }
  if (engine::Light* light = lightSource.Get()) light->SetRenderMode(lightRendererMode);
}

void Kestro_Light::ResetIntensity() {
  // The flag keeps the intensity and smoothness set on the lamp; otherwise the values below
  // replace them by lamp type. Tail lamps keep their own values either way.
  if (_dontResetInitialIntensity) return;
  switch (lightType) {
    case LightType::Headlight_LowBeam:
    case LightType::Headlight_HighBeam:
      smoothness = 0.1f;
      intensity = 2.0f;
      break;
    case LightType::Reverselight:
    case LightType::IndicatorLeftLight:
    case LightType::IndicatorRightLight:
      intensity = 2.0f;
      break;
    case LightType::Brakelight:
      intensity = 2.5f;
      break;
    case LightType::Taillight:
      break;
  }
}

void Kestro_Light::TakeMaterial() {
  engine::Renderer* renderer = emissiveRenderer.Get();
  if (renderer == nullptr) return;
  const std::vector<engine::MaterialPtr>& materials = renderer->sharedMaterials();
  // An index outside the list is logged and leaves the lamp without an emission material. Its
  // engine light still works, since Update handles the glow last.
  if (emissiveMaterialIndex < 0 || emissiveMaterialIndex >= static_cast<int>(materials.size())) {
    engine::Debug::LogWarning("[Kestro_Light] " + gameObject()->name() + ": emissive material index " +
                              std::to_string(emissiveMaterialIndex) + " is outside the renderer's " +
                              std::to_string(materials.size()) + " materials");
    return;
  }
  const auto slot = static_cast<std::size_t>(emissiveMaterialIndex);
  engine::MaterialPtr material = materials[slot];
  if (!material) return;
  // A material already copied (by another lamp on the same renderer) is shared as it is.
  if (!EndsWith(material->name(), kCloneSuffix)) {
    _clonedMaterial = engine::Material::Instantiate(*material);
    // The renderer's list is only readable here, so a copy is changed at one slot and set as a
    // whole. The other slots keep their materials.
    std::vector<engine::MaterialPtr> replaced = materials;
    replaced[slot] = _clonedMaterial;
    renderer->SetSharedMaterials(std::move(replaced));
    material = _clonedMaterial;
  }
  // Read before SwitchEmission below replaces the map with the empty texture. A map that already
  // is the empty texture is not taken as the lit one, as another lamp may have darkened a shared
  // copy.
  engine::TexturePtr map = material->GetTexture(EMISSION_MAP_NAME);
  if (map && map != _disabledEmissionTexture) _enabledEmissionTexture = std::move(map);
  _emissionMaterial = std::move(material);
  SwitchEmission(false, 0.0f);
}

// ---- life ----

void Kestro_Light::OnEnable() {
  if (Kestro_CarController* car = CarController()) RegisterWith(car->Lights());
}

void Kestro_Light::RegisterWith(Kestro_Lights* lights) {
  if (lights == nullptr) return;
  lights->RegisterLight(this);
  // Remembered so that Update can notice a manager that appeared late or was replaced, and
  // register again.
  _registeredWith = lights;
}

void Kestro_Light::OnDisable() {
  const engine::Light* light = lightSource.Get();
  SwitchEmission(false, light != nullptr ? light->intensity() : 0.0f);
}

void Kestro_Light::OnDestroy() {
  _emissionMaterial.reset();
  // Set only when this lamp made the copy, so a material taken over from another lamp is not
  // destroyed here.
  _clonedMaterial = EngineObjectExtensions::TryDestroyAndClean(_clonedMaterial);
  _enabledEmissionTexture.reset();
  _disabledEmissionTexture.reset();
}

// The lamp that made a shared copy may destroy it while this one still holds the pointer, hence
// the check that it is alive.
engine::Material* Kestro_Light::EmissionMaterial() const {
  return engine::IsAlive(_emissionMaterial) ? _emissionMaterial.get() : nullptr;
}

// ---- every frame ----

void Kestro_Light::Update() {
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  Kestro_Lights* lights = car->Lights();
  if (lights == nullptr) return;
  // The car's light manager may wake after its lamps.
  if (_registeredWith.Get() != lights) RegisterWith(lights);

  const float target = TargetIntensity(*lights);
  switch (lightType) {
    case LightType::Reverselight:
    case LightType::IndicatorLeftLight:
    case LightType::IndicatorRightLight:
      // Follows the switch directly, without the fade, and comes before the check for an engine
      // light, so a lamp that has only a renderer object still works.
      if (engine::GameObject* shown = activeRendererObject.Get()) {
        const bool on = SwitchedOn(*lights);
        if (shown->activeSelf() != on) shown->SetActive(on);
      }
      break;
    default:
      break;
  }

  engine::Light* light = lightSource.Get();
  if (light == nullptr) return;
  // At 0.02 s a frame and smoothness 0.1 the share is 0.2, so a lamp heading from 0 to 2 reaches
  // 0.4 and then 0.72. Smoothness 0.5 gives a share of 1 and jumps at once; the clamp prevents
  // overshooting on long frames.
  const float t = engine::Clamp01(engine::Time::deltaTime() * smoothness * 100.0f);
  light->SetIntensity(engine::Lerp(light->intensity(), broken ? 0.0f : target, t));
  const float now = light->intensity();
  const bool lit = now > 0.0f;
  // A light that gives nothing costs nothing: it is switched off while dark.
  if (light->enabled() != lit) light->SetEnabled(lit);

  if (EmissionMaterial() == nullptr) return;
  // The first pass writes the full state whatever it is. After that, textures change only when the
  // lamp goes on or off, and a lit lamp just updates its tint.
  if (!changedMaterial || lit != _isEmissionEnabled) {
    SwitchEmission(lit, now);
    changedMaterial = true;
  } else if (lit) {
    UpdateEmissionColor(now);
  }
}

// Going dark swaps the map and leaves the keyword enabled. Going lit rewrites the colour and
// stores it in prevColor, so later comparisons start from what the material really holds.
void Kestro_Light::SwitchEmission(bool on, float lightIntensity) {
  engine::Material* material = EmissionMaterial();
  if (material == nullptr) return;
  _isEmissionEnabled = on;
  if (on) {
    material->EnableKeyword(EMISSION_KEYWORD_NAME);
    material->SetTexture(EMISSION_MAP_NAME, _enabledEmissionTexture);
    prevColor = emissiveColor * lightIntensity;
    material->SetColor(EMISSION_COLOR_NAME, prevColor);
  } else {
    material->SetTexture(EMISSION_MAP_NAME, _disabledEmissionTexture);
    material->SetColor(EMISSION_COLOR_NAME, engine::Color::white());
  }
}

void Kestro_Light::UpdateEmissionColor(float lightIntensity) {
  const engine::Color color = emissiveColor * lightIntensity;
  // Compares with the last colour written, not the last frame's, so a slow fade adds up until it
  // is worth a write. One channel off by 0.00001 is about the threshold.
  if (SqrDifference(color, prevColor) < kColorChange) return;
  prevColor = color;
  if (engine::Material* material = EmissionMaterial()) material->SetColor(EMISSION_COLOR_NAME, color);
}

}  // namespace tarn
