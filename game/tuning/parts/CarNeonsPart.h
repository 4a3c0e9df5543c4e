#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

namespace tarn::engine {
class DecalProjector;
class MeshRenderer;
}  // namespace tarn::engine

namespace tarn {

class Property;
class TuningPart;

// One neon strip: its glowing renderers and the light it throws on the ground. While
// the kit is attached the strip draws with material copies of its own.
class CarNeon : public engine::Component {
 public:
  static constexpr float EmissionWeight = 0.7490196F;  // 191/255

  engine::Ref<engine::DecalProjector> _decal;
  std::vector<engine::Ref<engine::MeshRenderer>> _renderers;
  float _rendererLightIntensity = 1.0F;  // exposure steps of the glow
  engine::MaterialPtr _rendererMaterial;
  engine::MaterialPtr _decalMaterial;
  engine::Color _currentColor;

  // Makes the strip's and the decal's material copies.
  void Activate();
  // Destroys the copies.
  void Deactivate();
  // On: the strip's colour; off: black, and the ground light goes out.
  void SetActive(bool on);
  // The colour without its alpha: neon glows with alpha 0.
  void SetColor(const engine::Color& color);
  void UpdateColor(const engine::Color& color);

  bool WantsFrameCallbacks() const override { return false; }
};

// The neon kit: a tuning part whose strips follow the car's neon colour.
class CarNeonsPart : public engine::Component {
 public:
  engine::Ref<TuningPart> _tuningPart;
  std::vector<engine::Ref<CarNeon>> _neons;
  Property* _colorProperty = nullptr;
  bool _isActive = false;

  // Switches every strip off, or on again.
  void ToggleState();

  void Start() override;
  void OnDestroy() override;

 private:
  void OnActivated();
  void OnDeactivated();
  void ApplyColor(const engine::Color& color);

  engine::Subscription _activated;
  engine::Subscription _deactivated;
  engine::Subscription _colorChanged;
};

}  // namespace tarn
