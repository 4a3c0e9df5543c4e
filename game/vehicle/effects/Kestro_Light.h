#pragma once

#include "engine/math/Color.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_Lights;

enum class LightType : int {
  Headlight_LowBeam = 0,
  Headlight_HighBeam = 1,
  Brakelight = 2,
  Taillight = 3,
  Reverselight = 4,
  IndicatorLeftLight = 5,
  IndicatorRightLight = 6,
};

// One lamp of a car: its engine light fades towards what the car's light switches
// ask for, its renderer's own material glows with it, and knocks can break it.
//
// The glow goes through a copy of the renderer's material (made once, named
// "(Clone)"), so lamps never write the shared car-paint asset. Unlit, the material's
// emission map is the empty texture; lit, it is the lamp's own map, tinted by
// emissiveColor x intensity. The tint is written only when it changes.
class Kestro_Light : public Kestro_Component {
 public:
  static constexpr const char* EMISSION_MAP_NAME = "_EmissionMap";
  static constexpr const char* EMISSION_KEYWORD_NAME = "_EMISSION";
  static constexpr const char* EMISSION_COLOR_NAME = "_EmissionColor";
  static constexpr const char* EmptyEmissionTexturePath = "Tuning/Skins/Empty";

  engine::Ref<engine::Light> lightSource;  // taken from the same object when not set
  engine::LightRenderMode lightRendererMode = engine::LightRenderMode::Auto;
  bool overrideRenderMode = false;
  LightType lightType = LightType::Headlight_LowBeam;
  float intensity = 1.0f;
  float _brakesIdleIntesity = 0.3f;  // brake lamp glow while the low beam is on
  float smoothness = 0.5f;           // fade speed: share of the way per 0.01 s
  engine::Color emissiveColor = engine::Color::white();
  engine::Ref<engine::Renderer> emissiveRenderer;
  int emissiveMaterialIndex = 0;
  engine::Ref<engine::GameObject> activeRendererObject;  // reverse and indicator lamps
  float flareBrightness = 1.5f;
  float finalFlareBrightness = 0.0f;
  bool isBreakable = true;
  float strength = 100.0f;
  float breakPoint = 35.0f;
  bool _dontResetInitialIntensity = false;
  float orgStrength = 100.0f;
  bool broken = false;
  bool changedMaterial = false;
  engine::Color prevColor = engine::Color::white();
  engine::TexturePtr _enabledEmissionTexture;
  engine::TexturePtr _disabledEmissionTexture;
  engine::MaterialPtr _clonedMaterial;  // the copy this lamp made, released with it
  bool _isEmissionEnabled = false;

  // From the damage component: a knock of impulse i takes 20 x i of the strength.
  void OnCollision(float impulse);
  void OnRepair();

  // The intensity the car's switches ask of this lamp now.
  float TargetIntensity(const Kestro_Lights& lights) const;
  // Whether the switches light this lamp now (what shows activeRendererObject).
  bool SwitchedOn(const Kestro_Lights& lights) const;
  // The material the lamp glows through, or null without an emissive renderer.
  engine::Material* EmissionMaterial() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void ChooseRenderMode();
  void ResetIntensity();
  void TakeMaterial();
  void SwitchEmission(bool on, float lightIntensity);
  void UpdateEmissionColor(float lightIntensity);
  void RegisterWith(Kestro_Lights* lights);

  engine::MaterialPtr _emissionMaterial;  // the copy, or a material that already was one
  engine::Ref<Kestro_Lights> _registeredWith;
};

}  // namespace tarn
