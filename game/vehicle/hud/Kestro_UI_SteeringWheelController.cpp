#include "game/vehicle/hud/Kestro_UI_SteeringWheelController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace tarn {

namespace {

constexpr float kResetSpeedScale = 100.0f;

// Two decimals, halves to the even neighbour, on the double of the value as the
// game's runtime rounds.
float RoundToHundredths(float value) {
  const double scaled = static_cast<double>(value) * 100.0;
  return static_cast<float>(std::nearbyint(scaled) / 100.0);
}

}  // namespace

void Kestro_UI_SteeringWheelController::Awake() {
  engine::ui::Image* texture = steeringWheelTexture.Get();
  if (texture == nullptr) return;
  if (!steeringWheelRect) steeringWheelRect = texture->GetComponent<engine::ui::RectTransform>();
  if (!steeringWheelCanvasGroup) {
    engine::ui::CanvasGroup* group = texture->GetComponent<engine::ui::CanvasGroup>();
    if (group == nullptr) {
      group = texture->gameObject()->AddComponent<engine::ui::CanvasGroup>();
      group->SetIgnoreParentGroups(true);
    }
    steeringWheelCanvasGroup = group;
  }
}

void Kestro_UI_SteeringWheelController::Start() {
  engine::ui::Image* texture = steeringWheelTexture.Get();
  if (texture == nullptr) return;
  engine::ui::EventTrigger* trigger = texture->GetComponent<engine::ui::EventTrigger>();
  if (trigger == nullptr) trigger = texture->gameObject()->AddComponent<engine::ui::EventTrigger>();
  eventTrigger = trigger;
  using engine::ui::EventTriggerType;
  using engine::ui::PointerEventData;
  // The trigger sits on the image, which may outlive this component.
  engine::Ref<Kestro_UI_SteeringWheelController> self = this;
  trigger->AddEntry(EventTriggerType::PointerDown).AddListener([self](engine::ui::BaseEventData& data) {
    Kestro_UI_SteeringWheelController* wheel = self.Get();
    auto* pointer = dynamic_cast<PointerEventData*>(&data);
    if (wheel == nullptr || pointer == nullptr) return;
    data.Use();
    wheel->steeringWheelPressed = true;
    wheel->steeringWheelTouchPos = pointer->position;
    // Turning starts from where the finger lands, not from where it was last time.
    wheel->steeringWheelTempAngle = wheel->TouchAngle(pointer->position);
  });
  trigger->AddEntry(EventTriggerType::Drag).AddListener([self](engine::ui::BaseEventData& data) {
    Kestro_UI_SteeringWheelController* wheel = self.Get();
    auto* pointer = dynamic_cast<PointerEventData*>(&data);
    if (wheel != nullptr && pointer != nullptr) wheel->steeringWheelTouchPos = pointer->position;
  });
  auto release = [self](engine::ui::BaseEventData&) {
    if (Kestro_UI_SteeringWheelController* wheel = self.Get()) wheel->steeringWheelPressed = false;
  };
  trigger->AddEntry(EventTriggerType::PointerUp).AddListener(release);
  trigger->AddEntry(EventTriggerType::EndDrag).AddListener(release);
}

void Kestro_UI_SteeringWheelController::OnDisable() { steeringWheelPressed = false; }

const engine::Camera* Kestro_UI_SteeringWheelController::CanvasCamera() const {
  const engine::ui::Canvas* canvas = _canvas.Get();
  if (canvas == nullptr) return nullptr;
  const engine::ui::Canvas* root = canvas->rootCanvas();
  if (root == nullptr || root->renderMode() == engine::ui::RenderMode::ScreenSpaceOverlay) return nullptr;
  return root->worldCamera();
}

float Kestro_UI_SteeringWheelController::CanvasScale() const {
  const engine::ui::Canvas* canvas = _canvas.Get();
  const engine::ui::Canvas* root = canvas != nullptr ? canvas->rootCanvas() : nullptr;
  return root != nullptr ? root->scaleFactor() : 1.0f;
}

float Kestro_UI_SteeringWheelController::TouchAngle(glm::vec2 touch) const {
  const glm::vec2 offset = touch - steeringWheelCenter;
  const float fromUp = engine::Angle(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(offset, 0.0f));
  return offset.x > 0.0f ? fromUp : -fromUp;
}

void Kestro_UI_SteeringWheelController::ShowWheel(bool visible) {
  engine::ui::Image* texture = steeringWheelTexture.Get();
  if (texture != nullptr && texture->enabled() != visible) texture->SetEnabled(visible);
}

void Kestro_UI_SteeringWheelController::LateUpdate() {
  engine::ui::RectTransform* rect = steeringWheelRect.Get();
  if (!steeringWheelCanvasGroup || rect == nullptr) {
    ShowWheel(false);
    return;
  }
  ShowWheel(true);
  if (!_canvas) _canvas = rect->GetComponentInParent<engine::ui::Canvas>();

  const glm::vec2 middle = rect->rect().center();
  steeringWheelCenter = engine::ui::RectTransformUtility::WorldToScreenPoint(
      CanvasCamera(), rect->transform()->TransformPoint(glm::vec3(middle, 0.0f)));
  // A negative limit from a bad asset would make the clamp's bounds cross.
  const float maximum = std::max(steeringWheelMaximumsteerAngle, 0.0f);

  if (steeringWheelPressed) {
    steeringWheelNewAngle = TouchAngle(steeringWheelTouchPos);
    const float deadZone = steeringWheelCenterDeadZoneRadius * CanvasScale();
    // The sweep between two signed angles, wrapped: on one side of the wheel it is the
    // difference of the angles from up (added on the right, taken off on the left), and
    // a finger that crosses the top or the bottom between two frames keeps turning the
    // way it moves instead of flipping the wheel back.
    if (engine::Distance(steeringWheelTouchPos, steeringWheelCenter) > deadZone)
      steeringWheelAngle += engine::DeltaAngle(steeringWheelTempAngle, steeringWheelNewAngle);
    steeringWheelAngle = std::clamp(steeringWheelAngle, -maximum, maximum);
    steeringWheelTempAngle = steeringWheelNewAngle;
  } else if (steeringWheelAngle != 0.0f) {
    const float step = steeringWheelResetPosSpeed * engine::Time::deltaTime() * kResetSpeedScale;
    if (std::fabs(step) > std::fabs(steeringWheelAngle))
      steeringWheelAngle = 0.0f;
    else
      steeringWheelAngle += steeringWheelAngle > 0.0f ? -step : step;
  }

  rect->transform()->SetLocalRotation(engine::AngleAxis(-steeringWheelAngle, glm::vec3(0.0f, 0.0f, 1.0f)));
  input = maximum > 0.0f ? RoundToHundredths(steeringWheelAngle / maximum) : 0.0f;
}

}  // namespace tarn
