/*
 * Reduces pointer, selection and interactable flags to one visual state and shows it as a tint, a
 * sprite or a trigger name. Event handlers change a flag and call RefreshTransition, which plays a
 * transition only when the resulting state differs from the one shown. Setters that change the
 * look clear shown_ to force a replay. Enabling and disabling keep the shared registry list up to
 * date, and directional moves search that list for the best neighbour unless explicit links are
 * set.
 */
#include "engine/ui/Selectable.h"

#include <cmath>
#include <limits>

#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

namespace {
// Treats the mode as a set of bits, so a mode with both direction bits answers to each. Explicit
// is ruled out whatever its number, because it follows links instead of searching.
bool Has(Navigation::Mode mode, Navigation::Mode bit) {
  return (static_cast<int>(mode) & static_cast<int>(bit)) != 0 && mode != Navigation::Mode::Explicit;
}

// The point on the rectangle's edge in a local direction.
glm::vec3 PointOnRectEdge(const RectTransform* rect, glm::vec2 dir) {
  if (rect == nullptr) return glm::vec3(0.0F);
  const Rect r = rect->rect();
  // Dividing by the larger component stretches the direction to the edge of a square: (0.6, 0.8)
  // becomes (0.75, 1), which on a 200 by 100 rectangle lands (75, 50) from the centre. A zero
  // direction is left alone and gives the centre.
  if (dir != glm::vec2(0.0F)) dir /= Max(Abs(dir.x), Abs(dir.y));
  return glm::vec3(r.center() + r.size() * dir * 0.5F, 0.0F);
}
}  // namespace

// This is the registry's own list, so enabling or disabling a control while looping over it
// changes it underfoot.
const std::vector<Selectable*>& Selectable::allSelectablesArray() {
  return UIRegistry::Current().selectables;
}
int Selectable::allSelectableCount() { return static_cast<int>(allSelectablesArray().size()); }
int Selectable::AllSelectablesNoAlloc(std::vector<Selectable*>& out) {
  const auto& all = allSelectablesArray();
  // The buffer grows but does not shrink. With 10 slots and 3 controls the result is 3, and the
  // remaining slots keep their old contents, so callers must stop at the returned count.
  if (out.size() < all.size()) out.resize(all.size());
  std::copy(all.begin(), all.end(), out.begin());
  return static_cast<int>(all.size());
}

void Selectable::OnEnable() {
  auto& list = UIRegistry::Of(*this).selectables;
  list.push_back(this);
  // Nothing counts as shown yet, so the state is applied at once instead of fading in.
  shown_ = false;
  RefreshTransition();
}

void Selectable::OnDisable() {
  auto& list = UIRegistry::Of(*this).selectables;
  // The last one takes the gap, as the engine's array does.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == this) {
      // Constant-time removal at the price of order: taking B from A, B, C, D leaves A, D, C.
      list[i] = list.back();
      list.pop_back();
      break;
    }
  }
  // Release, exit or deselect events may not reach a disabled control, and a stale flag would make
  // it come back looking pressed or highlighted.
  pointerInside_ = false;
  pointerDown_ = false;
  hasSelection_ = false;
  // Called directly, because RefreshTransition returns early for a control that is not active and
  // enabled.
  DoStateTransition(SelectionState::Normal, true);
}

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  // A control that can no longer act gives up the selection before its new state is shown.
  if (!value) {
    EventSystem* es = EventSystem::current();
    if (es != nullptr && es->currentSelectedGameObject() == gameObject()) es->SetSelectedGameObject(nullptr);
  }
  RefreshTransition();
}

// Needs both the control's own flag and the consent of the canvas groups, evaluated anew on each
// call.
bool Selectable::IsInteractable() const {
  return interactable_ && gameObject() != nullptr && CanvasGroup::GroupsAllowInteraction(*gameObject());
}

void Selectable::SetTransition(Transition transition) {
  transition_ = transition;
  // The state itself may be unchanged, so without this RefreshTransition would skip applying the
  // new setting.
  shown_ = false;
  RefreshTransition();
}
void Selectable::SetColors(const ColorBlock& colors) {
  colors_ = colors;
  shown_ = false;
  RefreshTransition();
}
void Selectable::SetSpriteState(const SpriteState& state) {
  spriteState_ = state;
  shown_ = false;
  RefreshTransition();
}
void Selectable::SetTargetGraphic(Graphic* graphic) {
  targetGraphic_ = graphic;
  shown_ = false;
  RefreshTransition();
}
// Null when the target graphic is not an Image, in which case a sprite swap does nothing.
Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic_.Get()); }
void Selectable::SetImage(Image* image) { SetTargetGraphic(image); }

// The order of the tests is the priority: a selected control under the pointer shows Selected, not
// Highlighted, and while held down it shows Pressed. Disabled overrides them all.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::RefreshTransition() {
  if (!isActiveAndEnabled()) return;
  const SelectionState state = currentSelectionState();
  if (shown_ && state == shownState_) return;
  // The first showing is instant; later changes fade.
  DoStateTransition(state, !shown_);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  // Recorded before the effects run, so a nested refresh sees this state as already shown.
  shownState_ = state;
  shown_ = true;
  Color tint = colors_.normalColor;
  // Stays empty for Normal, so a sprite swap hands over an empty override there.
  SpritePtr sprite;
  const std::string* trigger = &animationTriggers_.normalTrigger;
  switch (state) {
    case SelectionState::Normal:
      break;
    case SelectionState::Highlighted:
      tint = colors_.highlightedColor;
      sprite = spriteState_.highlightedSprite;
      trigger = &animationTriggers_.highlightedTrigger;
      break;
    case SelectionState::Pressed:
      tint = colors_.pressedColor;
      sprite = spriteState_.pressedSprite;
      trigger = &animationTriggers_.pressedTrigger;
      break;
    case SelectionState::Selected:
      tint = colors_.selectedColor;
      sprite = spriteState_.selectedSprite;
      trigger = &animationTriggers_.selectedTrigger;
      break;
    case SelectionState::Disabled:
      tint = colors_.disabledColor;
      sprite = spriteState_.disabledSprite;
      trigger = &animationTriggers_.disabledTrigger;
      break;
  }
  switch (transition_) {
    case Transition::None:
      break;
    case Transition::ColorTint:
      if (Graphic* g = targetGraphic()) {
        g->CrossFadeColor(tint * colors_.colorMultiplier, instant ? 0.0F : colors_.fadeDuration, true, true);
      }
      break;
    case Transition::SpriteSwap:
      if (Image* img = image()) img->SetOverrideSprite(sprite);
      break;
    case Transition::Animation:
      // Only the trigger's name is recorded here.
      lastAnimationTrigger_ = *trigger;
      break;
  }
}

Selectable* Selectable::FindSelectable(glm::vec3 dir) const {
  const float length = std::sqrt(glm::dot(dir, dir));
  // A zero direction has no heading to search along and could not be normalised.
  if (length == 0.0F) return nullptr;
  dir /= length;
  const Transform* t = transform();
  // The rectangle's edge is found in local space, so the world direction is turned back by the
  // control's rotation first.
  const glm::vec3 localDir = glm::inverse(t->rotation()) * dir;
  const auto* myRect = gameObject()->GetComponent<RectTransform>();
  // Distances start at the edge facing the move, not at the centre, so a wide control does not
  // distort the choice.
  const glm::vec3 pos = t->TransformPoint(PointOnRectEdge(myRect, glm::vec2(localDir)));
  // Wrapping needs a purely vertical or purely horizontal mode.
  const bool wrap = navigation_.wrapAround && (navigation_.mode == Navigation::Mode::Vertical ||
                                               navigation_.mode == Navigation::Mode::Horizontal);
  float best = -std::numeric_limits<float>::infinity();
  float bestFar = -std::numeric_limits<float>::infinity();
  Selectable* pick = nullptr;
  Selectable* farPick = nullptr;
  for (Selectable* s : allSelectablesArray()) {
    if (s == this || !s->IsInteractable() || s->navigation_.mode == Navigation::Mode::None) continue;
    const auto* rect = s->gameObject()->GetComponent<RectTransform>();
    const glm::vec3 center = rect != nullptr ? glm::vec3(rect->rect().center(), 0.0F) : glm::vec3(0.0F);
    const glm::vec3 v = s->transform()->TransformPoint(center) - pos;
    const float along = glm::dot(dir, v);
    const float sqr = glm::dot(v, v);
    if (wrap && along < 0.0F) {
      // The farthest control behind us is where a wrapped move lands.
      const float score = -along * sqr;
      if (score > bestFar) {
        bestFar = score;
        farPick = s;
      }
      continue;
    }
    // Drops controls exactly sideways as well as those behind. It also guards the division below,
    // since a zero distance gives a zero projection.
    if (along <= 0.0F) continue;
    // Near and straight ahead scores best.
    const float score = along / sqr;
    if (score > best) {
      best = score;
      pick = s;
    }
  }
  // The wrapped candidate counts only when nothing lies ahead.
  return wrap && pick == nullptr ? farPick : pick;
}

Selectable* Selectable::FindSelectableOnLeft() const {
  // An explicit link is returned as it stands, even when empty, with no search as a fallback.
  // Otherwise the direction is turned with the control, so left means its own left; the other
  // three work the same way.
  if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnLeft.Get();
  if (Has(navigation_.mode, Navigation::Mode::Horizontal))
    return FindSelectable(transform()->rotation() * glm::vec3(-1.0F, 0.0F, 0.0F));
  return nullptr;
}
Selectable* Selectable::FindSelectableOnRight() const {
  if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnRight.Get();
  if (Has(navigation_.mode, Navigation::Mode::Horizontal))
    return FindSelectable(transform()->rotation() * glm::vec3(1.0F, 0.0F, 0.0F));
  return nullptr;
}
Selectable* Selectable::FindSelectableOnUp() const {
  if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnUp.Get();
  if (Has(navigation_.mode, Navigation::Mode::Vertical))
    return FindSelectable(transform()->rotation() * glm::vec3(0.0F, 1.0F, 0.0F));
  return nullptr;
}
Selectable* Selectable::FindSelectableOnDown() const {
  if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnDown.Get();
  if (Has(navigation_.mode, Navigation::Mode::Vertical))
    return FindSelectable(transform()->rotation() * glm::vec3(0.0F, -1.0F, 0.0F));
  return nullptr;
}

void Selectable::Navigate(AxisEventData& eventData, Selectable* target) {
  // With no active target the selection stays where it is.
  if (target != nullptr && target->IsActive()) eventData.SetSelectedObject(target->gameObject());
}

void Selectable::OnMove(AxisEventData& eventData) {
  switch (eventData.moveDir) {
    case MoveDirection::Right:
      Navigate(eventData, FindSelectableOnRight());
      break;
    case MoveDirection::Up:
      Navigate(eventData, FindSelectableOnUp());
      break;
    case MoveDirection::Left:
      Navigate(eventData, FindSelectableOnLeft());
      break;
    case MoveDirection::Down:
      Navigate(eventData, FindSelectableOnDown());
      break;
    case MoveDirection::None:
      break;
  }
}

void Selectable::Select() {
  EventSystem* es = EventSystem::current();
  // Does nothing while a selection change is already under way, so selection handlers cannot nest
  // another one through here.
  if (es == nullptr || es->alreadySelecting()) return;
  es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  // A press selects the control, unless it cannot be navigated to.
  if (IsInteractable() && navigation_.mode != Navigation::Mode::None) {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject(), &eventData);
  }
  // Set even when the control is not interactable; currentSelectionState checks Disabled first, so
  // no press is shown.
  pointerDown_ = true;
  RefreshTransition();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  // The look falls back to Selected if the press selected the control, otherwise to Highlighted or
  // Normal.
  pointerDown_ = false;
  RefreshTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  RefreshTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  RefreshTransition();
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  RefreshTransition();
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  RefreshTransition();
}

}  // namespace tarn::engine::ui
