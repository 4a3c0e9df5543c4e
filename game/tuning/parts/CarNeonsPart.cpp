/*
 * Gives each neon strip material copies of its own while its part is attached, and paints them in
 * the car's neon colour. When the part is activated, the strips copy their materials first,
 * because a colour is written only to copies that exist; then the colour property is looked up in
 * the car's bag, followed and applied once. Deactivation destroys the copies and stops following
 * the colour, while the part's own two subscriptions last until OnDestroy.
 */
#include "game/tuning/parts/CarNeonsPart.h"

#include <cmath>

#include "engine/render/Effects.h"
#include "engine/render/Renderer.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/properties/PropertiesLibrary.h"
#include "game/tuning/properties/PropertyBag.h"

namespace tarn {

namespace {

constexpr const char* kBaseColor = "_BaseColor";
constexpr const char* kEmissionColor = "_EmissionColor";

}  // namespace

// ---- one strip ----

void CarNeon::Activate() {
  // The first renderer still alive supplies the material list for the whole strip: slot 0 becomes
  // the copy, the other slots stay shared, and every renderer gets that same list in place of its
  // own.
  engine::MeshRenderer* first = nullptr;
  for (const engine::Ref<engine::MeshRenderer>& renderer : _renderers)
    if ((first = renderer.Get()) != nullptr) break;
  if (first != nullptr && first->sharedMaterial()) {
    _rendererMaterial = engine::Material::Copy(*first->sharedMaterial());
    std::vector<engine::MaterialPtr> materials = first->sharedMaterials();
    materials[0] = _rendererMaterial;
    // Every renderer of the strip draws with the one copy.
    for (const engine::Ref<engine::MeshRenderer>& renderer : _renderers)
      if (engine::MeshRenderer* r = renderer.Get()) r->SetSharedMaterials(materials);
  }
  if (engine::DecalProjector* decal = _decal.Get(); decal != nullptr && decal->material()) {
    _decalMaterial = engine::Material::Copy(*decal->material());
    decal->SetMaterial(_decalMaterial);
  }
}

void CarNeon::Deactivate() {
  if (_rendererMaterial) engine::Material::Destroy(_rendererMaterial);
  if (_decalMaterial) engine::Material::Destroy(_decalMaterial);
  _rendererMaterial.reset();
  _decalMaterial.reset();
}

void CarNeon::SetActive(bool on) {
  // Off paints the strip opaque black and leaves its renderers enabled. _currentColor is not
  // touched, so switching on again brings back the last colour set.
  UpdateColor(on ? _currentColor : engine::Color{0.0F, 0.0F, 0.0F, 1.0F});
  if (engine::DecalProjector* decal = _decal.Get()) decal->SetEnabled(on);
}

void CarNeon::SetColor(const engine::Color& color) {
  _currentColor = {color.r, color.g, color.b, 0.0F};
  UpdateColor(_currentColor);
}

void CarNeon::UpdateColor(const engine::Color& color) {
  if (_rendererMaterial) {
    _rendererMaterial->SetColor(kBaseColor, color);
    // The intensity is an exponent, so each step doubles the glow. At the default 1.0 the gain is
    // 2 * 0.749 = about 1.498, and a red of 0.5 is emitted as about 0.749; the base colour stays
    // unscaled.
    const float gain = std::pow(2.0F, _rendererLightIntensity) * EmissionWeight;
    _rendererMaterial->SetColor(kEmissionColor,
                                {color.r * gain, color.g * gain, color.b * gain, color.a * gain});
  }
  if (_decalMaterial) _decalMaterial->SetColor(kBaseColor, color);
}

// ---- the kit ----

void CarNeonsPart::Start() {
  TuningPart* part = _tuningPart.Get();
  if (part == nullptr) return;
  _activated = part->OnActivated([this] { OnActivated(); });
  _deactivated = part->OnDeactivated([this] { OnDeactivated(); });
}

void CarNeonsPart::OnActivated() {
  _isActive = true;
  for (const engine::Ref<CarNeon>& neon : _neons)
    if (CarNeon* strip = neon.Get()) strip->Activate();
  const TuningPart* part = _tuningPart.Get();
  CarTuning* root = part != nullptr ? part->Root() : nullptr;
  PropertyBag* bag = root != nullptr ? root->PropertyBag() : nullptr;
  const PropertiesLibrary* library = CarTuningsHelper::PropertiesLibrary();
  if (bag == nullptr || library == nullptr) return;
  TypedProperty<engine::Color>* color = nullptr;
  // Without a neon colour the strips keep their template colour.
  if (!bag->TryGetProperty<engine::Color>(library->neonColor_0().get(), color, this) || color == nullptr)
    return;
  _colorProperty = color;
  _colorChanged = color->OnVauleChanged.Subscribe(
      [this](Property& changed) { ApplyColor(changed.GetValue<engine::Color>(this)); });
  // The subscription only reports later changes, so the value already in the bag is applied by
  // hand.
  ApplyColor(color->GetValue<engine::Color>(this));
}

void CarNeonsPart::ApplyColor(const engine::Color& color) {
  for (const engine::Ref<CarNeon>& neon : _neons)
    if (CarNeon* strip = neon.Get()) strip->SetColor(color);
}

void CarNeonsPart::ToggleState() {
  _isActive = !_isActive;
  for (const engine::Ref<CarNeon>& neon : _neons)
    if (CarNeon* strip = neon.Get()) strip->SetActive(_isActive);
}

void CarNeonsPart::OnDeactivated() {
  for (const engine::Ref<CarNeon>& neon : _neons)
    if (CarNeon* strip = neon.Get()) strip->Deactivate();
  _colorChanged.Reset();
  _colorProperty = nullptr;
}

void CarNeonsPart::OnDestroy() {
  _activated.Reset();
  _deactivated.Reset();
  _colorChanged.Reset();
  _colorProperty = nullptr;
}

}  // namespace tarn
