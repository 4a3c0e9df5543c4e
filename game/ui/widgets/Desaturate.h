#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"

namespace tarn {

// Greys an interface graphic out by a saturation factor through the interface's
// desaturating shader.
class Desaturate : public engine::Component {
 public:
  static constexpr std::string_view c_shaderName = "UI/Unlit/Desaturate";
  static constexpr std::string_view c_shaderSaturationPropName = "_Saturation";

  float m_saturation = 1.0F;  // 1 full colour, 0 grey
  // Give the graphic a material of its own; otherwise its (maybe shared) material changes.
  bool m_separateMaterial = false;
  engine::Ref<engine::ui::Graphic> m_graphic;  // taken from the same object when empty
  engine::MaterialPtr m_matInstance;
  engine::MaterialPtr m_referenceMaterial;

  float saturation() const { return m_saturation; }
  void SetSaturation(float value);

  void AddMaterial();
  // Puts the earlier material back.
  void RemoveMaterial();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void WriteSaturation(float value);
};

}  // namespace tarn
