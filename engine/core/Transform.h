#pragma once

// Where a scene object is: its place in the hierarchy and its pose.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Component.h"

namespace tarn::engine {

class Transform final : public Component {
 public:
  Transform* parent() const { return parent_; }
  // keepWorldPose true keeps the world position, rotation and scale; false keeps
  // the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t index) const { return children_.at(index); }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* Find(std::string_view childName) const;
  bool IsChildOf(const Transform* other) const;

  glm::vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    Invalidate();
  }
  glm::quat localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q) {
    localRotation_ = q;
    Invalidate();
  }
  glm::vec3 localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    Invalidate();
  }
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& euler);

  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& euler);
  glm::vec3 lossyScale() const;

  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;

  glm::mat4 localToWorldMatrix() const { return LocalToWorld(); }
  glm::mat4 worldToLocalMatrix() const { return WorldToLocal(); }
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
  glm::vec3 TransformVector(const glm::vec3& v) const;
  glm::vec3 InverseTransformVector(const glm::vec3& v) const;

  void Translate(const glm::vec3& delta, bool relativeToSelf = true);
  void Rotate(const glm::vec3& eulerDegrees, bool relativeToSelf = true);
  void LookAt(const glm::vec3& worldPosition, const glm::vec3& worldUp = {0, 1, 0});

  bool WantsFrameCallbacks() const override { return false; }

 private:
  friend class GameObject;
  friend class World;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};

  // World values are computed on demand, by the same arithmetic as without a cache, and
  // kept until a local value of this transform or an ancestor changes or the parent does.
  // A cached value needs the parent's, so a transform with nothing cached has descendants
  // with nothing cached, which lets invalidation stop there.
  enum CacheBit : std::uint8_t {
    kMatrix = 1,
    kInverse = 2,
    kPosition = 4,
    kRotation = 8,
    kScale = 16,
  };
  void Invalidate() {
    if (cached_ != 0) InvalidateTree();
  }
  void InvalidateTree();
  const glm::mat4& LocalToWorld() const;
  const glm::mat4& WorldToLocal() const;
  mutable std::uint8_t cached_ = 0;
  mutable glm::mat4 localToWorld_{1.0f};
  mutable glm::mat4 worldToLocal_{1.0f};
  mutable glm::vec3 position_{0.0f};
  mutable glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::vec3 lossyScale_{1.0f};
};

}  // namespace tarn::engine
