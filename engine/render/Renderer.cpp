/*
 * Keeps what renderers draw with and works out the boxes around it. Materials and meshes start out
 * shared; the first access through material(), materials() or mesh() swaps in a private copy, and
 * a flag remembers that so later accesses return the same one. Bounds come from drawnMesh(), which
 * each kind of renderer answers in its own way.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Application.h"

namespace tarn::engine {

Bounds TransformBounds(const Bounds& local, const glm::mat4& matrix) {
  const glm::vec3 lo = local.min();
  const glm::vec3 hi = local.max();
  Bounds out;
  for (int corner = 0; corner < 8; ++corner) {
    // Bits 0, 1 and 2 of corner choose the high x, y and z: corner 5 (binary 101) is hi.x, lo.y,
    // hi.z.
    const glm::vec3 p{(corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                      (corner & 4) != 0 ? hi.z : lo.z};
    const glm::vec3 world = glm::vec3(matrix * glm::vec4(p, 1.0F));
    if (corner == 0) {
      // The first corner starts the box; growing a default box instead would also take in whatever
      // that box covers.
      out = Bounds(world, glm::vec3(0.0F));
    } else {
      out.Encapsulate(world);
    }
  }
  return out;
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
  materials_ = std::move(materials);
  // instanced_ must stay as long as materials_, since Instance() indexes both with one slot.
  // Cleared flags make the next material() copy again, also after SetMaterial.
  instanced_.assign(materials_.size(), false);
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    instanced_.push_back(false);
    return;
  }
  materials_.front() = std::move(material);
  instanced_.front() = false;
}

MaterialPtr Renderer::Instance(std::size_t slot) {
  // A reference, so that the copy replaces the shared material in the slot itself. The slot must
  // exist; both callers check that.
  MaterialPtr& m = materials_[slot];
  if (!instanced_[slot] && m) {
    auto copy = std::make_shared<Material>(*m);
    copy->SetName(m->name() + " (Instance)");
    m = std::move(copy);
  }
  instanced_[slot] = true;
  return m;
}

MaterialPtr Renderer::material() { return materials_.empty() ? nullptr : Instance(0); }

const std::vector<MaterialPtr>& Renderer::materials() {
  for (std::size_t i = 0; i < materials_.size(); ++i) Instance(i);
  return materials_;
}

Bounds Renderer::localBounds() const {
  const Mesh* mesh = drawnMesh();
  return mesh != nullptr ? mesh->bounds() : Bounds();
}

Bounds Renderer::bounds() const {
  if (drawnMesh() == nullptr) return Bounds(transform()->position(), glm::vec3(0.0F));
  return TransformBounds(localBounds(), transform()->localToWorldMatrix());
}

void MeshFilter::SetSharedMesh(MeshPtr mesh) {
  mesh_ = std::move(mesh);
  instanced_ = false;
}

MeshPtr MeshFilter::mesh() {
  if (!instanced_ && mesh_) {
    auto copy = std::make_shared<Mesh>(*mesh_);
    copy->name += " Instance";
    mesh_ = std::move(copy);
  }
  instanced_ = true;
  return mesh_;
}

void MeshFilter::SetMesh(MeshPtr mesh) {
  mesh_ = std::move(mesh);
  // Unlike SetSharedMesh, the given mesh counts as the filter's own already, so mesh() returns it
  // without copying.
  instanced_ = true;
}

const Mesh* MeshRenderer::drawnMesh() const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  // Looked up at each call, so a swapped mesh shows at once. The raw pointer is good only while
  // something still holds the mesh.
  return filter != nullptr ? filter->sharedMesh().get() : nullptr;
}

namespace {
struct StaticBatchState {
  std::vector<Ref<GameObject>> roots;
};
}  // namespace

void StaticBatchingUtility::Combine(GameObject* root) {
  if (root == nullptr) return;
  for (Renderer* r : root->GetComponentsInChildren<Renderer>(true)) r->MarkStaticBatched();
  // Nothing filters duplicates: combining one root twice lists it twice.
  Statics<StaticBatchState>().roots.emplace_back(root);
}

const std::vector<Ref<GameObject>>& StaticBatchingUtility::combinedRoots() {
  return Statics<StaticBatchState>().roots;
}

}  // namespace tarn::engine
