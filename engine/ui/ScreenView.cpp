/*
 * Builds a text picture of what a player sees, one element per line with the top-most first. A
 * capture updates the canvases, then gathers immediate-mode items, each sorting canvas's controls,
 * labels and images, and finally world-space texts. Canvas objects are walked in drawing order and
 * each canvas's list is reversed afterwards, so code that adds elements during the walk must think
 * backwards. A control absorbs the graphics below it into its caption, while controls nested in it
 * are still listed by themselves. The watcher renders the same view repeatedly and hands it out
 * only when it has changed.
 */
#include "engine/ui/ScreenView.h"

#include <algorithm>
#include <span>

#include "engine/camera/Camera.h"
#include "engine/device/Device.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusFrameMarker.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace tarn::engine::ui {

namespace {
constexpr float kInvisibleAlpha = 0.01F;  // at or below this a player sees nothing

// The axis-aligned box around the four world corners. For a rotated rectangle it is larger than
// the rectangle itself: a square of side 100 turned by 45 degrees gives a box about 141 wide.
Rect WorldRect(const RectTransform& rt) {
  const auto c = rt.worldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = Min(x0, p.x);
    x1 = Max(x1, p.x);
    y0 = Min(y0, p.y);
    y1 = Max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The comparisons are strict, so boxes that only touch do not overlap: 0 to 100 and 100 to 200
// share an edge but no area.
bool Overlaps(const Rect& a, const Rect& b) {
  return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// Drawn, opaque enough and not hidden by a mask.
bool IsVisible(const Graphic& g) {
  if (!g.isActiveAndEnabled() || g.canvasRenderer().cull()) return false;
  // The factors multiply, so several mild fades can hide a graphic together: 0.5 * 0.1 * 0.1 =
  // 0.005 is below the limit.
  const float alpha =
      g.color().a * g.canvasRenderer().GetAlpha() * CanvasGroup::InheritedAlpha(*g.gameObject());
  if (alpha <= kInvisibleAlpha) return false;
  const Rect mine = WorldRect(*g.rectTransform());
  for (const Transform* t = g.transform(); t != nullptr; t = t->parent()) {
    const Mask* mask = t->gameObject()->GetComponent<Mask>();
    if (mask == nullptr || !mask->MaskEnabled()) continue;
    // A mask on the graphic's own object does not clip that graphic; it hides it only when set not
    // to show its mask graphic.
    if (t == g.transform()) {
      if (!mask->showMaskGraphic()) return false;
      continue;
    }
    // Each enabled mask further up must overlap the graphic's box. Partial overlap is enough, so a
    // half-clipped graphic still counts as visible.
    if (!Overlaps(mine, WorldRect(*mask->rectTransform()))) return false;
  }
  return true;
}

// Line breaks would split an element over several lines of the rendered view, so they become
// spaces.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  return Trim(text);
}

std::string Number(float v) { return ToStringShortest(v); }

template <class T>
T* EnabledOn(const GameObject& go) {
  for (T* c : go.GetComponents<T>())
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

// The graphics a control shows its value with, which are not part of its caption.
std::vector<const Graphic*> ValueGraphics(const Selectable& s) {
  // A null entry does no harm: the list is only searched for graphics that exist.
  std::vector<const Graphic*> out;
  if (const auto* d = dynamic_cast<const DropdownBase*>(&s)) out.push_back(d->captionText());
  if (const auto* f = dynamic_cast<const InputFieldBase*>(&s)) {
    out.push_back(f->textComponent());
    out.push_back(f->placeholder());
  }
  return out;
}

// A component of `go` that takes taps and is not a Selectable: a click handler.
const Component* ClickTarget(const GameObject& go) {
  for (const Component* c : go.GetComponents<Component>())
    if (c->isActiveAndEnabled() && dynamic_cast<const IPointerClickHandler*>(c) != nullptr &&
        dynamic_cast<const Selectable*>(c) == nullptr)
      return c;
  return nullptr;
}

const IScreenViewDescribed* Described(const GameObject& go) {
  for (const Component* c : go.GetComponents<Component>())
    if (const auto* d = dynamic_cast<const IScreenViewDescribed*>(c); d != nullptr && c->isActiveAndEnabled())
      return d;
  return nullptr;
}

bool IsControlObject(const GameObject& go) {
  return EnabledOn<Selectable>(go) != nullptr || ClickTarget(go) != nullptr;
}

// Kept apart because a control may be drawn without any text, and such a control is still listed,
// under its object's name if nothing else describes it.
struct ControlLook {
  bool painted = false;
  std::vector<std::string> labels;
};

// Gathers the look of one control from its whole subtree. `top` is true only for the control's own
// object, which would otherwise stop the search at once as a control.
void LookInside(const Transform& t, const std::vector<const Graphic*>& skip, ControlLook& look, bool top) {
  const GameObject& go = *t.gameObject();
  if (!go.activeInHierarchy()) return;
  if (!top && IsControlObject(go)) return;  // a control of its own
  for (const Graphic* g : go.GetComponents<Graphic>()) {
    if (!IsVisible(*g)) continue;
    // Set before the skip test: a drop-down whose only visible graphic is its value text counts as
    // drawn, though that text stays out of the caption.
    look.painted = true;
    const auto* text = dynamic_cast<const TextGraphic*>(g);
    if (text == nullptr || std::find(skip.begin(), skip.end(), g) != skip.end()) continue;
    std::string s = OneLine(text->visibleText());
    if (!s.empty()) look.labels.push_back(std::move(s));
  }
  for (const Transform* child : t.children()) LookInside(*child, skip, look, false);
}

// The component's own caption wins, then the visible labels joined by spaces, then the object's
// name. Labels "Play" and "x2" read as "Play x2".
std::string Caption(const GameObject& go, const ControlLook& look) {
  if (const IScreenViewDescribed* d = Described(go))
    if (std::string own = d->ScreenCaption(); !own.empty()) return own;
  if (look.labels.empty()) return go.name();
  std::string out;
  for (const auto& l : look.labels) {
    if (!out.empty()) out += ' ';
    out += l;
  }
  return out;
}

// The control's centre in screen pixels.
glm::vec2 ScreenCentre(const GameObject& control) {
  const auto* rect = control.GetComponent<RectTransform>();
  // Without a rectangle there is no centre to give, so the point lies outside the screen.
  if (rect == nullptr) return glm::vec2(-1.0F);
  const auto corners = rect->worldCorners();
  glm::vec3 centre(0.0F);
  // A quarter of each corner sums to their average, which is the centre even when the rectangle is
  // rotated or scaled.
  for (const auto& corner : corners) centre += corner * 0.25F;
  const Canvas* canvas = control.GetComponentInParent<Canvas>();
  const Canvas* root = canvas != nullptr ? canvas->rootCanvas() : nullptr;
  // Overlay canvases already hold screen pixels in world x and y, which the conversion expects to
  // be told by a null camera.
  const Camera* camera =
      root != nullptr && root->renderMode() != RenderMode::ScreenSpaceOverlay ? root->worldCamera() : nullptr;
  return RectTransformUtility::WorldToScreenPoint(camera, centre);
}

ScreenElement ControlBase(const GameObject& go, const ControlLook& look, const GameObject* focused) {
  ScreenElement e;
  e.object = Ref<GameObject>(const_cast<GameObject*>(&go));
  e.control = true;
  e.text = Caption(go, look);
  e.focused = focused != nullptr && focused == &go;
  e.point = ScreenCentre(go);
  if (const IScreenViewDescribed* d = Described(go)) e.selected = d->ScreenSelected();
  return e;
}

std::string WithInteractable(const std::string& state, bool interactable) {
  return interactable ? state : state + ", not interactable";
}

// The first matching type decides the kind, and a dynamic_cast also matches derived classes, so a
// control derived from Button is reported as a Button. The click-handler and plain Selectable
// branches must stay last, as they would also accept more specific controls.
ScreenElement ControlElement(const Selectable& s, const ControlLook& look, const GameObject* focused) {
  ScreenElement e = ControlBase(*s.gameObject(), look, focused);
  const bool interactable = s.IsInteractable();
  if (dynamic_cast<const Button*>(&s) != nullptr) {
    e.kind = "Button";
    e.state = interactable ? "interactable" : "not interactable";
  } else if (const auto* t = dynamic_cast<const Toggle*>(&s)) {
    e.kind = "Toggle";
    e.state = WithInteractable(t->isOn() ? "on" : "off", interactable);
  } else if (const auto* sl = dynamic_cast<const Slider*>(&s)) {
    e.kind = "Slider";
    e.state = WithInteractable(Number(sl->value()), interactable);
  } else if (const auto* sb = dynamic_cast<const Scrollbar*>(&s)) {
    e.kind = "Scrollbar";
    e.state = WithInteractable(Number(sb->value()), interactable);
  } else if (const auto* d = dynamic_cast<const DropdownBase*>(&s)) {
    e.kind = "Dropdown";
    const auto& options = d->options();
    const int v = d->value();
    // A value outside the options, such as -1, shows as empty text instead of reading past the
    // list.
    std::string shown = v >= 0 && v < static_cast<int>(options.size())
                            ? options[static_cast<std::size_t>(v)].text
                            : std::string();
    if (d->IsExpanded()) shown += ", open";
    e.state = WithInteractable(shown, interactable);
  } else if (const auto* f = dynamic_cast<const InputFieldBase*>(&s)) {
    e.kind = "InputField";
    const TextGraphic* label = f->textComponent();
    // The label's drawn text is preferred to the field's raw text, since the two may differ; the
    // raw text serves only when there is no label.
    const std::string shown = label != nullptr ? OneLine(label->visibleText()) : OneLine(f->text());
    std::string state = "\"" + shown + "\"";
    // Emptiness is judged by the raw text, and the placeholder is added only while it is itself
    // visible.
    if (f->text().empty()) {
      if (const auto* ph = dynamic_cast<const TextGraphic*>(f->placeholder());
          ph != nullptr && IsVisible(*ph))
        state += ", placeholder: " + OneLine(ph->visibleText());
    }
    if (f->isFocused()) state += ", editing";
    e.state = WithInteractable(state, interactable);
  } else if (ClickTarget(*s.gameObject()) != nullptr) {
    // A plain hit area added to a custom clickable keeps the clickable's own look.
    const IScreenViewDescribed* d = Described(*s.gameObject());
    e.kind = d != nullptr && !d->ScreenKind().empty() ? d->ScreenKind() : "Clickable";
    e.state = d != nullptr && !d->ScreenState().empty() ? d->ScreenState() : "interactable";
  } else {
    e.kind = "Selectable";
    e.state = interactable ? "interactable" : "not interactable";
  }
  return e;
}

// Click handlers have no interactable flag to ask, so the state is the component's own description
// or simply "interactable".
ScreenElement ClickElement(const GameObject& go, const ControlLook& look, const GameObject* focused) {
  ScreenElement e = ControlBase(go, look, focused);
  const IScreenViewDescribed* d = Described(go);
  e.kind = d != nullptr && !d->ScreenKind().empty() ? d->ScreenKind() : "Clickable";
  e.state = d != nullptr && !d->ScreenState().empty() ? d->ScreenState() : "interactable";
  return e;
}

// An open drop-down's options, drawn over it: one line each, pressable by its text.
void OptionElements(const DropdownBase& d, const ScreenElement& owner, std::vector<ScreenElement>& out) {
  if (!d.IsExpanded()) return;
  const auto& options = d.options();
  // Pushed last first: the view lists later-drawn lines first, so they read in order.
  for (std::size_t i = options.size(); i-- > 0;) {
    // The copy keeps the drop-down's object and tap point, so the option index is what tells these
    // lines apart from their owner and from each other.
    ScreenElement e = owner;
    e.kind = "Option";
    e.text = OneLine(options[i].text);
    e.state = static_cast<int>(i) == d.value() ? "chosen" : "interactable";
    e.focused = false;
    e.selected = false;
    e.option = static_cast<int>(i);
    out.push_back(std::move(e));
  }
}

// Adds a parent before its children, which is drawing order. Inside a control, plain texts and
// images are left out because the control's caption speaks for them, but the walk goes on to find
// nested controls.
void Walk(const Transform& t, const Canvas& unit, const GameObject* focused, bool insideControl,
          std::vector<ScreenElement>& out) {
  const GameObject& go = *t.gameObject();
  if (!go.activeInHierarchy()) return;
  // A nested canvas with its own sorting is not drawn in this one's order, so its subtree is kept
  // out of this walk.
  if (const Canvas* c = EnabledOn<Canvas>(go); c != nullptr && c != &unit && c->overrideSorting()) return;
  if (const Selectable* s = EnabledOn<Selectable>(go)) {
    ControlLook look;
    LookInside(t, ValueGraphics(*s), look, true);
    if (look.painted) {
      out.push_back(ControlElement(*s, look, focused));
      // Drawn after the drop-down, so listed above it.
      if (const auto* d = dynamic_cast<const DropdownBase*>(s)) {
        // A copy, not a reference: adding the options may reallocate `out` and leave a reference
        // to its last element dangling.
        const ScreenElement owner = out.back();
        OptionElements(*d, owner, out);
      }
    }
    // Set even when the control paints nothing and is not listed, so its descendants' graphics do
    // not turn up as loose labels.
    insideControl = true;
  } else if (ClickTarget(go) != nullptr) {
    ControlLook look;
    LookInside(t, {}, look, true);
    if (look.painted) out.push_back(ClickElement(go, look, focused));
    insideControl = true;
  } else if (!insideControl) {
    for (const Graphic* g : go.GetComponents<Graphic>()) {
      if (!IsVisible(*g)) continue;
      if (const auto* text = dynamic_cast<const TextGraphic*>(g)) {
        std::string s = OneLine(text->visibleText());
        if (!s.empty()) {
          ScreenElement e;
          e.kind = "Label";
          e.text = std::move(s);
          e.object = Ref<GameObject>(const_cast<GameObject*>(&go));
          out.push_back(std::move(e));
        }
      } else if (const auto* image = dynamic_cast<const Image*>(g);
                 image != nullptr && image->activeSprite()) {
        const Rect r = image->rectTransform()->rect();
        if (r.width <= 0.0F || r.height <= 0.0F) continue;
        ScreenElement e;
        e.kind = "Image";
        e.text = image->activeSprite()->name;
        // line() joins text and state of a non-control with nothing between them, so the state
        // brings its own leading space and brackets.
        if (image->type() == Image::Type::Filled && image->fillAmount() < 1.0F)
          e.state = " (fill " + Number(image->fillAmount()) + ")";
        e.object = Ref<GameObject>(const_cast<GameObject*>(&go));
        out.push_back(std::move(e));
      }
    }
  }
  for (const Transform* child : t.children()) Walk(*child, unit, focused, insideControl, out);
}

// A ray usually lands on a graphic below the control, such as its label, so the parents of the hit
// are searched as well. A null hit belongs to no control.
bool IsAtOrUnder(const GameObject* hit, const GameObject* control) {
  for (const Transform* t = hit != nullptr ? hit->transform() : nullptr; t != nullptr; t = t->parent())
    if (t->gameObject() == control) return true;
  return false;
}

// Marks the controls a tap at their centre would not reach first: something drawn
// over them takes it. A control that takes no ray itself cannot be told covered.
void MarkCovered(std::vector<ScreenElement>& elements) {
  EventSystem* events = EventSystem::current();
  if (events == nullptr) return;
  // Reading alone: the interface stays as it is from one cast to the next.
  const RaycastReuse reuse;
  for (ScreenElement& e : elements) {
    // Options share their drop-down's point and would only repeat its answer; immediate-mode items
    // had their cover worked out when they were gathered.
    if (!e.control || e.option >= 0 || e.gui) continue;
    const GameObject* control = e.object.Get();
    const std::vector<RaycastResult> hits = events->RaycastAll(e.point);
    const auto mine = std::find_if(hits.begin(), hits.end(), [&](const RaycastResult& hit) {
      return IsAtOrUnder(hit.gameObject.Get(), control);
    });
    // Covered means the control was hit, but not first. Hits of panel then button mark the button;
    // no hits, or the panel alone, leave it unmarked because the control took no ray.
    e.covered = mine != hits.end() && mine != hits.begin();
  }
}
// What the immediate-mode interface drew, top-most first: its controls, windows and
// the labels and boxes with text, each not clipped away.
void GuiElements(std::vector<ScreenElement>& out) {
  const std::span<const GuiItem> items = Gui::DrawnItems();
  const float height = static_cast<float>(Screen::height());
  // Items are stored in drawing order, so going backwards yields the top-most first without the
  // later reversal the canvases need.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const Rect visible = it->VisibleRect();
    if (visible.width <= 0.0F || visible.height <= 0.0F) continue;
    ScreenElement e;
    e.gui = true;
    e.kind = "GUI " + std::string(it->KindName());
    e.text = OneLine(it->text);
    e.state = it->state;
    e.control = it->control();
    if (!e.control && e.text.empty()) continue;
    const glm::vec2 centre = visible.center();
    // Immediate-mode y runs down from the top while screen points run up from the bottom: on a
    // screen 1080 high, y = 80 becomes 1000.
    e.point = {centre.x, height - centre.y};
    // Compares addresses, so the item found must be the very one being listed and not one that
    // merely looks equal. The lookup takes the centre before its y is flipped.
    e.covered = e.control && Gui::ItemAt(centre) != &*it;
    out.push_back(std::move(e));
  }
}

// World-space texts a player sees: active and enabled, not transparent, in front of
// the main camera; nearest first.
void WorldTexts(std::vector<ScreenElement>& out) {
  const Camera* camera = Camera::main();
  if (camera == nullptr) return;
  const glm::vec3 eye = camera->transform()->position();
  std::vector<std::pair<float, ScreenElement>> seen;
  for (WorldText* text : FindObjectsOfType<WorldText>()) {
    if (!text->isActiveAndEnabled() || text->color().a <= kInvisibleAlpha) continue;
    const glm::vec3 at = text->transform()->position();
    // The z of a viewport point is the depth in front of the camera; zero or less means level with
    // it or behind.
    if (camera->WorldToViewportPoint(at).z <= 0.0F) continue;
    std::string shown = OneLine(text->visibleText());
    if (shown.empty()) continue;
    ScreenElement e;
    e.kind = "WorldText";
    e.text = std::move(shown);
    e.object = Ref<GameObject>(text->gameObject());
    seen.emplace_back(glm::length(at - eye), std::move(e));
  }
  // Stable, so texts at equal distance keep the order they were found in and the view does not
  // change without cause.
  std::stable_sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [distance, element] : seen) out.push_back(std::move(element));
}
}  // namespace

// Three layouts: immediate-mode items drop empty parts, labels and images are only kind, text and
// state, and controls add their marks and object name. A focused, covered button reads "> [Button]
// Play (interactable) (covered)" before its name.
std::string ScreenElement::line() const {
  if (gui) {
    std::string out = "[" + kind + "]";
    if (!text.empty()) out += " " + text;
    if (!state.empty()) out += " (" + state + ")";
    if (covered) out += " (covered)";
    return out;
  }
  if (!control) return "[" + kind + "] " + text + state;
  std::string out = focused ? "> [" : "[";
  out += kind + "] " + text + " (" + state + ")";
  if (selected) out += " [selected]";
  if (covered) out += " (covered)";
  // The reference may yield null by the time the line is written; the name is then left empty.
  const GameObject* go = object.Get();
  out += " <" + (go != nullptr ? go->name() : std::string()) + ">";
  return out;
}

std::vector<ScreenElement> ScreenView::Capture() {
  // Runs first because positions, texts and culling are read from the canvases below and would
  // otherwise be those of an earlier layout.
  Canvas::ForceUpdateCanvases();
  // The focus a player sees is the frame drawn round a control; the event system's
  // selection alone (a tap leaves one) draws nothing.
  const GameObject* focused = FocusFrameMarker::Current();
  std::vector<ScreenElement> all;
  GuiElements(all);
  for (const Canvas* unit : detail::SortingCanvasesTopFirst()) {
    std::vector<ScreenElement> drawn;
    Walk(*unit->transform(), *unit, focused, false, drawn);
    // Drawn later is on top.
    all.insert(all.end(), std::make_move_iterator(drawn.rbegin()), std::make_move_iterator(drawn.rend()));
  }
  // Comes after all canvases are gathered and before the world texts, which are no controls and
  // have no cover to test.
  MarkCovered(all);
  WorldTexts(all);
  return all;
}

std::string ScreenView::Render() {
  std::string out;
  for (const ScreenElement& e : Capture()) {
    out += e.line();
    out += '\n';
  }
  return out;
}

// Returns a view only when it differs from the last one returned, and the first call always
// returns one.
std::optional<std::string> ScreenViewWatcher::Poll(double now) {
  // Tested before rendering, so calls that come too soon cost no capture.
  if (printed_ && now - lastTime_ < minInterval_) return std::nullopt;
  std::string view = ScreenView::Render();
  if (printed_ && view == last_) return std::nullopt;
  printed_ = true;
  // The time moves only when a view is returned. With an interval of 1 and a view returned at 10,
  // a poll at 10.5 is skipped and one at 12 that finds no change leaves the time at 10, so a
  // change at 12.1 is reported at once.
  lastTime_ = now;
  last_ = view;
  return view;
}

}  // namespace tarn::engine::ui
