// The focus model: which controls are reachable, which one takes the focus, moves,
// scrolls and sliders, clicks and the frame. The buttons and the race modes are in
// ControllerNavigationModes.cpp.
#include "game/ui/input/ControllerNavigation.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/input/InputSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "game/ui/input/GamepadDPad.h"
#include "game/ui/input/UIFocusFrame.h"

namespace tarn {

namespace {

using engine::ui::Button;
using engine::ui::Selectable;

// In the rectangle's own units: a control this thin or thinner in either direction counts as not
// shown.
constexpr float kMinRectSize = 0.5F;
constexpr float kScrollEpsilon = 1e-6F;
// Compared with a squared length, so it stands for a shift of 1e-5 units.
constexpr float kTinyShift = 1e-10F;

// Folds ASCII letters only; other characters pass through unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

const engine::ui::Canvas* ParentCanvas(const engine::GameObject& go) {
  return go.GetComponentInParent<engine::ui::Canvas>();
}

// The search starts at the parent, so a scroll view is not reported as enclosing itself.
engine::ui::ScrollRect* EnclosingScroll(const engine::GameObject& go) {
  const engine::Transform* parent = go.transform()->parent();
  return parent != nullptr ? parent->gameObject()->GetComponentInParent<engine::ui::ScrollRect>() : nullptr;
}

// A painted graphic on `t` or below: active, enabled, above the invisible alpha, not culled.
bool HasPaintedGraphic(const engine::Transform& t, bool& anyGraphic) {
  // The flag is only ever raised here, so the caller must start it at false. Graphics under an
  // inactive object are not counted, because the walk returns before looking at them.
  const engine::GameObject* go = t.gameObject();
  if (!go->activeInHierarchy()) return false;
  for (const auto& c : go->components()) {
    const auto* graphic = dynamic_cast<const engine::ui::Graphic*>(c.get());
    if (graphic == nullptr) continue;
    // Raised before the enabled and alpha tests: a faded graphic still counts as present, which
    // keeps IsPainted from taking the control for a bare hit area.
    anyGraphic = true;
    if (!graphic->isActiveAndEnabled()) continue;
    if (graphic->color().a > ControllerNavigation::InvisibleAlpha && !graphic->canvasRenderer().cull())
      return true;
  }
  for (const engine::Transform* child : t.children())
    if (HasPaintedGraphic(*child, anyGraphic)) return true;
  return false;
}

// Zero counts as positive, but ReadDirection only asks about an axis that has reached the move
// threshold.
float Sign(float v) { return v < 0.0F ? -1.0F : 1.0F; }

// The tolerance is relative: about 1e-6 for values near 1, with a floor of 1e-12 so that two zeros
// compare equal.
bool Approximately(float a, float b) {
  return std::abs(b - a) < std::max(kScrollEpsilon * std::max(std::abs(a), std::abs(b)), 1e-12F);
}

}  // namespace

// Only the text is lowered, so the needle must be given in lower case: "race" is found in
// "StartRace", while "Race" would match nothing. An empty needle matches any text.
bool ControllerNavigation::ContainsNoCase(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    std::size_t j = 0;
    while (j < needle.size() && Lower(text[i + j]) == needle[j]) ++j;
    if (j == needle.size()) return true;
  }
  return false;
}

// ---- candidates ----

bool ControllerNavigation::BindEventSystem() {
  // Focus state belongs to one event system. When the current one changes, the modes are left
  // while the old one is still bound, then the pointer data and the remembered controls are
  // renewed. False means there is none to work with.
  engine::ui::EventSystem* current = engine::ui::EventSystem::current();
  if (current != _eventSystem.Get()) {
    LeaveModes();
    _eventSystem = current;
    if (current != nullptr) {
      _pointer = engine::ui::PointerEventData(current);
      // Moves are made by this class, so the event system's own navigation is switched off;
      // otherwise one press could move the focus twice.
      current->SetSendNavigationEvents(false);
    }
    _pauseButton.Reset();
    _graceSelectable.Reset();
    _lastSelected.Reset();
    _selectedParent.Reset();
  }
  return current != nullptr;
}

void ControllerNavigation::FillSelectables() {
  // The buffer grows to a power of two and is not shrunk here: 37 controls get 64 slots. Slots
  // past _selectableCount may hold stale pointers, so loops must stop at that count, not at the
  // buffer's size.
  const int count = Selectable::allSelectableCount();
  if (static_cast<int>(_selectables.size()) < count)
    _selectables.resize(std::bit_ceil(static_cast<std::size_t>(count)));
  _selectableCount = Selectable::AllSelectablesNoAlloc(_selectables);
}

void ControllerNavigation::CollectReachable() {
  // Fills two parallel lists: _positions[i] is the screen centre of _reachable[i], so both must be
  // cleared and appended together.
  _reachable.clear();
  _positions.clear();
  FillSelectables();
  // Each control's test only reads the interface, so the raycasts between them may keep
  // what they gathered.
  const engine::ui::RaycastReuse reuse;
  for (int i = 0; i < _selectableCount; ++i) {
    Selectable* control = _selectables[static_cast<std::size_t>(i)];
    // The cheap tests come first, since reachability may raycast. IsUsable also rejects null,
    // which makes the dereferences after it valid.
    if (!IsUsable(control) || IsExcludedSlider(*control)) continue;
    if (!IsReachableNow(*control) || !IsPainted(*control)) continue;
    glm::vec2 center{0.0F};
    if (!TryGetScreenCenter(*control, center)) continue;
    _reachable.push_back(control);
    _positions.push_back(center);
  }
}

bool ControllerNavigation::IsUsable(const Selectable* control) {
  return control != nullptr && control->gameObject()->activeInHierarchy() && control->isActiveAndEnabled() &&
         control->IsInteractable();
}

// Applies to sliders alone: another kind of control with navigation mode None can still take the
// focus.
bool ControllerNavigation::IsExcludedSlider(const Selectable& control) {
  const auto* slider = dynamic_cast<const engine::ui::Slider*>(&control);
  return slider != nullptr && slider->navigation().mode == engine::ui::Navigation::Mode::None;
}

// Narrows reachability to the active mode. The scope tests run before any raycast, and while the
// HUD is settling the layout alone decides, without asking what lies on top.
bool ControllerNavigation::IsReachableNow(Selectable& control) {
  if (_chatMode && !IsInChatScope(control)) return false;
  if (_hudMode) {
    if (!IsInHudScope(control)) return false;
    if (_hudSettling) return IsVisibleByLayout(control);
  }
  return IsReachable(control, false);
}

// Tries the centre, then optionally the four corners, and last the enclosing list: a control
// scrolled out of view still counts when the list itself can be hit. A control without a rectangle
// or canvas is never reachable.
bool ControllerNavigation::IsReachable(Selectable& control, bool checkCorners) {
  const auto* rect = control.gameObject()->GetComponent<engine::ui::RectTransform>();
  const engine::ui::Canvas* canvas = ParentCanvas(*control.gameObject());
  if (rect == nullptr || canvas == nullptr) return false;
  const engine::Camera* camera = CameraFor(*canvas);
  rect->GetWorldCorners(_corners);
  // Corners 0 and 2 are diagonal, so their midpoint is the centre even when the rectangle is
  // rotated.
  const glm::vec3 worldCenter = (_corners[0] + _corners[2]) * 0.5F;
  const glm::vec2 center = engine::ui::RectTransformUtility::WorldToScreenPoint(camera, worldCenter);
  // Must precede the scroll fallback too, or a hidden control in a visible list would pass.
  if (!IsVisibleByLayout(control)) return false;
  if (IsTopHit(*control.gameObject(), center, &control)) return true;
  if (checkCorners) {
    // _corners is a shared buffer: nothing called in this loop may refill it. It is reused for the
    // view only afterwards, when the control's centre has already been computed.
    for (const glm::vec3& corner : _corners) {
      // Moves each corner towards the centre by the fraction CornerInset, so the probe falls
      // inside the rectangle rather than on its edge.
      const glm::vec3 inset = corner + (worldCenter - corner) * CornerInset;
      if (IsTopHit(*control.gameObject(), engine::ui::RectTransformUtility::WorldToScreenPoint(camera, inset),
                   &control))
        return true;
    }
  }
  engine::ui::ScrollRect* scroll = EnclosingScroll(*control.gameObject());
  if (scroll == nullptr) return false;
  const engine::ui::RectTransform* view = scroll->viewRect();
  if (view == nullptr) return false;
  const engine::ui::Canvas* viewCanvas = ParentCanvas(*view->gameObject());
  const engine::Camera* viewCamera = viewCanvas != nullptr ? CameraFor(*viewCanvas) : nullptr;
  view->GetWorldCorners(_corners);
  const glm::vec2 a = engine::ui::RectTransformUtility::WorldToScreenPoint(viewCamera, _corners[0]);
  const glm::vec2 b = engine::ui::RectTransformUtility::WorldToScreenPoint(viewCamera, _corners[2]);
  // The two projected corners are sorted per axis, so the bounds hold even if the projection swaps
  // them.
  const glm::vec2 lo = glm::min(a, b);
  const glm::vec2 hi = glm::max(a, b);
  // Inside the view but not hit: something covers it.
  if (center.x >= lo.x && center.x < hi.x && center.y >= lo.y && center.y < hi.y) return false;
  // Scrolled away: reachable when the list itself is.
  const glm::vec2 clamped{std::clamp(center.x, lo.x + 1.0F, std::max(lo.x + 1.0F, hi.x - 1.0F)),
                          std::clamp(center.y, lo.y + 1.0F, std::max(lo.y + 1.0F, hi.y - 1.0F))};
  // For a view spanning x = 100 to 500 and a control centred at 720, the probe is at 499, one
  // pixel inside the edge. The max above keeps the clamp's bounds in order for a view under two
  // pixels wide. No owner is passed because the hit belongs to the list, not to the control.
  return IsTopHit(*scroll->gameObject(), clamped, nullptr);
}

// Decides without raycasts, from the control's size and every canvas group from the control
// upwards. A control with no rectangle skips the size test.
bool ControllerNavigation::IsVisibleByLayout(const Selectable& control) {
  const auto* rect = control.gameObject()->GetComponent<engine::ui::RectTransform>();
  if (rect != nullptr) {
    const engine::Rect r = rect->rect();
    if (r.width <= kMinRectSize || r.height <= kMinRectSize) return false;
  }
  for (const engine::Transform* t = control.transform(); t != nullptr; t = t->parent()) {
    bool stop = false;
    for (const auto& c : t->gameObject()->components()) {
      const auto* group = dynamic_cast<const engine::ui::CanvasGroup*>(c.get());
      if (group == nullptr || !group->isActiveAndEnabled()) continue;
      if (group->alpha() <= InvisibleAlpha || !group->blocksRaycasts() || !group->interactable())
        return false;
      // The flag ends the walk only after this object's components are all checked, so the group
      // that ignores its parents is itself still tested.
      if (group->ignoreParentGroups()) stop = true;
    }
    if (stop) break;
  }
  return true;
}

// True when the frontmost raycast result at the point lies within the target and, if an owner is
// given, belongs to that control. Points off the screen fail before any raycast.
bool ControllerNavigation::IsTopHit(const engine::GameObject& target, glm::vec2 point,
                                    const Selectable* owner) {
  if (point.x < 0.0F || point.y < 0.0F || point.x > static_cast<float>(engine::Screen::width()) ||
      point.y > static_cast<float>(engine::Screen::height()))
    return false;
  engine::ui::EventSystem* events = _eventSystem.Get();
  if (events == nullptr) return false;
  // _pointer is shared with Click, which resets it before use; here only the position matters.
  _pointer.position = point;
  events->RaycastAll(_pointer, _raycastResults);
  if (_raycastResults.empty()) return false;
  const engine::GameObject* hit = _raycastResults.front().gameObject.Get();
  _raycastResults.clear();
  if (hit == nullptr || !hit->transform()->IsChildOf(target.transform())) return false;
  if (owner == nullptr) return true;
  // The nearest control above the hit object must be the owner. With a small button inside a large
  // one, a hit on the small one does not make the large one reachable.
  for (const engine::Transform* t = hit->transform(); t != nullptr; t = t->parent()) {
    if (const auto* s = t->gameObject()->GetComponent<Selectable>()) return s == owner;
  }
  return false;
}

// A control passes with one painted graphic. Without any graphic it passes only if it has no
// target graphic either; one whose graphics are all faded is refused.
bool ControllerNavigation::IsPainted(const Selectable& control) {
  bool anyGraphic = false;
  if (HasPaintedGraphic(*control.transform(), anyGraphic)) return true;
  // An invisible hit area with nothing to draw still takes taps.
  return !anyGraphic && control.targetGraphic() == nullptr;
}

// The counterpart of IsVisibleByLayout for controls faded out by a canvas group that still take
// taps. A control with no faded group returns false here, so callers ask both this and the
// ordinary test.
bool ControllerNavigation::IsFadedButReachable(Selectable& control) {
  const auto* rect = control.gameObject()->GetComponent<engine::ui::RectTransform>();
  if (rect == nullptr) return false;
  const engine::Rect r = rect->rect();
  if (r.width <= kMinRectSize || r.height <= kMinRectSize) return false;
  bool faded = false;
  for (const engine::Transform* t = control.transform(); t != nullptr; t = t->parent()) {
    bool stop = false;
    for (const auto& c : t->gameObject()->components()) {
      const auto* group = dynamic_cast<const engine::ui::CanvasGroup*>(c.get());
      if (group == nullptr || !group->isActiveAndEnabled()) continue;
      if (!group->blocksRaycasts() || !group->interactable()) return false;
      if (group->alpha() <= InvisibleAlpha) faded = true;
      if (group->ignoreParentGroups()) stop = true;
    }
    if (stop) break;
  }
  // An alpha at or below the limit only raises the flag, whereas a group that blocks no raycasts
  // or is not interactable has already ended the search.
  if (!faded) return false;
  glm::vec2 center{0.0F};
  return TryGetScreenCenter(control, center) && IsTopHit(*control.gameObject(), center, &control);
}

bool ControllerNavigation::TryGetScreenCenter(const Selectable& control, glm::vec2& center) {
  const auto* rect = control.gameObject()->GetComponent<engine::ui::RectTransform>();
  const engine::ui::Canvas* canvas = ParentCanvas(*control.gameObject());
  if (rect == nullptr || canvas == nullptr) return false;
  // A local array, so callers may be holding values in the shared _corners.
  std::array<glm::vec3, 4> corners{};
  rect->GetWorldCorners(corners);
  center = engine::ui::RectTransformUtility::WorldToScreenPoint(CameraFor(*canvas),
                                                                (corners[0] + corners[2]) * 0.5F);
  return true;
}

// The root canvas decides, since nested canvases render with it. Null stands for an overlay
// canvas, whose world coordinates are already screen pixels.
const engine::Camera* ControllerNavigation::CameraFor(const engine::ui::Canvas& canvas) {
  const engine::ui::Canvas* root = canvas.rootCanvas();
  if (root == nullptr) root = &canvas;
  if (root->renderMode() == engine::ui::RenderMode::ScreenSpaceOverlay) return nullptr;
  return root->worldCamera();
}

// ---- default focus ----

int ControllerNavigation::DefaultRank(const Selectable& control) {
  // Lower ranks win the default focus: 0 for the names below, 1 for ordinary controls, 2 for ad
  // buttons, 3 for back buttons. The order of the tests matters: "RaceReward" gets 0 because
  // "race" is tried before the ad words, and a button that is both back and ad gets 3.
  const auto* button = dynamic_cast<const Button*>(&control);
  if (button == nullptr) return 1;
  const std::string_view name = control.gameObject()->name();
  if (ContainsNoCase(name, "resume") || ContainsNoCase(name, "continue") || ContainsNoCase(name, "claim") ||
      ContainsNoCase(name, "race") || ContainsNoCase(name, "collect") ||
      (ContainsNoCase(name, "play") && !ContainsNoCase(name, "player")))
    return 0;
  if (BackPriority(*button) > 0) return 3;
  if (IsAdButton(*button)) return 2;
  return 1;
}

bool ControllerNavigation::IsAdButton(const Button& button) {
  const std::string_view name = button.gameObject()->name();
  for (const char* word : {"ads", "2x", "x2", "multiply", "watch", "video", "reward"})
    if (ContainsNoCase(name, word)) return true;
  // The name may say nothing, so the methods wired to the click are searched as well: a handler
  // called "ShowRewarded" marks the button through "reward".
  const int count = button.onClick.GetPersistentEventCount();
  for (int i = 0; i < count; ++i) {
    const std::string& method = button.onClick.GetPersistentMethodName(i);
    for (const char* word : {"reward", "ads", "multiply", "video"})
      if (ContainsNoCase(method, word)) return true;
  }
  return false;
}

// Compares the whole name and its case, unlike the loose word search in IsAdButton.
bool ControllerNavigation::HasPersistentMethod(const Button& button, std::string_view method) {
  const int count = button.onClick.GetPersistentEventCount();
  for (int i = 0; i < count; ++i)
    if (button.onClick.GetPersistentMethodName(i) == method) return true;
  return false;
}

// Works on the lists CollectReachable filled, so it must run after it. Rank comes first and
// distance only breaks ties: a rank 0 button 900 pixels from the centre beats a rank 1 control 10
// pixels away. On a full tie the earlier one stays.
Selectable* ControllerNavigation::DefaultSelectable() const {
  const glm::vec2 screenCenter{static_cast<float>(engine::Screen::width()) * 0.5F,
                               static_cast<float>(engine::Screen::height()) * 0.5F};
  Selectable* best = nullptr;
  int bestRank = 0;
  float bestDistance = 0.0F;
  for (std::size_t i = 0; i < _reachable.size(); ++i) {
    const int rank = DefaultRank(*_reachable[i]);
    const glm::vec2 d = _positions[i] - screenCenter;
    // Squared distance is enough for comparing and saves the root.
    const float distance = glm::dot(d, d);
    if (best == nullptr || rank < bestRank || (rank == bestRank && distance < bestDistance)) {
      best = _reachable[i];
      bestRank = rank;
      bestDistance = distance;
    }
  }
  return best;
}

bool ControllerNavigation::Contains(const Selectable* control) const {
  return std::find(_reachable.begin(), _reachable.end(), control) != _reachable.end();
}

// Rebuilds the candidates and chooses the focus afresh. The pause button is looked for outside the
// HUD and chat modes only.
void ControllerNavigation::Repick() {
  CollectReachable();
  if (_hudMode || _chatMode) {
    _pauseButton.Reset();
  } else {
    _pauseButton = FindPauseButton();
  }
  engine::ui::EventSystem* events = _eventSystem.Get();
  // While a pause button is found nothing is selected, so a press of the submit button has no
  // focused control to act on.
  if (_pauseButton || _reachable.empty()) {
    if (events != nullptr) events->SetSelectedGameObject(nullptr);
    return;
  }
  Selectable* pick = nullptr;
  if (_chatMode) {
    pick = ChatDefaultSelectable();
  } else if (_hudMode) {
    pick = HudDefaultSelectable();
  } else {
    pick = DefaultSelectable();
  }
  // When the mode offers no pick, the current selection is left as it is.
  if (pick != nullptr) Select(*pick);
}

// Expects a freshly collected _reachable. The second pass is needed because that list leaves out
// faded controls, and a faded pause button still counts as long as it takes taps.
Button* ControllerNavigation::FindPauseButton() {
  for (Selectable* control : _reachable) {
    auto* button = dynamic_cast<Button*>(control);
    if (button != nullptr && HasPersistentMethod(*button, PauseMethod)) return button;
  }
  FillSelectables();
  for (int i = 0; i < _selectableCount; ++i) {
    auto* button = dynamic_cast<Button*>(_selectables[static_cast<std::size_t>(i)]);
    if (button == nullptr || !IsUsable(button) || !HasPersistentMethod(*button, PauseMethod)) continue;
    if (IsFadedButReachable(*button)) return button;
  }
  return nullptr;
}

// ---- validation ----

void ControllerNavigation::Validate(engine::GameObject* selected) {
  // The request stays pending while a mode is active and is served by the first validation after
  // it.
  if (_recheckPause && !_hudMode && !_chatMode) {
    _recheckPause = false;
    CollectReachable();
    _pauseButton = FindPauseButton();
  }
  if (Button* pause = _pauseButton.Get()) {
    // As long as the pause button can be tapped the selection is kept empty and nothing else is
    // validated. Once it cannot, it is forgotten and the ordinary checks go on.
    if (IsUsable(pause) && (IsReachable(*pause, false) || IsFadedButReachable(*pause))) {
      if (engine::ui::EventSystem* events = _eventSystem.Get()) events->SetSelectedGameObject(nullptr);
      return;
    }
    _pauseButton.Reset();
  }
  if (selected != nullptr && selected->activeInHierarchy()) {
    Selectable* control = selected->GetComponent<Selectable>();
    if (control != nullptr && IsUsable(control) && !IsExcludedSlider(*control) && IsReachableNow(*control) &&
        IsPainted(*control)) {
      // Ends any grace, so the next time this control is disabled it gets a full period again.
      _graceSelectable.Reset();
      return;
    }
    // A control switched off for a moment keeps the focus for a grace period instead of losing it
    // at once. A control hidden or covered while still interactable gets none.
    if (control != nullptr && (!control->enabled() || !control->IsInteractable())) {
      const float now = engine::Time::unscaledTime();
      // The deadline is set once per control; renewing it at every validation would let a disabled
      // control hold the focus for good. Unscaled time lets it run out while the game is paused.
      if (_graceSelectable.Get() != control) {
        _graceSelectable = control;
        _graceUntil = now + (control->enabled() ? DisabledGracePeriod : LoadingGracePeriod);
      }
      if (now < _graceUntil) return;
    }
    _graceSelectable.Reset();
    Repick();
    return;
  }
  // The selected object is gone or inactive: a control that contained it is preferred to a fresh
  // choice.
  if (!SelectAncestorOf(selected)) Repick();
}

bool ControllerNavigation::SelectAncestorOf(engine::GameObject* selected) {
  // With no selected object left to ask, the remembered parent is the starting point.
  engine::Transform* start = selected != nullptr ? selected->transform()->parent() : _selectedParent.Get();
  if (start == nullptr || !start->gameObject()->activeInHierarchy()) return false;
  for (engine::Transform* t = start; t != nullptr; t = t->parent()) {
    Selectable* control = t->gameObject()->GetComponent<Selectable>();
    if (control == nullptr) continue;
    // The nearest control above settles it: if it cannot take the focus, the search stops rather
    // than climbing further.
    if (!IsUsable(control) || IsExcludedSlider(*control) || !IsReachableNow(*control) || !IsPainted(*control))
      return false;
    const auto* button = dynamic_cast<const Button*>(control);
    // A back button is not taken over to; false leaves the choice to Repick, which ranks such
    // buttons last.
    if (button != nullptr && BackPriority(*button) > 0) return false;
    Select(*control);
    return true;
  }
  return false;
}

void ControllerNavigation::Select(Selectable& control) {
  engine::ui::EventSystem* events = _eventSystem.Get();
  if (events == nullptr) return;
  auto* field = dynamic_cast<engine::ui::InputFieldBase*>(&control);
  // The field is made non-interactable just for the selection and restored right after. One
  // already selected skips this, so an edit in progress is not disturbed.
  if (field != nullptr && field->interactable() &&
      events->currentSelectedGameObject() != control.gameObject()) {
    // Selecting a field would start editing (and raise the on-screen keyboard).
    field->SetInteractable(false);
    events->SetSelectedGameObject(control.gameObject());
    field->SetInteractable(true);
  } else {
    events->SetSelectedGameObject(control.gameObject());
  }
  // Every selection made here also scrolls its list, so the focus does not sit out of sight.
  EnsureVisible(control);
}

void ControllerNavigation::EnsureVisible(Selectable& control) {
  engine::ui::ScrollRect* scroll = EnclosingScroll(*control.gameObject());
  auto* rect = control.gameObject()->GetComponent<engine::ui::RectTransform>();
  if (scroll == nullptr || rect == nullptr || scroll->content() == nullptr) return;
  engine::ui::RectTransform* view = scroll->viewRect();
  if (view == nullptr) return;
  // Measured in the view's own space, so the bounds compare directly with its rectangle.
  const engine::Bounds bounds =
      engine::ui::RectTransformUtility::CalculateRelativeRectTransformBounds(*view, *rect);
  const engine::Rect viewRect = view->rect();
  const glm::vec3 lo = bounds.min();
  const glm::vec3 hi = bounds.max();
  glm::vec2 shift{0.0F};
  if (scroll->horizontal()) {
    // With the view's left edge at -200 and the control's at -260, the content moves by 60. A
    // control overflowing both sides is aligned by its low edge, as that test comes first.
    if (lo.x < viewRect.xMin()) {
      shift.x = viewRect.xMin() - lo.x;
    } else if (hi.x > viewRect.xMax()) {
      shift.x = viewRect.xMax() - hi.x;
    }
  }
  if (scroll->vertical()) {
    if (lo.y < viewRect.yMin()) {
      shift.y = viewRect.yMin() - lo.y;
    } else if (hi.y > viewRect.yMax()) {
      shift.y = viewRect.yMax() - hi.y;
    }
  }
  if (glm::dot(shift, shift) < kTinyShift) return;
  // Leftover inertia would otherwise carry the content away from the position set below.
  scroll->StopMovement();
  engine::ui::RectTransform* content = scroll->content();
  glm::vec3 moved{shift, 0.0F};
  // The shift goes from the view's space to the world and into the space of the content's parent,
  // where the anchored position is measured; scales between them would otherwise distort it.
  moved = view->transform()->TransformVector(moved);
  if (const engine::Transform* parent = content->transform()->parent())
    moved = parent->InverseTransformVector(moved);
  content->SetAnchoredPosition(content->anchoredPosition() + glm::vec2(moved));
}

// ---- directions and moves ----

glm::vec2 ControllerNavigation::ReadRawDirection() {
  // Three sources in rising priority: the named axes, the D-pad when it is at least as strong on
  // that axis, then the arrow keys, which override both.
  glm::vec2 v{0.0F};
  // Reading an axis that does not exist throws std::invalid_argument, hence the check.
  if (engine::InputSettings::HasAxis("Horizontal")) v.x = engine::Input::GetAxisRaw("Horizontal");
  if (engine::InputSettings::HasAxis("Vertical")) v.y = engine::Input::GetAxisRaw("Vertical");
  const glm::vec2 pad = GamepadDPad::Read();
  // With the stick at -0.8 and the pad at 0.5 the stick is kept; with the pad at 1 the pad wins.
  if (pad.x != 0.0F && std::abs(pad.x) >= std::abs(v.x)) v.x = pad.x;
  if (pad.y != 0.0F && std::abs(pad.y) >= std::abs(v.y)) v.y = pad.y;
  // With both keys held, left wins over right, and below, down wins over up.
  if (engine::Input::GetKey(engine::KeyCode::LeftArrow)) {
    v.x = -1.0F;
  } else if (engine::Input::GetKey(engine::KeyCode::RightArrow)) {
    v.x = 1.0F;
  }
  if (engine::Input::GetKey(engine::KeyCode::DownArrow)) {
    v.y = -1.0F;
  } else if (engine::Input::GetKey(engine::KeyCode::UpArrow)) {
    v.y = 1.0F;
  }
  return v;
}

// Turns a held direction into single steps: one at once, the next after MoveRepeatDelay, then one
// every MoveRepeatInterval. In between it returns zero, which means no move, not that the stick is
// released.
glm::ivec2 ControllerNavigation::ReadDirection(float now) {
  const glm::vec2 raw = ReadRawDirection();
  if (std::abs(raw.x) < MoveThreshold && std::abs(raw.y) < MoveThreshold) {
    // Forgetting the direction on release makes the next press count as new and act at once.
    _heldDirection = {0, 0};
    return {0, 0};
  }
  // The stronger axis wins and a tie goes to the horizontal: (0.7, -0.7) gives a step right.
  // Diagonals are never returned.
  const glm::ivec2 direction = std::abs(raw.x) >= std::abs(raw.y)
                                   ? glm::ivec2{static_cast<int>(Sign(raw.x)), 0}
                                   : glm::ivec2{0, static_cast<int>(Sign(raw.y))};
  if (direction != _heldDirection) {
    _heldDirection = direction;
    _nextMoveTime = now + MoveRepeatDelay;
    return direction;
  }
  if (now < _nextMoveTime) return {0, 0};
  _nextMoveTime = now + MoveRepeatInterval;
  return direction;
}

void ControllerNavigation::Move(engine::GameObject* selected, glm::ivec2 direction) {
  Selectable* current = selected != nullptr ? selected->GetComponent<Selectable>() : nullptr;
  // Sliders and scrollbars consume a press along their own axis; a press across it falls through
  // to moving the focus.
  if (auto* slider = dynamic_cast<engine::ui::Slider*>(current);
      slider != nullptr && AdjustSlider(*slider, direction))
    return;
  if (auto* bar = dynamic_cast<engine::ui::Scrollbar*>(current);
      bar != nullptr && AdjustScrollbar(*bar, direction))
    return;
  CollectReachable();
  glm::vec2 from{0.0F};
  // Without a current control, or a position to start from, there is no direction to search in, so
  // the default focus is chosen instead.
  if (current == nullptr || !TryGetScreenCenter(*current, from)) {
    Repick();
    return;
  }
  const glm::vec2 dir{static_cast<float>(direction.x), static_cast<float>(direction.y)};
  Selectable* best = nullptr;
  float bestScore = 0.0F;
  for (std::size_t i = 0; i < _reachable.size(); ++i) {
    if (_reachable[i] == current) continue;
    const glm::vec2 d = _positions[i] - from;
    // Only controls ahead count. For a step right, one at (100, 0) scores 100 / 10000 = 0.01, one
    // at (100, 100) scores 0.005 and so does one at (200, 0). A positive projection also rules out
    // a division by zero below.
    const float along = glm::dot(d, dir);
    if (along <= 0.0F) continue;
    // Near controls and controls straight in line score higher.
    const float score = along / glm::dot(d, d);
    if (best == nullptr || score > bestScore) {
      best = _reachable[i];
      bestScore = score;
    }
  }
  if (best != nullptr) {
    Select(*best);
  } else {
    // Nothing lies ahead, so a list is scrolled, which may bring further controls into reach for
    // the next press.
    ScrollTowards(current, direction);
  }
}

bool ControllerNavigation::AdjustSlider(engine::ui::Slider& slider, glm::ivec2 direction) {
  float step = static_cast<float>(slider.axis() == 0 ? direction.x : direction.y);
  if (slider.reverseValue()) step = -step;
  // A press across the slider is not handled, which lets Move go on to another control. Along it
  // the result is true even at the end of the range, so the focus stays.
  if (step == 0.0F) return false;
  // Whole-number sliders step by 1, others by a fixed share of their range: the same number of
  // presses crosses a range of 1 or of 100.
  const float amount =
      slider.wholeNumbers() ? 1.0F : SliderStepRatio * (slider.maxValue() - slider.minValue());
  slider.SetValue(slider.value() + step * amount);
  return true;
}

bool ControllerNavigation::AdjustScrollbar(engine::ui::Scrollbar& scrollbar, glm::ivec2 direction) {
  float step = static_cast<float>(scrollbar.axis() == 0 ? direction.x : direction.y);
  if (scrollbar.reverseValue()) step = -step;
  if (step == 0.0F) return false;
  // A scrollbar's value runs from 0 to 1, so the ratio is the step itself.
  scrollbar.SetValue(std::clamp(scrollbar.value() + step * SliderStepRatio, 0.0F, 1.0F));
  return true;
}

// The list around the control comes first, then the other visible ones; the first that actually
// moves ends the search.
void ControllerNavigation::ScrollTowards(Selectable* control, glm::ivec2 direction) {
  if (control != nullptr) {
    if (engine::ui::ScrollRect* own = EnclosingScroll(*control->gameObject());
        own != nullptr && TryScroll(*own, direction))
      return;
  }
  engine::ui::ScrollRect* own = control != nullptr ? EnclosingScroll(*control->gameObject()) : nullptr;
  for (engine::ui::ScrollRect* scroll : _scrolls.Find()) {
    // The control's own list has already been tried and had nowhere to go.
    if (scroll == own || !scroll->isActiveAndEnabled()) continue;
    if (IsScrollVisible(*scroll) && TryScroll(*scroll, direction)) return;
  }
}

bool ControllerNavigation::TryScroll(engine::ui::ScrollRect& scroll, glm::ivec2 direction) {
  const engine::ui::RectTransform* content = scroll.content();
  const engine::ui::RectTransform* view = scroll.viewRect();
  if (content == nullptr || view == nullptr) return false;
  // -1 means the list does not scroll along the pressed direction.
  const int axis =
      direction.x != 0 && scroll.horizontal() ? 0 : (direction.y != 0 && scroll.vertical() ? 1 : -1);
  if (axis < 0) return false;
  const float viewSize = axis == 0 ? view->rect().width : view->rect().height;
  const float contentSize = axis == 0 ? content->rect().width : content->rect().height;
  // The distance the content can travel; content that fits, or exceeds the view by one unit at
  // most, has nothing to scroll.
  const float extent = contentSize - viewSize;
  if (extent <= 1.0F) return false;
  const float current =
      axis == 0 ? scroll.horizontalNormalizedPosition() : scroll.verticalNormalizedPosition();
  const float sign = static_cast<float>(axis == 0 ? direction.x : direction.y);
  // The step is ScrollStepRatio of the view's size, turned into a share of the travel: with a view
  // of 500 and content of 1500 the travel is 1000, so a full view would be 0.5.
  const float next = std::clamp(current + viewSize * sign * ScrollStepRatio / extent, 0.0F, 1.0F);
  // Already at the end: false lets ScrollTowards try another list.
  if (Approximately(current, next)) return false;
  scroll.StopMovement();
  scroll.SetNormalizedPosition(next, axis);
  return true;
}

// Probes the centre alone, so a list covered there is passed over even if its edges show.
// Overwrites the shared _corners.
bool ControllerNavigation::IsScrollVisible(engine::ui::ScrollRect& scroll) {
  const auto* rect = scroll.gameObject()->GetComponent<engine::ui::RectTransform>();
  const engine::ui::Canvas* canvas = ParentCanvas(*scroll.gameObject());
  if (rect == nullptr || canvas == nullptr) return false;
  rect->GetWorldCorners(_corners);
  const glm::vec2 center = engine::ui::RectTransformUtility::WorldToScreenPoint(
      CameraFor(*canvas), (_corners[0] + _corners[2]) * 0.5F);
  return IsTopHit(*scroll.gameObject(), center, nullptr);
}

void ControllerNavigation::Click(engine::GameObject* target) {
  if (target == nullptr) return;
  // Reachability tests leave their position in this shared event, so it is cleared before the
  // click is filled in.
  _pointer.Reset();
  _pointer.button = engine::ui::PointerEventData::InputButton::Left;
  _pointer.clickCount = 1;
  _pointer.eligibleForClick = true;
  _pointer.pointerClick = target;
  engine::ui::ExecuteEvents::Execute(target, _pointer, engine::ui::ExecuteEvents::pointerClickHandler);
  // A click may change the screen, so the validation time is set back to zero rather than waiting
  // out its interval.
  _nextValidationTime = 0.0F;
}

// ---- the frame ----

void ControllerNavigation::UpdateFrame() {
  UIFocusFrame* frame = _frame.Get();
  if (frame == nullptr) return;
  engine::ui::EventSystem* events = _eventSystem.Get();
  engine::GameObject* selected = events != nullptr ? events->currentSelectedGameObject() : nullptr;
  // The frame needs an active selection with a rectangle and a canvas; if any of these is missing,
  // control falls through to Hide, so no frame is left around a vanished control.
  if (_showFrame && selected != nullptr && selected->activeInHierarchy()) {
    const auto* rect = selected->GetComponent<engine::ui::RectTransform>();
    const engine::ui::Canvas* canvas = ParentCanvas(*selected);
    if (rect != nullptr && canvas != nullptr) {
      frame->Show(*rect, CameraFor(*canvas));
      return;
    }
  }
  frame->Hide();
}

}  // namespace tarn
