#include "platform/ads/InWorldAds.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace tarn::platform {

namespace {

struct InWorldAdsState {
  SimulatedFill fill = SimulatedFill::Fill;
  bool initialized = false;
  bool sandbox = false;
  int impressions = 0;
  engine::Ref<engine::Camera> camera;
  std::vector<InWorldPlacement*> placements;
  engine::Event<const InWorldImpression&> onImpression;
  InWorldImpression impression;  // rewritten for each report: its texts keep their buffers
  engine::Subscription step;
};

InWorldAdsState& State() { return engine::Statics<InWorldAdsState>(); }

}  // namespace

void InWorldPlacement::OnEnable() {
  InWorldAdsState& state = State();
  // A placement enabled before Init stays unfilled until Init reaches it; one enabled later is
  // decided here.
  filled_ = state.initialized && state.fill == SimulatedFill::Fill;
  // Only the viewing time restarts. The time of the last impression is kept, so switching a
  // placement off and on does not shorten the interval.
  visibleSeconds_ = 0.0F;
  state.placements.push_back(this);
}

void InWorldPlacement::OnDisable() {
  std::vector<InWorldPlacement*>& placements = State().placements;
  placements.erase(std::remove(placements.begin(), placements.end(), this), placements.end());
}

void InWorldAdsClient::SetFill(SimulatedFill fill) { State().fill = fill; }

void InWorldAdsClient::Init() {
  InWorldAdsState& state = State();
  // A second call would otherwise register another frame step.
  if (state.initialized) return;
  state.initialized = true;
  const bool fills = state.fill == SimulatedFill::Fill;
  for (InWorldPlacement* placement : state.placements) placement->filled_ = fills;
  // Unscaled time lets viewing time build up even while the game's time scale is zero.
  state.step = engine::Application::Require().AddFrameStep([] { Step(engine::Time::unscaledDeltaTime()); });
}

bool InWorldAdsClient::IsInitialized() { return State().initialized; }
void InWorldAdsClient::SetSandbox(bool sandbox) { State().sandbox = sandbox; }
bool InWorldAdsClient::IsSandbox() { return State().sandbox; }
void InWorldAdsClient::SetMainCamera(engine::Camera* camera) { State().camera = camera; }
engine::Event<const InWorldImpression&>& InWorldAdsClient::OnImpression() { return State().onImpression; }
const std::vector<InWorldPlacement*>& InWorldAdsClient::Placements() { return State().placements; }
int InWorldAdsClient::ImpressionCount() { return State().impressions; }

void InWorldAdsClient::Step(float unscaledDt) {
  InWorldAdsState& state = State();
  if (!state.initialized || state.placements.empty()) return;
  engine::Camera* camera = state.camera.Get();
  if (camera == nullptr) camera = engine::Camera::main();
  if (camera == nullptr) return;
  const glm::vec3 eye = camera->transform()->position();
  const glm::vec3 forward = camera->transform()->forward();
  const double now = engine::Time::unscaledTimeAsDouble();
  // An impression's handlers may add or remove placements: walk by index.
  for (std::size_t i = 0; i < state.placements.size(); ++i) {
    InWorldPlacement* placement = state.placements[i];
    if (!placement->filled_) continue;
    const glm::vec3 to = placement->transform()->position() - eye;
    const float distance = glm::length(to);
    const bool inView = distance <= MaxDistance && glm::dot(to, forward) > 0.0F;
    if (!inView) {
      placement->visibleSeconds_ = 0.0F;
      continue;
    }
    placement->visibleSeconds_ += unscaledDt;
    if (placement->visibleSeconds_ < VisibleSeconds) continue;
    if (placement->lastImpressionAt_ >= 0.0 && now - placement->lastImpressionAt_ < ImpressionInterval)
      continue;
    placement->lastImpressionAt_ = now;
    ++state.impressions;
    InWorldImpression& impression = state.impression;
    impression.placementId = placement->settings.placementId;
    impression.formatId = placement->settings.formatId;
    impression.netRevenue = ImpressionRevenue;
    impression.currency = "USD";
    state.onImpression.Invoke(impression);
  }
}

}  // namespace tarn::platform
