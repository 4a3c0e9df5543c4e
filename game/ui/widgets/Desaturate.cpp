/*
 * Drives the saturation property of a graphic's material. Awake finds the graphic and, with
 * m_separateMaterial, gives it its own material; enabling, disabling and SetSaturation then all
 * write through WriteSaturation. m_saturation keeps the wanted factor while the component is
 * disabled, so OnEnable can write it back.
 */
#include "game/ui/widgets/Desaturate.h"

#include <string>

#include "engine/math/Math.h"

namespace tarn {

void Desaturate::Awake() {
  if (!m_graphic) m_graphic = gameObject()->GetComponent<engine::ui::Graphic>();
  if (m_separateMaterial) AddMaterial();
}

void Desaturate::AddMaterial() {
  engine::ui::Graphic* graphic = m_graphic.Get();
  if (graphic == nullptr) return;
  const engine::MaterialPtr rendering = graphic->materialForRendering();
  if (!rendering) return;
  engine::MaterialPtr own;
  if (rendering->shader()->name != c_shaderName) {
    if (m_matInstance) engine::Material::Destroy(m_matInstance);
    // Nothing is kept to go back to here, so RemoveMaterial will hand the graphic an empty
    // material.
    m_referenceMaterial.reset();
    own = engine::Material::Create(c_shaderName);
  } else {
    // A copy, so this graphic's saturation stays its own even on a shared material.
    m_referenceMaterial = graphic->material();
    own = engine::Material::Copy(*rendering);
  }
  own->SetName(own->name() + " (Clone)");
  m_matInstance = own;
  graphic->SetMaterial(own);
}

void Desaturate::RemoveMaterial() {
  if (m_matInstance) {
    engine::Material::Destroy(m_matInstance);
    if (engine::ui::Graphic* graphic = m_graphic.Get()) graphic->SetMaterial(m_referenceMaterial);
    if (m_referenceMaterial) {
      // The field follows the material that is shown again, so the next SetSaturation compares
      // against what is on screen.
      m_saturation = m_referenceMaterial->GetFloat(c_shaderSaturationPropName);
      m_referenceMaterial.reset();
    }
  }
  m_matInstance.reset();
}

void Desaturate::SetSaturation(float value) {
  if (value == m_saturation) return;
  m_saturation = value;
  WriteSaturation(value);
}

void Desaturate::WriteSaturation(float value) {
  engine::MaterialPtr target;
  if (m_separateMaterial) {
    target = m_matInstance;
  } else if (const engine::ui::Graphic* graphic = m_graphic.Get()) {
    target = graphic->materialForRendering();
  }
  // The clamp applies to the material alone: SetSaturation(1.5) stores 1.5 and writes 1. Without a
  // separate material the write reaches whatever else uses the same one.
  if (target) target->SetFloat(c_shaderSaturationPropName, engine::Clamp01(value));
}

void Desaturate::OnEnable() {
  if (m_graphic) WriteSaturation(m_saturation);
}

// A disabled desaturation shows full colour.
void Desaturate::OnDisable() {
  if (m_graphic) WriteSaturation(1.0F);
}

void Desaturate::OnDestroy() {
  if (m_matInstance) engine::Material::Destroy(m_matInstance);
}

}  // namespace tarn
