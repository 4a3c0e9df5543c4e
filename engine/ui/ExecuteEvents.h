#pragma once

#include <array>
#include <cstddef>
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

namespace detail {
// A list held on the stack up to N items, then spilled to the heap: an object has few
// components and a hierarchy is shallow, so an event's snapshot allocates nothing, and
// every call owns its own (a handler may send another event).
template <class T, std::size_t N>
class InlineList {
 public:
  void Add(T value) {
    if (count_ < N) {
      inline_[count_] = std::move(value);
    } else {
      spill_.push_back(std::move(value));
    }
    ++count_;
  }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const T& operator[](std::size_t i) const { return i < N ? inline_[i] : spill_[i - N]; }

 private:
  std::array<T, N> inline_{};
  std::vector<T> spill_;
  std::size_t count_ = 0;
};

template <class Handler>
using HandlerList = InlineList<std::pair<Ref<Component>, Handler*>, 8>;

// Whether the components of `object` take events now.
inline bool Takes(const GameObject& object) {
  return object.activeInHierarchy() && !object.IsDestroyPending();
}
}  // namespace detail

// The active and enabled components of `object` that take `Handler`, into `out`.
template <class Handler>
void CollectHandlers(const GameObject& object, detail::HandlerList<Handler>& out) {
  if (!detail::Takes(object)) return;
  for (const auto& c : object.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<Handler*>(c.get())) out.Add({Ref<Component>(c.get()), h});
  }
}

template <class Handler>
bool CanHandleEvent(const GameObject* object) {
  if (object == nullptr || !detail::Takes(*object)) return false;
  for (const auto& c : object->components())
    if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c.get()) != nullptr) return true;
  return false;
}

// Runs the event on every handler of `target`; true when there was one. A handler
// that throws is logged and the others still run.
template <class Handler>
bool Execute(GameObject* target, BaseEventData& data, EventFunction<Handler> function) {
  if (target == nullptr) return false;
  detail::HandlerList<Handler> handlers;
  CollectHandlers(*target, handlers);
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    const auto& [ref, handler] = handlers[i];
    if (!ref) continue;
    try {
      function(*handler, data);
    } catch (const std::exception& e) {
      Debug::LogException(e, ref.Get());
    }
  }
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
  detail::InlineList<Ref<GameObject>, 16> chain;
  for (Transform* t = root != nullptr ? root->transform() : nullptr; t != nullptr; t = t->parent())
    chain.Add(Ref<GameObject>(t->gameObject()));
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (GameObject* go = chain[i].Get(); go != nullptr && Execute(go, data, function)) return go;
  }
  return nullptr;
}

}  // namespace tarn::engine::ui::ExecuteEvents
