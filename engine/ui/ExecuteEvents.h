/*
 * Delivers UI events to the components of a game object through handler interfaces. Each constant
 * binds one interface to its method, and passing it to Execute or ExecuteHierarchy lets the
 * compiler deduce the Handler type. Handlers picks the components that qualify, and both the
 * yes-or-no check and the delivery rest on it, so they agree on who receives an event.
 * GetEventHandler and ExecuteHierarchy add the climb through the parents, the first only looking
 * and the second also running the event.
 */
#pragma once

#include <exception>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventInterfaces.h"

namespace tarn::engine::ui::ExecuteEvents {

// Calls one handler method with the event's data.
template <class Handler>
using EventFunction = void (*)(Handler&, BaseEventData&);

// The cast is to a reference, so data of another type throws std::bad_cast instead of giving null;
// under Execute that is logged like an exception from the handler itself. The lambda captures
// nothing, which is what lets it convert to a plain function pointer.
inline constexpr EventFunction<IPointerEnterHandler> pointerEnterHandler =
    [](IPointerEnterHandler& h, BaseEventData& d) { h.OnPointerEnter(dynamic_cast<PointerEventData&>(d)); };
inline constexpr EventFunction<IPointerExitHandler> pointerExitHandler =
    [](IPointerExitHandler& h, BaseEventData& d) { h.OnPointerExit(dynamic_cast<PointerEventData&>(d)); };
inline constexpr EventFunction<IPointerDownHandler> pointerDownHandler =
    [](IPointerDownHandler& h, BaseEventData& d) { h.OnPointerDown(dynamic_cast<PointerEventData&>(d)); };
inline constexpr EventFunction<IPointerUpHandler> pointerUpHandler =
    [](IPointerUpHandler& h, BaseEventData& d) { h.OnPointerUp(dynamic_cast<PointerEventData&>(d)); };
inline constexpr EventFunction<IPointerClickHandler> pointerClickHandler =
    [](IPointerClickHandler& h, BaseEventData& d) { h.OnPointerClick(dynamic_cast<PointerEventData&>(d)); };
inline constexpr EventFunction<IInitializePotentialDragHandler> initializePotentialDrag =
    [](IInitializePotentialDragHandler& h, BaseEventData& d) {
      h.OnInitializePotentialDrag(dynamic_cast<PointerEventData&>(d));
    };
inline constexpr EventFunction<IBeginDragHandler> beginDragHandler =
    [](IBeginDragHandler& h, BaseEventData& d) { h.OnBeginDrag(dynamic_cast<PointerEventData&>(d)); };
inline constexpr EventFunction<IDragHandler> dragHandler = [](IDragHandler& h, BaseEventData& d) {
  h.OnDrag(dynamic_cast<PointerEventData&>(d));
};
inline constexpr EventFunction<IEndDragHandler> endDragHandler = [](IEndDragHandler& h, BaseEventData& d) {
  h.OnEndDrag(dynamic_cast<PointerEventData&>(d));
};
inline constexpr EventFunction<IDropHandler> dropHandler = [](IDropHandler& h, BaseEventData& d) {
  h.OnDrop(dynamic_cast<PointerEventData&>(d));
};
inline constexpr EventFunction<IScrollHandler> scrollHandler = [](IScrollHandler& h, BaseEventData& d) {
  h.OnScroll(dynamic_cast<PointerEventData&>(d));
};
// Takes the base event data as it is, so unlike the pointer events it works with data of any type.
inline constexpr EventFunction<IUpdateSelectedHandler> updateSelectedHandler =
    [](IUpdateSelectedHandler& h, BaseEventData& d) { h.OnUpdateSelected(d); };
inline constexpr EventFunction<ISelectHandler> selectHandler = [](ISelectHandler& h, BaseEventData& d) {
  h.OnSelect(d);
};
inline constexpr EventFunction<IDeselectHandler> deselectHandler = [](IDeselectHandler& h, BaseEventData& d) {
  h.OnDeselect(d);
};
// Needs AxisEventData; pointer data fails the cast.
inline constexpr EventFunction<IMoveHandler> moveHandler = [](IMoveHandler& h, BaseEventData& d) {
  h.OnMove(dynamic_cast<AxisEventData&>(d));
};
inline constexpr EventFunction<ISubmitHandler> submitHandler = [](ISubmitHandler& h, BaseEventData& d) {
  h.OnSubmit(d);
};
inline constexpr EventFunction<ICancelHandler> cancelHandler = [](ICancelHandler& h, BaseEventData& d) {
  h.OnCancel(d);
};

// The active and enabled components of `object` that take `Handler`.
template <class Handler>
std::vector<std::pair<Ref<Component>, Handler*>> Handlers(const GameObject& object) {
  std::vector<std::pair<Ref<Component>, Handler*>> out;
  // An inactive or dying object yields an empty list, which callers see as having no handler, so a
  // climb goes on to its parent.
  if (!object.activeInHierarchy() || object.IsDestroyPending()) return out;
  for (const auto& c : object.components()) {
    if (!c->isActiveAndEnabled()) continue;
    // A cross-cast from the component to an interface it may also implement. The raw handler
    // pointer is usable only while the component lives, hence the Ref stored beside it.
    if (auto* h = dynamic_cast<Handler*>(c.get())) out.emplace_back(Ref<Component>(c.get()), h);
  }
  return out;
}

template <class Handler>
bool CanHandleEvent(const GameObject* object) {
  return object != nullptr && !Handlers<Handler>(*object).empty();
}

// Runs the event on every handler of `target`; true when there was one. A handler
// that throws is logged and the others still run.
template <class Handler>
bool Execute(GameObject* target, BaseEventData& data, EventFunction<Handler> function) {
  if (target == nullptr) return false;
  // The list is fixed before the first call, so a handler may add or remove components without
  // upsetting the loop.
  const auto handlers = Handlers<Handler>(*target);
  for (const auto& [ref, handler] : handlers) {
    // An earlier handler may have destroyed this component.
    if (!ref) continue;
    try {
      function(*handler, data);
    } catch (const std::exception& e) {
      Debug::LogException(e, ref.Get());
    }
  }
  // Judged by the list and not by the outcome: a target whose only handler threw still counts as
  // having taken the event, and ExecuteHierarchy stops there.
  return !handlers.empty();
}

// The nearest object from `root` upwards that takes `Handler`.
template <class Handler>
GameObject* GetEventHandler(GameObject* root) {
  // The search includes root itself; a null root skips the loop and gives null.
  for (Transform* t = root != nullptr ? root->transform() : nullptr; t != nullptr; t = t->parent()) {
    if (CanHandleEvent<Handler>(t->gameObject())) return t->gameObject();
  }
  return nullptr;
}

// Runs the event on the nearest object from `root` upwards that takes it; returns
// that object.
template <class Handler>
GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& data, EventFunction<Handler> function) {
  std::vector<Ref<GameObject>> chain;
  for (Transform* t = root != nullptr ? root->transform() : nullptr; t != nullptr; t = t->parent())
    chain.emplace_back(t->gameObject());
  for (const auto& ref : chain) {
    // With a label inside a button inside a panel, a click on the label tries the label, then the
    // button; if the button takes it, the panel is not asked.
    if (GameObject* go = ref.Get(); go != nullptr && Execute(go, data, function)) return go;
  }
  return nullptr;
}

}  // namespace tarn::engine::ui::ExecuteEvents
