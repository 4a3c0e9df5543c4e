#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine {
class Camera;
}

namespace tarn::engine::ui {

class BaseRaycaster;
class EventSystem;

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

// One interface element under a screen point.
struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<BaseRaycaster> module;
  float distance = 0.0F;
  float index = 0.0F;    // order in which the raycaster found it
  int depth = 0;         // draw order within its canvas; higher draws later
  int sortingLayer = 0;  // the layer's value
  int sortingOrder = 0;
  glm::vec3 worldPosition{0.0F};
  glm::vec3 worldNormal{0.0F};
  glm::vec2 screenPosition{0.0F};
  int displayIndex = 0;

  bool isValid() const { return module && gameObject; }
  void Clear() { *this = RaycastResult{}; }
};

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* eventSystem = nullptr) : eventSystem_(eventSystem) {}
  virtual ~BaseEventData() = default;

  EventSystem* eventSystem() const { return eventSystem_; }
  bool used() const { return used_; }
  void Use() { used_ = true; }
  void Reset() { used_ = false; }
  // Reading and writing the event system's selection.
  GameObject* selectedObject() const;
  void SetSelectedObject(GameObject* object);

 private:
  EventSystem* eventSystem_;
  bool used_ = false;
};

class AxisEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  glm::vec2 moveVector{0.0F};
  MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };
  enum class FramePressState { Pressed, Released, PressedAndReleased, NotChanged };

  using BaseEventData::BaseEventData;

  int pointerId = -1;
  glm::vec2 position{0.0F};
  glm::vec2 delta{0.0F};
  glm::vec2 pressPosition{0.0F};
  glm::vec2 scrollDelta{0.0F};
  float clickTime = 0.0F;  // unscaled time of the last press
  int clickCount = 0;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  bool dragging = false;
  InputButton button = InputButton::Left;

  Ref<GameObject> pointerEnter;
  Ref<GameObject> rawPointerPress;
  Ref<GameObject> pointerDrag;
  Ref<GameObject> pointerClick;
  Ref<GameObject> lastPress;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  std::vector<Ref<GameObject>> hovered;

  GameObject* pointerPress() const { return pointerPress_.Get(); }
  // Remembers the previous press as lastPress.
  void SetPointerPress(GameObject* object);

  // The cameras of the raycasters that found the current and the pressed element
  // (null for overlay canvases).
  const Camera* enterEventCamera() const;
  const Camera* pressEventCamera() const;

  bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0.0F; }
  bool IsScrolling() const { return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0.0F; }

 private:
  Ref<GameObject> pointerPress_;
};

}  // namespace tarn::engine::ui
