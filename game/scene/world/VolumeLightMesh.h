#pragma once

// The soft volume that shows a spot light's beam: a mesh in the light's own frame
// (the beam along +z), rebuilt only when the light's angle, range or colour, the form
// or the opacity changed since the last build, so a steady lamp costs one comparison
// a frame and allocates nothing.

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace tarn::engine {
class Light;
class MeshFilter;
class MeshRenderer;
}  // namespace tarn::engine

namespace tarn {

// The shape of a light volume.
enum class Form { None = 0, Cone = 1, Cylinder = 2, Sphere = 3 };

class VolumeLightMesh : public engine::Component {
 public:
  static constexpr int Segments = 48;  // steps round the beam's axis
  static constexpr int Rings = 24;     // of the sphere's dome, equator to top
  static constexpr int RenderQueue = 3100;
  static constexpr const char* ShaderName = "Unlit";
  static constexpr const char* ColorProperty = "_BaseColor";
  static constexpr const char* NotSpotError =
      "Attached Volumetric Light Mesh to a non-supported Light Type. Please use Spotlight lights.";

  Form currentForm = Form::Cone;
  float maximumOpacity = 0.25f;  // 0..1, the volume at its brightest
  engine::Ref<engine::Light> _light;
  engine::Ref<engine::MeshRenderer> _renderer;
  engine::Ref<engine::MeshFilter> _filter;
  engine::MeshPtr mesh;  // owned by the component; empty for None
  float lastAngle = 0.0f;
  float lastRange = 0.0f;
  engine::Color lastColor;
  Form previous = Form::None;
  float lastOpacity = 0.0f;

  // The meshes of a beam of `radius` at its end and `length` (m), coloured from `color`
  // with the apex or near end at alpha × `opacity`; null for None.
  static engine::MeshPtr BuildMesh(Form form, float radius, float length, const engine::Color& color,
                                   float opacity);
  // How many builds this component made (a steady light makes one).
  int builds() const { return _builds; }

  void Start() override;
  void Update() override;

 private:
  bool NeedsBuild() const;
  void Build();

  engine::MaterialPtr _material;
  int _builds = 0;
};

}  // namespace tarn
