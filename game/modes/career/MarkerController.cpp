/*
 * Creates markers for opponents and slides them along the bottom of the canvas to follow their
 * racers. MarkerController picks an icon, instantiates the prefab and hands racer, canvas and icon
 * to PlayerMarkerView::Init; after that the view's Update does the placing. The pointer with its
 * arrow appears only while the racer is out of view. The canvas and markerData must be in place
 * before SetTargets: without a canvas no marker is made, and without the data it gets no icon.
 */
#include "game/modes/career/MarkerController.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Resources.h"
#include "engine/device/Device.h"
#include "engine/math/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/core/services/ServiceContext.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/career/CareerBotSettingsData.h"

namespace tarn {

namespace {

// Keeps Flat from dividing by nearly nothing, for instance when a racer is straight above the
// camera.
constexpr float kZeroLength = 0.00001F;

// Flattened onto the ground and normalised; zero when too short to have a direction.
glm::vec3 Flat(glm::vec3 v) {
  v.y = 0.0F;
  const float length = glm::length(v);
  return length < kZeroLength ? glm::vec3(0.0F) : v / length;
}

// The progress model's level wins when there is one; otherwise the level kept in the bot settings
// is used. Without the career service the answer is None.
BotType CurrentLevelBot() {
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  if (career == nullptr) return BotType::None;
  const int level = career->ProgressModel ? career->ProgressModel->CurrentLevel()
                                          : career->CareerBotSettingsData()->CurrentLevel;
  return career->CareerBotSettingsData()->GetBotSettings(level).Type;
}

}  // namespace

// ---- the icons ----

engine::SpritePtr MarkerData::GetIcon(BotType type) const { return GetMarkerData(type).Icon; }

// An unlisted type gets the first entry, and an empty list gives a default BotMarker.
BotMarker MarkerData::GetMarkerData(BotType type) const {
  for (const BotMarker& marker : BotMarkers)
    if (marker.Type == type) return marker;
  return BotMarkers.empty() ? BotMarker{} : BotMarkers.front();
}

std::shared_ptr<MarkerData> MarkerData::Load() {
  if (auto held = engine::Resources::Find<MarkerData>(AssetPath)) return held;
  auto data = std::make_shared<MarkerData>();
  for (BotType type : {BotType::Angelica, BotType::Lora, BotType::Mike, BotType::Sam, BotType::Sarah,
                       BotType::Tom, BotType::Mona, BotType::Lucas, BotType::Sonya, BotType::Tina}) {
    // The sprite name ends in the enum's number, so renumbering BotType changes which picture a
    // bot gets.
    data->BotMarkers.push_back(
        {type, engine::Sprite::Create("Career/BotIcon_" + std::to_string(static_cast<int>(type)), 96, 96)});
  }
  engine::Resources::Register<MarkerData>(std::string(AssetPath), data);
  return data;
}

// ---- the pointer ----

void PointerIcon::Awake() { Rect = gameObject()->GetComponent<engine::ui::RectTransform>(); }

// Update calls Show or Hide on each pass, so the alpha is written only when it differs.
void PointerIcon::Show() {
  if (engine::ui::CanvasGroup* group = canvasGroup.Get(); group != nullptr && group->alpha() != 1.0F)
    group->SetAlpha(1.0F);
}

void PointerIcon::Hide() {
  if (engine::ui::CanvasGroup* group = canvasGroup.Get(); group != nullptr && group->alpha() != 0.0F)
    group->SetAlpha(0.0F);
}

// A null sprite keeps the current picture.
void PointerIcon::SetIcon(const engine::SpritePtr& sprite) {
  if (engine::ui::Image* image = iconImage.Get(); image != nullptr && sprite) image->SetSprite(sprite);
}

void PointerIcon::ShowArrow(bool show) {
  if (engine::ui::Image* arrow = arrowImage.Get()) arrow->SetEnabled(show);
}

void PointerIcon::SetArrowRotation(float degrees) {
  if (arrowImage.Get() == nullptr) return;
  if (engine::Transform* turned = rottationObject.Get())
    turned->SetRotation(engine::Euler(0.0F, 0.0F, degrees));
}

// ---- one marker ----

void PlayerMarkerView::Awake() { Rect = gameObject()->GetComponent<engine::ui::RectTransform>(); }

void PlayerMarkerView::Init(engine::Transform* targetTransform, engine::ui::Canvas* onCanvas,
                            const BotMarker& marker) {
  Init(targetTransform, onCanvas, marker.Icon);
}

// The pointer starts hidden until Update decides whether it is needed. The main camera is fetched
// once here, so following a different one takes another Init.
void PlayerMarkerView::Init(engine::Transform* targetTransform, engine::ui::Canvas* onCanvas,
                            const engine::SpritePtr& sprite) {
  if (PointerIcon* pointer = icon.Get()) pointer->Hide();
  target = targetTransform;
  canvas = onCanvas;
  mainCam = engine::Camera::main();
  canvasRect =
      onCanvas != nullptr ? onCanvas->gameObject()->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (PointerIcon* pointer = icon.Get(); pointer != nullptr && sprite) pointer->SetIcon(sprite);
}

void PlayerMarkerView::Update() {
  engine::Transform* followed = target.Get();
  engine::Camera* camera = mainCam.Get();
  engine::ui::RectTransform* area = canvasRect.Get();
  if (followed == nullptr || canvas.Get() == nullptr || camera == nullptr || area == nullptr) {
    gameObject()->SetActive(false);
    return;
  }
  const auto width = static_cast<float>(engine::Screen::width());
  const auto height = static_cast<float>(engine::Screen::height());
  const glm::vec3 screen = camera->WorldToScreenPoint(followed->position());
  glm::vec2 point(screen.x, screen.y);
  // Behind the camera the projection comes out mirrored through the screen's centre.
  if (screen.z <= 0.0F) point = glm::vec2(width - point.x, height - point.y);

  glm::vec2 local(0.0F);
  const engine::ui::Canvas* root = canvas->rootCanvas();
  // An overlay canvas is drawn without a camera, and the conversion takes null for it.
  const engine::Camera* eventCamera =
      root != nullptr && root->renderMode() != engine::ui::RenderMode::ScreenSpaceOverlay
          ? root->worldCamera()
          : nullptr;
  engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, point, eventCamera, local);
  const engine::Rect canvasSize = area->rect();
  // Only x follows the racer; y stays BottomMargin above the lower edge. If the canvas were 1920
  // wide and the margin 100, x would be held between -860 and 860. The canvas must be at least two
  // margins wide, as std::clamp needs its lower bound not to exceed the upper.
  const float limit = canvasSize.width * 0.5F - SideMargin;
  if (engine::ui::RectTransform* rect = Rect.Get())
    rect->SetAnchoredPosition({std::clamp(local.x, -limit, limit), -canvasSize.height * 0.5F + BottomMargin});

  PointerIcon* pointer = icon.Get();
  if (pointer == nullptr) return;
  // Tests the unmirrored point, and z as well, since a racer behind the camera can still project
  // inside the screen's bounds.
  const bool onScreen = screen.x > OnScreenMargin && screen.x < width - OnScreenMargin &&
                        screen.y > OnScreenMargin && screen.y < height - OnScreenMargin && screen.z > 0.0F;
  if (onScreen) {
    pointer->Hide();
    pointer->ShowArrow(false);
    return;
  }
  pointer->Show();
  pointer->ShowArrow(true);
  const glm::vec3 direction = Flat(followed->position() - camera->transform()->position());
  const glm::vec3 forward = Flat(camera->transform()->forward());
  float angle = 0.0F;
  // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp. A zero
  // vector has no bearing and leaves the angle at 0.
  if (glm::length(direction) > 0.0F && glm::length(forward) > 0.0F)
    angle = glm::degrees(std::acos(std::clamp(glm::dot(forward, direction), -1.0F, 1.0F)));
  // acos gives 0 to 180 without a side; the cross product's y supplies it. With forward (0, 0, 1),
  // a racer towards (1, 0, 0) gives y = 1, so 90 becomes -90 and the arrow turns to 90. One
  // towards (-1, 0, 0) keeps 90 and gets 270; straight ahead gives 180.
  if (glm::dot(glm::vec3(0.0F, 1.0F, 0.0F), glm::cross(forward, direction)) >= 0.0F) angle = -angle;
  pointer->SetArrowRotation(angle + 180.0F);
}

// ---- the controller ----

void MarkerController::Awake() {
  if (canvas.Get() != nullptr) return;
  if (engine::ui::Canvas* parentCanvas = gameObject()->GetComponentInParent<engine::ui::Canvas>())
    canvas = parentCanvas->rootCanvas();
}

// Returns null when the prefab or canvas is unset or the prefab has no PlayerMarkerView. Callers
// record only a real view, so a failed racer is tried again on the next SetTargets.
PlayerMarkerView* MarkerController::MakeMarker(engine::Transform* followed, const BotMarker& marker) {
  engine::ui::Canvas* onCanvas = canvas.Get();
  if (markerPrefab == nullptr || onCanvas == nullptr) return nullptr;
  engine::GameObject* made = engine::Instantiate(*markerPrefab, onCanvas->transform());
  auto* view = made != nullptr ? made->GetComponent<PlayerMarkerView>() : nullptr;
  if (view != nullptr) view->Init(followed, onCanvas, marker);
  return view;
}

// Can be called repeatedly: ids already in markers are skipped and keep their view. The new
// markers all get the icon of the current level's bot.
void MarkerController::SetTargets(const CareerRacers& racers, std::string_view playerId) {
  const BotType levelBot = CurrentLevelBot();
  for (const auto& [id, racer] : racers) {
    if (id == playerId || markers.contains(id)) continue;
    BotMarker marker{BotType::None, nullptr};
    // With no match the icon stays null and Init leaves the prefab's own picture; there is no
    // fallback to the first entry as in GetMarkerData.
    if (markerData) {
      for (const BotMarker& entry : markerData->BotMarkers) {
        if (entry.Type != levelBot) continue;
        marker = entry;
        break;
      }
    }
    MarkerSettings = marker;
    if (PlayerMarkerView* view = MakeMarker(racer.Get(), marker)) markers[id] = view;
  }
}

// Racers are keyed by bot here, so the icon follows the racer's own type. The type names serve as
// ids in the same markers map, and no player is filtered out.
void MarkerController::SetTargets(const std::map<BotType, engine::Ref<engine::Transform>>& racers) {
  for (const auto& [type, racer] : racers) {
    const std::string id = ToString(type);
    if (markers.contains(id)) continue;
    MarkerSettings = markerData ? markerData->GetMarkerData(type) : BotMarker{BotType::None, nullptr};
    if (PlayerMarkerView* view = MakeMarker(racer.Get(), MarkerSettings)) markers[id] = view;
  }
}

}  // namespace tarn
