#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <vector>

#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

class Canvas;

// The interface's event hub: the selection, raycasts over every raycaster, and the
// pointer and navigation events an input module feeds it. The first enabled event
// system of the application is the current one.
class EventSystem : public UIBehaviour {
 public:
  static EventSystem* current();
  static void SetCurrent(EventSystem* system);

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  GameObject* firstSelectedGameObject() const { return firstSelected_.Get(); }
  void SetFirstSelectedGameObject(GameObject* object) { firstSelected_ = object; }
  // Deselects the old selection and selects the new one (ISelectHandler); ignored
  // while a selection change is running.
  void SetSelectedGameObject(GameObject* object, BaseEventData* eventData = nullptr);
  bool alreadySelecting() const { return selecting_; }

  // Whether move, submit and cancel events are sent.
  bool sendNavigationEvents() const { return sendNavigationEvents_; }
  void SetSendNavigationEvents(bool value) { sendNavigationEvents_ = value; }
  int pixelDragThreshold() const { return pixelDragThreshold_; }
  void SetPixelDragThreshold(int pixels) { pixelDragThreshold_ = pixels; }

  // Every element under the event's position, top-most first: raycasters of
  // canvases that draw later first (overlays above camera canvases, then sorting
  // layer and order), then later-drawn graphics within a canvas.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
  // The same at a screen point.
  std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint);
  // Whether the pointer (-1: the mouse) is over an interface element.
  bool IsPointerOverGameObject(int pointerId = -1) const;

  // ---- pointers: what an input module calls, once per change ----
  void PointerDown(glm::vec2 position,
                   PointerEventData::InputButton button = PointerEventData::InputButton::Left,
                   int pointerId = -1);
  // Moves a pointer (dragging when pressed).
  void PointerMove(glm::vec2 position, int pointerId = -1);
  void PointerUp(glm::vec2 position,
                 PointerEventData::InputButton button = PointerEventData::InputButton::Left,
                 int pointerId = -1);
  // A press and release at one point.
  void Tap(glm::vec2 position, int pointerId = -1);
  // Press at `from`, move to `to` in `steps` moves, release.
  void Drag(glm::vec2 from, glm::vec2 to, int steps = 4, int pointerId = -1);
  void Scroll(glm::vec2 position, glm::vec2 scrollDelta, int pointerId = -1);
  // The state of a pointer, created on first use.
  PointerEventData& GetPointerData(int pointerId);
  bool IsPointerPressed(int pointerId) const;
  std::vector<int> pressedPointers() const;
  // The same into a list the caller keeps, so a frame's look allocates nothing.
  void pressedPointers(std::vector<int>& out) const;

  // ---- navigation: sent to the selection, only while navigation events are on ----
  bool SendMoveEvent(MoveDirection direction);
  bool SendSubmitEvent();
  bool SendCancelEvent();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void UpdateCurrentRaycast(PointerEventData& data);
  void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
  void ProcessDrag(PointerEventData& data);

  Ref<GameObject> selected_;
  Ref<GameObject> firstSelected_;
  bool selecting_ = false;
  bool sendNavigationEvents_ = true;
  int pixelDragThreshold_ = 10;
  std::map<int, PointerEventData> pointers_;
  std::map<int, bool> pressed_;
  // Kept between ray-casts (the lists a cast fills), so a cast allocates nothing.
  mutable std::vector<BaseRaycaster*> raycastModules_;
  mutable std::vector<RaycastResult> raycastRaw_;
  mutable std::vector<Canvas*> raycastUnits_;
  mutable std::vector<std::size_t> raycastOrder_;
  std::vector<RaycastResult> currentRaycast_;
};

struct PointerSample {
  int pointerId = -1;
  glm::vec2 position{0.0F};
  bool held = false;  // down this frame
  PointerEventData::InputButton button = PointerEventData::InputButton::Left;
};

// Runs the event system's pointer and navigation input from what the input layer
// reports each frame (see UIInputFeed). Without a feed it does nothing.
class StandaloneInputModule : public UIBehaviour {
 public:
  void Update() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  // Kept between frames: the module's look at the pointers allocates nothing.
  std::vector<PointerSample> samples_;
  std::vector<int> seen_;
  std::vector<int> pressed_;
};

// What the input layer reports to the interface each frame; it fills this in the
// application's state.
struct UIInputFeed {
  std::function<std::vector<PointerSample>()> pointers;
  // Fills the list with this frame's pointers; read instead of `pointers` when set.
  std::function<void(std::vector<PointerSample>&)> fillPointers;
  std::function<MoveDirection()> move;
  std::function<bool()> submit;
  std::function<bool()> cancel;
};

}  // namespace tarn::engine::ui
