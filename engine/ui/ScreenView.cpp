#include "engine/ui/ScreenView.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace tarn::engine::ui {

namespace {
constexpr float kInvisibleAlpha = 0.01F;  // at or below this a player sees nothing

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

bool Overlaps(const Rect& a, const Rect& b) {
  return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// Drawn, opaque enough and not hidden by a mask.
bool IsVisible(const Graphic& g) {
  if (!g.isActiveAndEnabled() || g.canvasRenderer().cull()) return false;
  const float alpha =
      g.color().a * g.canvasRenderer().GetAlpha() * CanvasGroup::InheritedAlpha(*g.gameObject());
  if (alpha <= kInvisibleAlpha) return false;
  const Rect mine = WorldRect(*g.rectTransform());
  for (const Transform* t = g.transform(); t != nullptr; t = t->parent()) {
    const Mask* mask = t->gameObject()->GetComponent<Mask>();
    if (mask == nullptr || !mask->MaskEnabled()) continue;
    if (t == g.transform()) {
      if (!mask->showMaskGraphic()) return false;
      continue;
    }
    if (!Overlaps(mine, WorldRect(*mask->rectTransform()))) return false;
  }
  return true;
}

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
  std::vector<const Graphic*> out;
  if (const auto* d = dynamic_cast<const DropdownBase*>(&s)) out.push_back(d->captionText());
  if (const auto* f = dynamic_cast<const InputFieldBase*>(&s)) {
    out.push_back(f->textComponent());
    out.push_back(f->placeholder());
  }
  return out;
}

struct ControlLook {
  bool painted = false;
  std::vector<std::string> labels;
};

void LookInside(const Transform& t, const std::vector<const Graphic*>& skip, ControlLook& look, bool top) {
  const GameObject& go = *t.gameObject();
  if (!go.activeInHierarchy()) return;
  if (!top && EnabledOn<Selectable>(go) != nullptr) return;  // a control of its own
  for (const Graphic* g : go.GetComponents<Graphic>()) {
    if (!IsVisible(*g)) continue;
    look.painted = true;
    const auto* text = dynamic_cast<const TextGraphic*>(g);
    if (text == nullptr || std::find(skip.begin(), skip.end(), g) != skip.end()) continue;
    std::string s = OneLine(text->visibleText());
    if (!s.empty()) look.labels.push_back(std::move(s));
  }
  for (const Transform* child : t.children()) LookInside(*child, skip, look, false);
}

std::string Caption(const Selectable& s, const ControlLook& look) {
  if (look.labels.empty()) return s.gameObject()->name();
  std::string out;
  for (const auto& l : look.labels) {
    if (!out.empty()) out += ' ';
    out += l;
  }
  return out;
}

ScreenElement ControlElement(const Selectable& s, const ControlLook& look, const GameObject* selected) {
  ScreenElement e;
  e.object = s.gameObject();
  e.text = Caption(s, look);
  const bool interactable = s.IsInteractable();
  const std::string disabled = interactable ? "" : " (not interactable)";
  if (dynamic_cast<const Button*>(&s) != nullptr) {
    e.kind = "Button";
    e.state = interactable ? " (interactable)" : " (not interactable)";
  } else if (const auto* t = dynamic_cast<const Toggle*>(&s)) {
    e.kind = "Toggle";
    e.state = std::string(t->isOn() ? ": on" : ": off") + disabled;
  } else if (const auto* sl = dynamic_cast<const Slider*>(&s)) {
    e.kind = "Slider";
    e.state = " " + Number(sl->value()) + disabled;
  } else if (const auto* sb = dynamic_cast<const Scrollbar*>(&s)) {
    e.kind = "Scrollbar";
    e.state = " " + Number(sb->value()) + disabled;
  } else if (const auto* d = dynamic_cast<const DropdownBase*>(&s)) {
    e.kind = "Dropdown";
    const auto& options = d->options();
    const int v = d->value();
    e.state =
        ": " + (v >= 0 && v < static_cast<int>(options.size()) ? options[static_cast<std::size_t>(v)].text
                                                               : std::string());
    if (d->IsExpanded()) {
      std::string list;
      for (const auto& o : options) list += (list.empty() ? "" : " | ") + o.text;
      e.state += " [" + list + "]";
    }
    e.state += disabled;
  } else if (const auto* f = dynamic_cast<const InputFieldBase*>(&s)) {
    e.kind = "InputField";
    const TextGraphic* label = f->textComponent();
    const std::string shown = label != nullptr ? OneLine(label->visibleText()) : OneLine(f->text());
    e.state = ": \"" + shown + "\"";
    if (f->text().empty()) {
      if (const auto* ph = dynamic_cast<const TextGraphic*>(f->placeholder());
          ph != nullptr && IsVisible(*ph))
        e.state += " (placeholder: " + OneLine(ph->visibleText()) + ")";
    }
    if (f->isFocused()) e.state += " (editing)";
    e.state += disabled;
  } else {
    e.kind = "Selectable";
    e.state = disabled;
  }
  if (selected != nullptr && selected == s.gameObject()) e.state += " [selected]";
  return e;
}

void Walk(const Transform& t, const Canvas& unit, const GameObject* selected, bool insideControl,
          std::vector<ScreenElement>& out) {
  const GameObject& go = *t.gameObject();
  if (!go.activeInHierarchy()) return;
  if (const Canvas* c = EnabledOn<Canvas>(go); c != nullptr && c != &unit && c->overrideSorting()) return;
  if (const Selectable* s = EnabledOn<Selectable>(go)) {
    ControlLook look;
    LookInside(t, ValueGraphics(*s), look, true);
    if (look.painted) out.push_back(ControlElement(*s, look, selected));
    insideControl = true;
  } else if (!insideControl) {
    for (const Graphic* g : go.GetComponents<Graphic>()) {
      if (!IsVisible(*g)) continue;
      if (const auto* text = dynamic_cast<const TextGraphic*>(g)) {
        std::string s = OneLine(text->visibleText());
        if (!s.empty())
          out.push_back({"Label", std::move(s), "", Ref<GameObject>(const_cast<GameObject*>(&go))});
      } else if (const auto* image = dynamic_cast<const Image*>(g);
                 image != nullptr && image->activeSprite()) {
        const Rect r = image->rectTransform()->rect();
        if (r.width <= 0.0F || r.height <= 0.0F) continue;
        std::string state;
        if (image->type() == Image::Type::Filled && image->fillAmount() < 1.0F)
          state = " (fill " + Number(image->fillAmount()) + ")";
        out.push_back(
            {"Image", image->activeSprite()->name, state, Ref<GameObject>(const_cast<GameObject*>(&go))});
      }
    }
  }
  for (const Transform* child : t.children()) Walk(*child, unit, selected, insideControl, out);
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
    if (camera->WorldToViewportPoint(at).z <= 0.0F) continue;
    std::string shown = OneLine(text->visibleText());
    if (shown.empty()) continue;
    seen.push_back(
        {glm::length(at - eye), {"WorldText", std::move(shown), "", Ref<GameObject>(text->gameObject())}});
  }
  std::stable_sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [distance, element] : seen) out.push_back(std::move(element));
}
}  // namespace

std::string ScreenElement::line() const { return "[" + kind + "] " + text + state; }

std::vector<ScreenElement> ScreenView::Capture() {
  Canvas::ForceUpdateCanvases();
  const EventSystem* es = EventSystem::current();
  const GameObject* selected = es != nullptr ? es->currentSelectedGameObject() : nullptr;
  std::vector<ScreenElement> all;
  for (const Canvas* unit : detail::SortingCanvasesTopFirst()) {
    std::vector<ScreenElement> drawn;
    Walk(*unit->transform(), *unit, selected, false, drawn);
    // Drawn later is on top.
    all.insert(all.end(), std::make_move_iterator(drawn.rbegin()), std::make_move_iterator(drawn.rend()));
  }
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

std::optional<std::string> ScreenViewWatcher::Poll(double now) {
  if (printed_ && now - lastTime_ < minInterval_) return std::nullopt;
  std::string view = ScreenView::Render();
  if (printed_ && view == last_) return std::nullopt;
  printed_ = true;
  lastTime_ = now;
  last_ = view;
  return view;
}

}  // namespace tarn::engine::ui
