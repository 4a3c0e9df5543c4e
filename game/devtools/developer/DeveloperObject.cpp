#include "game/devtools/developer/DeveloperObject.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/devtools/kit/CanvasConstructor.h"
#include "game/devtools/switch/DeveloperSwitch.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;

// Below the hidden menu's root canvas (30000), above every screen of the game.
constexpr int kDeveloperCanvasOrder = 29000;

struct DeveloperObjectState {
  bool built = false;
  DeveloperParts parts;
  engine::Ref<engine::GameObject> object;
};

void Place(RectTransform* rect, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  rect->SetAnchorMin(anchor);
  rect->SetAnchorMax(anchor);
  rect->SetPivot(anchor);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
}

}  // namespace

const DeveloperParts* DeveloperObject::Parts() {
  DeveloperObjectState& state = engine::Statics<DeveloperObjectState>();
  return state.built ? &state.parts : nullptr;
}

const DeveloperParts& DeveloperObject::Build() {
  DeveloperObjectState& state = engine::Statics<DeveloperObjectState>();
  if (state.built) return state.parts;
  state.built = true;
  engine::GameObject* developer = engine::GameObject::Create(std::string(NAME));
  engine::DontDestroyOnLoad(developer);
  state.object = developer;
  DeveloperParts& parts = state.parts;
  parts.developer = developer;

  RectTransform* canvas = CanvasConstructor::CreateCanvas(
      "DeveloperCanvas", engine::ui::RenderMode::ScreenSpaceOverlay, kDeveloperCanvasOrder);
  canvas->transform()->SetParent(developer->transform(), false);
  parts.canvas = canvas;

  engine::ui::Text* fps = CanvasConstructor::AddText(canvas, {0.5F, 1.0F}, {0.5F, 1.0F}, 40.0F);
  fps->gameObject()->SetName("FPSText");
  Place(fps->rectTransform(), {0.5F, 1.0F}, {0.0F, 0.0F}, {160.0F, 40.0F});
  parts.fpsLabel = fps;

  engine::ui::Toggle* traffic = CanvasConstructor::AddToggle(canvas, "Traffic", true, {});
  traffic->gameObject()->SetName("Traffic");
  Place(traffic->rectTransform(), {1.0F, 1.0F}, {-10.0F, -10.0F}, {160.0F, 50.0F});
  parts.trafficToggle = traffic;

  DeveloperSite site{DeveloperPlace::Developer, developer, &parts};
  AttachDeveloperComponents(site);
  if (DeveloperSwitch::HasIpUrls()) {
    site.place = DeveloperPlace::RegionWindow;
    AttachDeveloperComponents(site);
  }
  return parts;
}

void DeveloperObject::InstallHooks(engine::Application& app) {
  app.AddStartupHook(engine::StartupStage::BeforeSceneLoad, [] {
    if (!DeveloperSwitch::IsOn()) return;
    Build();
  });
}

}  // namespace tarn
