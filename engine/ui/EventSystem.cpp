/*
 * Turns pointer positions, presses and navigation commands into handler calls on scene objects.
 * Each pointer action updates that pointer's stored PointerEventData, ray-casts to find the top
 * element, sends exits and enters, and then runs the press, drag, click or scroll logic on the
 * result. A press records its target, click handler and drag handler, which later moves and the
 * release rely on, so the calls must come as down, moves, up. Navigation events skip the ray-cast
 * and go to the selected object. The input module at the end compares the reported samples with
 * the stored pointer state and makes these calls.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

namespace {
constexpr float kDoubleClickTime = 0.3F;  // unscaled seconds between presses of one click series

// The sorting canvas a result's raycaster draws in, for graphic raycasters.
Canvas* UnitOf(const RaycastResult& r) {
  const BaseRaycaster* module = r.module.Get();
  if (module == nullptr) return nullptr;
  // Null for other raycaster kinds makes TopFirst compare raycaster priorities and the result's
  // own sorting fields instead.
  if (dynamic_cast<const GraphicRaycaster*>(module) == nullptr) return nullptr;
  Canvas* canvas = module->gameObject()->GetComponent<Canvas>();
  return canvas != nullptr ? canvas->sortingCanvas() : nullptr;
}

// Pairs a hit with its sorting canvas for one comparison. It holds a reference, so the result must
// outlive it.
struct Keyed {
  const RaycastResult& result;
  Canvas* unit;
};

// Tells whether a is strictly above b. Two canvas hits compare by canvas and then by depth; any
// other pair compares by raycaster priorities, sorting layer, sorting order and depth. Both paths
// end with the nearer distance and then the earlier index, so full ties return false and keep
// their order.
bool TopFirst(const Keyed& a, const Keyed& b) {
  if (a.unit != nullptr && b.unit != nullptr) {
    if (a.unit != b.unit) {
      if (detail::DrawsAbove(*a.unit, *b.unit)) return true;
      if (detail::DrawsAbove(*b.unit, *a.unit)) return false;
      // Neither canvas draws above the other, so a canvas nested under the other one counts as the
      // upper.
      return a.unit->transform()->IsChildOf(b.unit->transform());
    }
    if (a.result.depth != b.result.depth) return a.result.depth > b.result.depth;
  } else {
    const BaseRaycaster* ma = a.result.module.Get();
    const BaseRaycaster* mb = b.result.module.Get();
    // Priorities say nothing about two hits of the same raycaster, so those go straight on to the
    // result's own fields.
    if (ma != nullptr && mb != nullptr && ma != mb) {
      if (ma->sortOrderPriority() != mb->sortOrderPriority())
        return ma->sortOrderPriority() > mb->sortOrderPriority();
      if (ma->renderOrderPriority() != mb->renderOrderPriority())
        return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    if (a.result.sortingLayer != b.result.sortingLayer) return a.result.sortingLayer > b.result.sortingLayer;
    if (a.result.sortingOrder != b.result.sortingOrder) return a.result.sortingOrder > b.result.sortingOrder;
    if (a.result.depth != b.result.depth) return a.result.depth > b.result.depth;
  }
  if (a.result.distance != b.result.distance) return a.result.distance < b.result.distance;
  return a.result.index < b.result.index;
}

// Finds the nearest object that is an ancestor of both, where an object counts as its own
// ancestor. For an icon and a label under one button it is the button; for the button and its
// label it is the button too. Null when either is null or they share no root.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  for (Transform* ta = a->transform(); ta != nullptr; ta = ta->parent()) {
    for (Transform* tb = b->transform(); tb != nullptr; tb = tb->parent())
      if (ta == tb) return ta->gameObject();
  }
  return nullptr;
}

glm::vec2 MoveVector(MoveDirection d) {
  switch (d) {
    case MoveDirection::Left:
      return {-1.0F, 0.0F};
    case MoveDirection::Right:
      return {1.0F, 0.0F};
    case MoveDirection::Up:
      return {0.0F, 1.0F};
    case MoveDirection::Down:
      return {0.0F, -1.0F};
    case MoveDirection::None:
      break;
  }
  return {0.0F, 0.0F};
}
}  // namespace

// ---- event data ----

GameObject* BaseEventData::selectedObject() const {
  return eventSystem_ != nullptr ? eventSystem_->currentSelectedGameObject() : nullptr;
}
void BaseEventData::SetSelectedObject(GameObject* object) {
  if (eventSystem_ != nullptr) eventSystem_->SetSelectedGameObject(object, this);
}

// The release sets the press to null, which moves the pressed object into lastPress; the next
// press then finds it there for counting clicks. Setting the same object again leaves lastPress
// alone.
void PointerEventData::SetPointerPress(GameObject* object) {
  if (pointerPress_.Get() == object) return;
  lastPress = pointerPress_;
  pointerPress_ = object;
}

const Camera* PointerEventData::enterEventCamera() const {
  const BaseRaycaster* m = pointerCurrentRaycast.module.Get();
  return m != nullptr ? m->eventCamera() : nullptr;
}
const Camera* PointerEventData::pressEventCamera() const {
  const BaseRaycaster* m = pointerPressRaycast.module.Get();
  return m != nullptr ? m->eventCamera() : nullptr;
}

// ---- current and selection ----

EventSystem* EventSystem::current() {
  const auto& list = UIRegistry::Current().eventSystems;
  return list.empty() ? nullptr : list.front();
}

// Moves the system to the front of the list, which is where current() looks. Null is ignored.
void EventSystem::SetCurrent(EventSystem* system) {
  auto& list = UIRegistry::Current().eventSystems;
  if (system == nullptr) return;
  RemoveValue(list, system);
  list.insert(list.begin(), system);
}

void EventSystem::OnEnable() { AddUnique(UIRegistry::Of(*this).eventSystems, this); }
void EventSystem::OnDisable() { RemoveValue(UIRegistry::Of(*this).eventSystems, this); }

void EventSystem::SetSelectedGameObject(GameObject* object, BaseEventData* eventData) {
  // The select and deselect handlers run inside this method, and one that tries to change the
  // selection again ends up here: the nested request is logged and dropped.
  if (selecting_) {
    Debug::LogError("Attempting to select " + (object != nullptr ? object->name() : std::string("nothing")) +
                        " while already selecting an object.",
                    this);
    return;
  }
  if (object == selected_.Get()) return;
  selecting_ = true;
  BaseEventData local(this);
  BaseEventData& data = eventData != nullptr ? *eventData : local;
  // The deselect handler still sees the old object as the selection; the select handler below
  // already sees the new one.
  ExecuteEvents::Execute(selected_.Get(), data, ExecuteEvents::deselectHandler);
  selected_ = object;
  ExecuteEvents::Execute(object, data, ExecuteEvents::selectHandler);
  selecting_ = false;
}

// ---- raycasts ----

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
  results.clear();
  // Every list is kept between calls: a ray-cast allocates nothing once they are large enough.
  std::vector<RaycastResult>& raw = raycastRaw_;
  raw.clear();
  // Walks a copy, so the loop does not depend on the registry's list staying unchanged during the
  // casts.
  raycastModules_.assign(UIRegistry::Of(*this).raycasters.begin(), UIRegistry::Of(*this).raycasters.end());
  for (BaseRaycaster* m : raycastModules_)
    if (m->isActiveAndEnabled()) m->Raycast(eventData, raw);
  raycastUnits_.clear();
  raycastOrder_.clear();
  // Looks up each hit's canvas once, since the sort may compare a hit many times. The sort then
  // moves indices rather than whole results.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    raycastUnits_.push_back(UnitOf(raw[i]));
    raycastOrder_.push_back(i);
  }
  // A stable insertion sort, top first: the hits under one point are few, and it needs
  // no buffer.
  auto above = [&](std::size_t a, std::size_t b) {
    return TopFirst({raw[a], raycastUnits_[a]}, {raw[b], raycastUnits_[b]});
  };
  for (std::size_t i = 1; i < raycastOrder_.size(); ++i) {
    const std::size_t item = raycastOrder_[i];
    std::size_t j = i;
    // Shifts lower hits one place back until the item's slot is free. With order 0, 1, 2 and hit 2
    // above 1 but not above 0, hit 1 moves to the last place and the order becomes 0, 2, 1.
    for (; j > 0 && above(item, raycastOrder_[j - 1]); --j) raycastOrder_[j] = raycastOrder_[j - 1];
    raycastOrder_[j] = item;
  }
  for (const std::size_t i : raycastOrder_) results.push_back(raw[i]);
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 screenPoint) {
  // A temporary event keeps the query from touching the state of any real pointer.
  PointerEventData data(this);
  data.position = screenPoint;
  std::vector<RaycastResult> results;
  RaycastAll(data, results);
  return results;
}

// Answers from the last enter or exit handled for the pointer, without a new ray-cast. An unknown
// pointer is over nothing.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.pointerEnter;
}

// ---- pointers ----

PointerEventData& EventSystem::GetPointerData(int pointerId) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) {
    // Map elements stay in place when others are added, so callers may hold the returned reference
    // while handlers bring in new pointers.
    it = pointers_.emplace(pointerId, PointerEventData(this)).first;
    it->second.pointerId = pointerId;
  }
  return it->second;
}

bool EventSystem::IsPointerPressed(int pointerId) const {
  auto it = pressed_.find(pointerId);
  return it != pressed_.end() && it->second;
}

std::vector<int> EventSystem::pressedPointers() const {
  std::vector<int> out;
  pressedPointers(out);
  return out;
}

void EventSystem::pressedPointers(std::vector<int>& out) const {
  out.clear();
  for (const auto& [id, down] : pressed_)
    if (down) out.push_back(id);
}

void EventSystem::UpdateCurrentRaycast(PointerEventData& data) {
  RaycastAll(data, currentRaycast_);
  // With no hit, an empty result replaces the previous one, so a stale element is not taken as
  // still under the pointer.
  data.pointerCurrentRaycast = currentRaycast_.empty() ? RaycastResult{} : currentRaycast_.front();
  currentRaycast_.clear();
}

// Moves the pointer from the entered object to newEnter. Exits run from the old object upwards and
// enters from the new one upwards, both stopping below their common ancestor. Going from an icon
// to a label in the same button therefore exits the icon and enters the label, while the button
// hears nothing.
void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
  if (newEnter == nullptr || !data.pointerEnter) {
    // Handlers receive the event data and could change its hovered list, so the loop runs over a
    // copy.
    const auto hovered = data.hovered;
    for (const auto& h : hovered) ExecuteEvents::Execute(h.Get(), data, ExecuteEvents::pointerExitHandler);
    data.hovered.clear();
    if (newEnter == nullptr) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (data.pointerEnter.Get() == newEnter) return;
  GameObject* common = CommonRoot(data.pointerEnter.Get(), newEnter);
  if (GameObject* old = data.pointerEnter.Get()) {
    for (Transform* t = old->transform(); t != nullptr; t = t->parent()) {
      if (common != nullptr && t == common->transform()) break;
      ExecuteEvents::Execute(t->gameObject(), data, ExecuteEvents::pointerExitHandler);
      auto& h = data.hovered;
      h.erase(std::remove(h.begin(), h.end(), Ref<GameObject>(t->gameObject())), h.end());
    }
  }
  data.pointerEnter = newEnter;
  for (Transform* t = newEnter->transform(); t != nullptr && t->gameObject() != common; t = t->parent()) {
    ExecuteEvents::Execute(t->gameObject(), data, ExecuteEvents::pointerEnterHandler);
    data.hovered.emplace_back(t->gameObject());
  }
}

// Starts the drag once the pointer is far enough from the press point, then sends a drag event for
// this and each later move. If another object took the press, it gets its pointer-up now and loses
// the click; an object that takes both press and drag stays pressed.
void EventSystem::ProcessDrag(PointerEventData& data) {
  if (!data.IsPointerMoving() || !data.pointerDrag) return;
  if (!data.dragging) {
    const glm::vec2 d = data.pressPosition - data.position;
    const float threshold = static_cast<float>(pixelDragThreshold_);
    // Compares squared lengths, which avoids a root. With the default threshold of 10, an offset
    // of (6, 8) gives 36 + 64 = 100 and just starts the drag.
    if (!data.useDragThreshold || glm::dot(d, d) >= threshold * threshold) {
      ExecuteEvents::Execute(data.pointerDrag.Get(), data, ExecuteEvents::beginDragHandler);
      data.dragging = true;
    }
  }
  if (!data.dragging) return;
  // Once a drag starts, the press no longer turns into a click.
  if (data.pointerPress() != data.pointerDrag.Get()) {
    ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerUpHandler);
    data.eligibleForClick = false;
    data.SetPointerPress(nullptr);
    data.rawPointerPress = nullptr;
  }
  ExecuteEvents::Execute(data.pointerDrag.Get(), data, ExecuteEvents::dragHandler);
}

void EventSystem::PointerDown(glm::vec2 position, PointerEventData::InputButton button, int pointerId) {
  PointerEventData& data = GetPointerData(pointerId);
  data.Reset();
  // Must be read before position is overwritten. Only a pointer that is already down counts as
  // having moved here.
  data.delta = pressed_[pointerId] ? position - data.position : glm::vec2(0.0F);
  data.position = position;
  data.button = button;
  UpdateCurrentRaycast(data);
  GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
  HandleEnterExit(data, over);

  pressed_[pointerId] = true;
  data.eligibleForClick = true;
  data.delta = glm::vec2(0.0F);
  data.dragging = false;
  // Restored on every press and before the handlers run, so one that turns it off does so for this
  // press only.
  data.useDragThreshold = true;
  data.pressPosition = position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;

  // Pressing anything that cannot be selected clears the selection.
  if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != selected_.Get())
    SetSelectedGameObject(nullptr, &data);

  GameObject* pressed = ExecuteEvents::ExecuteHierarchy(over, data, ExecuteEvents::pointerDownHandler);
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  // PointerUp clicks only when the press target equals the click handler, so an object without a
  // pointer-down handler must still become the target.
  if (pressed == nullptr) pressed = clickHandler;

  const float now = Time::unscaledTime();
  // Has to run before SetPointerPress, which overwrites lastPress. Presses of one object at 1.0,
  // 1.2 and 1.6 seconds, each released, count 1, 2 and 1: the gap of 0.2 is under the limit and
  // 0.4 is not.
  if (pressed != nullptr && pressed == data.lastPress.Get()) {
    data.clickCount = now - data.clickTime < kDoubleClickTime ? data.clickCount + 1 : 1;
  } else {
    data.clickCount = 1;
  }
  data.SetPointerPress(pressed);
  data.rawPointerPress = over;
  data.pointerClick = clickHandler;
  data.clickTime = now;

  data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
  if (data.pointerDrag)
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, ExecuteEvents::initializePotentialDrag);
}

void EventSystem::PointerMove(glm::vec2 position, int pointerId) {
  PointerEventData& data = GetPointerData(pointerId);
  data.Reset();
  data.delta = position - data.position;
  data.position = position;
  UpdateCurrentRaycast(data);
  HandleEnterExit(data, data.pointerCurrentRaycast.gameObject.Get());
  // Drag handling comes last, so its handlers see the new ray-cast and hover state.
  if (IsPointerPressed(pointerId)) ProcessDrag(data);
}

void EventSystem::PointerUp(glm::vec2 position, PointerEventData::InputButton button, int pointerId) {
  PointerEventData& data = GetPointerData(pointerId);
  // Brings the ray-cast and hover state to the release point. It runs while the pointer still
  // counts as pressed, so the last stretch can start or continue a drag.
  if (data.position != position || !IsPointerPressed(pointerId)) PointerMove(position, pointerId);
  data.Reset();
  data.button = button;
  pressed_[pointerId] = false;
  GameObject* over = data.pointerCurrentRaycast.gameObject.Get();

  ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerUpHandler);
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  // A click needs the press and the release to lead to the same click handler. Pressing one button
  // and releasing over another sends a pointer-up to the first and no click.
  if (data.pointerPress() != nullptr && data.pointerPress() == clickHandler && data.eligibleForClick) {
    ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerClickHandler);
  } else if (data.pointerDrag && data.dragging) {
    ExecuteEvents::ExecuteHierarchy(over, data, ExecuteEvents::dropHandler);
  }
  data.eligibleForClick = false;
  data.SetPointerPress(nullptr);
  data.rawPointerPress = nullptr;
  data.pointerClick = nullptr;
  // Comes after the drop, so the drop target acts before the dragged object ends its drag.
  if (data.pointerDrag && data.dragging)
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, ExecuteEvents::endDragHandler);
  data.dragging = false;
  data.pointerDrag = nullptr;
  // A finger that lifts leaves everything it was over; the mouse stays.
  if (pointerId >= 0) HandleEnterExit(data, nullptr);
}

void EventSystem::Tap(glm::vec2 position, int pointerId) {
  PointerDown(position, PointerEventData::InputButton::Left, pointerId);
  PointerUp(position, PointerEventData::InputButton::Left, pointerId);
}

void EventSystem::Drag(glm::vec2 from, glm::vec2 to, int steps, int pointerId) {
  PointerDown(from, PointerEventData::InputButton::Left, pointerId);
  // At least one move, which also keeps the division below from dividing by zero. From (0, 0) to
  // (40, 0) in 4 steps, the moves land at x = 10, 20, 30 and 40.
  const int n = Max(steps, 1);
  for (int i = 1; i <= n; ++i)
    PointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(n)), pointerId);
  PointerUp(to, PointerEventData::InputButton::Left, pointerId);
}

void EventSystem::Scroll(glm::vec2 position, glm::vec2 scrollDelta, int pointerId) {
  PointerEventData& data = GetPointerData(pointerId);
  // At an unchanged position the hit from the last pointer action is reused without a new
  // ray-cast.
  if (data.position != position) PointerMove(position, pointerId);
  data.Reset();
  data.scrollDelta = scrollDelta;
  GameObject* handler =
      ExecuteEvents::GetEventHandler<IScrollHandler>(data.pointerCurrentRaycast.gameObject.Get());
  ExecuteEvents::ExecuteHierarchy(handler, data, ExecuteEvents::scrollHandler);
  // Cleared so that IsScrolling is false again for later events of this pointer.
  data.scrollDelta = glm::vec2(0.0F);
}

// ---- navigation ----

bool EventSystem::SendMoveEvent(MoveDirection direction) {
  if (!sendNavigationEvents_ || direction == MoveDirection::None) return false;
  AxisEventData data(this);
  data.moveDir = direction;
  data.moveVector = MoveVector(direction);
  // Goes to the selected object through Execute, not up its parents through ExecuteHierarchy;
  // submit and cancel do the same.
  return ExecuteEvents::Execute(selected_.Get(), data, ExecuteEvents::moveHandler);
}

bool EventSystem::SendSubmitEvent() {
  if (!sendNavigationEvents_) return false;
  BaseEventData data(this);
  return ExecuteEvents::Execute(selected_.Get(), data, ExecuteEvents::submitHandler);
}

bool EventSystem::SendCancelEvent() {
  if (!sendNavigationEvents_) return false;
  BaseEventData data(this);
  return ExecuteEvents::Execute(selected_.Get(), data, ExecuteEvents::cancelHandler);
}

// ---- input module ----

void StandaloneInputModule::Update() {
  auto* system = gameObject()->GetComponent<EventSystem>();
  // Only the module beside the current event system reads the feed, so several modules do not
  // handle the same input twice.
  if (system == nullptr || EventSystem::current() != system) return;
  auto* feed = application()->FindState<UIInputFeed>();
  if (feed == nullptr) return;
  if (feed->fillPointers || feed->pointers) {
    if (feed->fillPointers) {
      samples_.clear();
      feed->fillPointers(samples_);
    } else {
      samples_ = feed->pointers();
    }
    seen_.clear();
    for (const PointerSample& s : samples_) {
      seen_.push_back(s.pointerId);
      // A difference between the sample and the stored state is a press or a release; with no
      // difference, only a changed position is reported.
      const bool was = system->IsPointerPressed(s.pointerId);
      if (s.held && !was) {
        system->PointerDown(s.position, s.button, s.pointerId);
      } else if (!s.held && was) {
        system->PointerUp(s.position, s.button, s.pointerId);
      } else if (system->GetPointerData(s.pointerId).position != s.position) {
        system->PointerMove(s.position, s.pointerId);
      }
    }
    // A pointer that is no longer reported was released where it last was.
    system->pressedPointers(pressed_);
    // Walks the module's own list of ids, filled just before, and not the event system's map that
    // PointerUp writes to.
    for (int id : pressed_) {
      if (std::find(seen_.begin(), seen_.end(), id) == seen_.end())
        system->PointerUp(system->GetPointerData(id).position, system->GetPointerData(id).button, id);
    }
  }
  // Turning navigation events off stops only what follows; the pointers above have been handled
  // already.
  if (!system->sendNavigationEvents()) return;
  // Asked on every update, with no repeat delay here. A direction of None is dropped by
  // SendMoveEvent.
  if (feed->move) system->SendMoveEvent(feed->move());
  if (feed->submit && feed->submit()) system->SendSubmitEvent();
  if (feed->cancel && feed->cancel()) system->SendCancelEvent();
}

}  // namespace tarn::engine::ui
