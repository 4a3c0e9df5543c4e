#include "ButtonPresser.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Selectable.h"

namespace tarn::app {

namespace {

constexpr int kFinger = 0;
constexpr int kTapFrames = 2;  // down in one frame, up in the next

bool IsControl(const engine::ui::ScreenElement& element) {
  return element.kind != "Label" && element.kind != "Image";
}

bool IsAtOrUnder(const engine::GameObject* hit, const engine::GameObject* control) {
  for (const engine::Transform* t = hit != nullptr ? hit->transform() : nullptr; t != nullptr;
       t = t->parent())
    if (t->gameObject() == control) return true;
  return false;
}

// The control's centre in screen pixels.
glm::vec2 ScreenCentre(const engine::GameObject& control) {
  const auto* rect = control.GetComponent<engine::ui::RectTransform>();
  if (rect == nullptr) return glm::vec2(-1.0F);
  const auto corners = rect->worldCorners();
  glm::vec3 centre(0.0F);
  for (const auto& corner : corners) centre += corner * 0.25F;
  const engine::ui::Canvas* canvas = control.GetComponentInParent<engine::ui::Canvas>();
  const engine::ui::Canvas* root = canvas != nullptr ? canvas->rootCanvas() : nullptr;
  const engine::Camera* camera =
      root != nullptr && root->renderMode() != engine::ui::RenderMode::ScreenSpaceOverlay
          ? root->worldCamera()
          : nullptr;
  return engine::ui::RectTransformUtility::WorldToScreenPoint(camera, centre);
}

bool OnScreen(glm::vec2 point) {
  return point.x >= 0.0F && point.y >= 0.0F && point.x < static_cast<float>(engine::Screen::width()) &&
         point.y < static_cast<float>(engine::Screen::height());
}

}  // namespace

ButtonPresser::Target ButtonPresser::Find(const std::string& name) {
  Target target;
  target.problem = "not on screen";
  for (const engine::ui::ScreenElement& element : engine::ui::ScreenView::Capture()) {
    engine::GameObject* go = element.object.Get();
    if (go == nullptr || !IsControl(element) || (element.text != name && go->name() != name)) continue;
    target.control = go;
    break;
  }
  if (target.control == nullptr) return target;
  const auto* selectable = target.control->GetComponent<engine::ui::Selectable>();
  if (selectable != nullptr && !selectable->IsInteractable()) {
    target.problem = "not interactable";
    return target;
  }
  target.point = ScreenCentre(*target.control);
  if (!OnScreen(target.point)) return target;
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  if (events == nullptr) return target;  // nothing would take a tap
  const std::vector<engine::ui::RaycastResult> hits = events->RaycastAll(target.point);
  const engine::GameObject* first = hits.empty() ? nullptr : hits.front().gameObject.Get();
  if (first == nullptr) return target;
  if (!IsAtOrUnder(first, target.control)) {
    target.problem = "covered by '" + first->name() + "'";
    return target;
  }
  target.problem.clear();
  return target;
}

ButtonPresser::ButtonPresser(engine::Application& app, std::vector<std::string> names, double waitSeconds)
    : app_(app), names_(std::move(names)), waitSeconds_(waitSeconds) {}

void ButtonPresser::PressFirst(const std::string& name) {
  names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(next_), name);
}

void ButtonPresser::PressNext(const std::string& name) { names_.push_back(name); }

void ButtonPresser::AfterFrame() {
  if (done() || failed()) return;
  const std::int64_t frame = engine::Time::frameCount();
  if (frame < busyUntilFrame_) return;
  const double now = app_.time().unscaledTime;
  if (!waitingSince_) waitingSince_ = now;
  const std::string& name = names_[next_];
  const Target target = Find(name);
  if (!target.problem.empty()) {
    lastProblem_ = target.problem;
    if (now - *waitingSince_ >= waitSeconds_) GiveUp();
    return;
  }
  engine::VirtualInput(app_).TapScreen(kFinger, target.point);
  engine::Debug::Log("[Runner] pressed " + name);
  pressed_.push_back(name);
  ++next_;
  waitingSince_.reset();
  busyUntilFrame_ = frame + kTapFrames + 1;
}

void ButtonPresser::GiveUp() {
  if (done() || failed()) return;
  error_ = "tarn: cannot press '" + names_[next_] + "': " + lastProblem_;
}

}  // namespace tarn::app
