#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PersistentEvent.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

struct UIVertex {
  glm::vec3 position{0.0F};
  glm::vec3 normal{0.0F, 0.0F, -1.0F};
  glm::vec4 tangent{1.0F, 0.0F, 0.0F, -1.0F};
  Color32 color{255, 255, 255, 255};
  glm::vec4 uv0{0.0F};
  glm::vec4 uv1{0.0F};
  glm::vec4 uv2{0.0F};
  glm::vec4 uv3{0.0F};
};

// The vertices and triangles a graphic gives its canvas.
struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<int> indices;  // three per triangle
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  // Exchanges the contents (and storage) of two meshes; nothing is copied.
  void Swap(UIMesh& other) noexcept {
    vertices.swap(other.vertices);
    indices.swap(other.indices);
  }
};

// Collects a graphic's vertices while it fills its mesh.
class VertexHelper {
 public:
  void Clear() { mesh_.Clear(); }
  int currentVertCount() const { return static_cast<int>(mesh_.vertices.size()); }
  int currentIndexCount() const { return static_cast<int>(mesh_.indices.size()); }
  void AddVert(const glm::vec3& position, Color32 color, glm::vec4 uv0);
  void AddVert(const glm::vec3& position, Color32 color, glm::vec2 uv0) {
    AddVert(position, color, glm::vec4(uv0, 0.0F, 0.0F));
  }
  void AddVert(const UIVertex& vertex) { mesh_.vertices.push_back(vertex); }
  void AddTriangle(int a, int b, int c);
  // Room for that many more vertices and indices. Storage too small grows to at least
  // twice its size, so a mesh that grows a little each fill (a counting label)
  // allocates a few times in all instead of once per glyph past its largest size.
  void Reserve(std::size_t vertices, std::size_t indices);
  // Four corners in order; two triangles (0, 1, 2) and (2, 3, 0).
  void AddUIVertexQuad(const UIVertex (&quad)[4]);
  void PopulateUIVertex(UIVertex& vertex, int index) const { vertex = mesh_.vertices.at(index); }
  void SetUIVertex(const UIVertex& vertex, int index) { mesh_.vertices.at(index) = vertex; }
  // One vertex per triangle corner.
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;
  void FillMesh(UIMesh& mesh) const { mesh = mesh_; }
  // Hands the collected mesh over and takes `mesh`'s storage in return (its contents
  // are left to be cleared), so a helper kept between fills reuses its capacity.
  void SwapMesh(UIMesh& mesh) noexcept { mesh_.Swap(mesh); }
  const UIMesh& mesh() const { return mesh_; }

 private:
  UIMesh mesh_;
};

// What the canvas keeps for one graphic: the tint that transitions cross-fade (on
// top of the graphic's own colour), the culled flag and the last mesh.
class CanvasRenderer {
 public:
  Color GetColor() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }
  float GetAlpha() const { return color_.a; }
  void SetAlpha(float alpha) { color_.a = alpha; }
  bool cull() const { return cull_; }
  void SetCull(bool value) { cull_ = value; }
  bool cullTransparentMesh = true;
  const UIMesh& mesh() const { return mesh_; }
  void SetMesh(UIMesh mesh) { mesh_ = std::move(mesh); }
  // Takes `mesh`'s contents and gives the previous mesh back in it.
  void SwapMesh(UIMesh& mesh) noexcept { mesh_.Swap(mesh); }
  void Clear() { mesh_.Clear(); }

 private:
  Color color_ = Color::white();
  bool cull_ = false;
  UIMesh mesh_;
};

// Changes a graphic's vertices after it filled them (outlines, shadows).
class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& vertices) = 0;
};

// Something the canvas draws. Changes mark its vertices dirty; the canvas update late
// in the frame asks the graphic for its vertices again (OnPopulateMesh) once,
// however many changes there were.
class Graphic : public UIBehaviour {
 public:
  const Color& color() const { return color_; }
  virtual void SetColor(const Color& color);
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool value) { raycastTarget_ = value; }
  // left, bottom, right, top: shrinks the raycast area.
  glm::vec4 raycastPadding() const { return raycastPadding_; }
  void SetRaycastPadding(glm::vec4 value) { raycastPadding_ = value; }

  // The material set on the graphic, or the default one when none (or a destroyed
  // one) is set.
  MaterialPtr material() const;
  virtual void SetMaterial(MaterialPtr material);
  virtual MaterialPtr defaultMaterial() const;
  virtual MaterialPtr materialForRendering() const { return material(); }

  // The nearest enabled canvas above (or on) the object.
  Canvas* canvas() const;
  CanvasRenderer& canvasRenderer() { return canvasRenderer_; }
  const CanvasRenderer& canvasRenderer() const { return canvasRenderer_; }
  // Draw order within its canvas, -1 when not drawn.
  int depth() const;

  void SetAllDirty();
  virtual void SetVerticesDirty();
  virtual void SetMaterialDirty();
  virtual void SetLayoutDirty();
  bool verticesDirty() const { return verticesDirty_; }
  // Fills the mesh now (the canvas update calls this for dirty graphics).
  void Rebuild();
  const UIMesh& mesh() const { return canvasRenderer_.mesh(); }
  int meshRebuildCount() const { return rebuildCount_; }

  // The rectangle snapped to whole pixels on pixel-perfect screen canvases.
  Rect GetPixelAdjustedRect() const;
  glm::vec2 PixelAdjustPoint(glm::vec2 point) const;

  // Headless, cross-fades take effect at once.
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                      bool useRGB = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

  // The filters (groups, masks) between the graphic and its canvas accept the point.
  virtual bool Raycast(glm::vec2 screenPoint, const Camera* eventCamera) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;

  // Room for a mesh of this many vertices and indices in both of the graphic's mesh
  // buffers (the one shown and the one the next rebuild fills), so rebuilds up to that
  // size allocate nothing.
  void ReserveMesh(std::size_t vertices, std::size_t indices);

 protected:
  virtual void OnPopulateMesh(VertexHelper& vertices);
  // A starting colour, set before the graphic is on an object.
  void InitColor(const Color& color) { color_ = color; }

 private:
  friend struct UIRegistry;
  Color color_ = Color::white();
  bool raycastTarget_ = true;
  glm::vec4 raycastPadding_{0.0F};
  MaterialPtr material_;
  CanvasRenderer canvasRenderer_;
  bool verticesDirty_ = false;
  bool queued_ = false;
  int rebuildCount_ = 0;
  // Kept between rebuilds for their storage: a label rewritten every frame then
  // fills its mesh without allocating.
  VertexHelper vertexHelper_;
  std::vector<Ref<Component>> modifiers_;
};

// A graphic that masks and clipping rectangles act on.
class MaskableGraphic : public Graphic {
 public:
  bool maskable() const { return maskable_; }
  void SetMaskable(bool value) { maskable_ = value; }
  bool isMaskingGraphic() const { return isMaskingGraphic_; }
  void SetIsMaskingGraphic(bool value) { isMaskingGraphic_ = value; }
  // Raised when a clipping rectangle culls or shows the graphic.
  PersistentEvent<bool> onCullStateChanged;

  // Engine use: the clipping pass's verdict.
  void SetClipCulled(bool culled);
  bool clipCulled() const { return clipCulled_; }

 private:
  bool maskable_ = true;
  bool isMaskingGraphic_ = false;
  bool clipCulled_ = false;
};

}  // namespace tarn::engine::ui
