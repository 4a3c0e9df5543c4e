#pragma once

#include "engine/math/Color.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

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
class Kestro_Light : public Kestro_Component {
 public:
  static constexpr const char* EMISSION_MAP_NAME = "_EmissionMap";
  static constexpr const char* EMISSION_KEYWORD_NAME = "_EMISSION";
  static constexpr const char* EMISSION_COLOR_NAME = "_EmissionColor";

  engine::Ref<engine::Light> lightSource;  // taken from the same object when not set
  engine::LightRenderMode lightRendererMode = engine::LightRenderMode::Auto;
  bool overrideRenderMode = false;
  LightType lightType = LightType::Headlight_LowBeam;
  float intensity = 1.0f;
  float _brakesIdleIntesity = 0.3f;  // brake lamp glow while the low beam is on
  float smoothness = 0.5f;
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
  engine::MaterialPtr _clonedMaterial;
  bool _isEmissionEnabled = false;

  // From the damage component: a knock of impulse i (kN·s-ish units as the car reports).
  void OnCollision(float impulse);
  void OnRepair();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
};

}  // namespace tarn
