/*
 * Builds the persistent "[Developer]" object at start-up and keeps scene objects supplied with
 * their developer components. The start-up hook calls Build when the switch is on; Build makes the
 * canvas and its parts, the car editor and the "Dev" button, adds the watcher and then runs the
 * attachment rows. From then on the watcher's Update looks for new hosts and passes them the same
 * parts. The state shared by Build, Parts and the watcher lives in engine::Statics. Build doesn't
 * test the switch itself, so its caller has to.
 */
#include "game/devtools/developer/DeveloperObject.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/devtools/carmenu/DebugCarMenu.h"
#include "game/devtools/kit/CanvasConstructor.h"
#include "game/devtools/menu/HiddenMenu.h"
#include "game/devtools/menu/HiddenMenuButton.h"
#include "game/devtools/switch/DeveloperSwitch.h"
#include "game/modes/career/CareerController.h"
#include "game/quests/ui/DailyTasksObjects.h"
#include "game/scene/run/Tarn_PhotonHandler.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;

// Below the hidden menu's root canvas (30000), above every screen of the game.
constexpr int kDeveloperCanvasOrder = 29000;
constexpr glm::vec2 kReference{1920.0F, 1080.0F};

// The parts are plain pointers into the built object, so they are good only as long as that object
// lives.
struct DeveloperObjectState {
  bool built = false;
  DeveloperParts parts;
  engine::Ref<engine::GameObject> object;
};

// Anchors and pivot share one point, so the size is absolute. With (1, 1) and a zero position the
// rectangle's top right corner meets the parent's.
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
  // Set before anything is made, so a call to Build or Parts from code that runs during the build
  // gets the parts made so far and doesn't start a second object.
  state.built = true;
  engine::GameObject* developer = engine::GameObject::Create(std::string(NAME));
  // Keeps the object, and so the pointers in the parts, across scene loads.
  engine::DontDestroyOnLoad(developer);
  state.object = developer;
  DeveloperParts& parts = state.parts;
  parts.developer = developer;

  RectTransform* canvas = CanvasConstructor::CreateCanvas(
      "DeveloperCanvas", engine::ui::RenderMode::ScreenSpaceOverlay, kDeveloperCanvasOrder);
  canvas->transform()->SetParent(developer->transform(), false);
  if (auto* scaler = canvas->gameObject()->GetComponent<engine::ui::CanvasScaler>())
    scaler->SetReferenceResolution(kReference);
  parts.canvas = canvas;

  engine::ui::Text* fps = CanvasConstructor::AddText(canvas, {0.5F, 1.0F}, {0.5F, 1.0F}, 40.0F);
  fps->gameObject()->SetName("FPSText");
  // Replaces the kit's centred pivot with one at the top edge, so the label hangs from the top of
  // the screen instead of being half outside it.
  Place(fps->rectTransform(), {0.5F, 1.0F}, {0.0F, 0.0F}, {160.0F, 40.0F});
  parts.fpsLabel = fps;

  engine::ui::Toggle* traffic = CanvasConstructor::AddToggle(canvas, "Traffic", true, {});
  traffic->gameObject()->SetName("Traffic");
  // Small and in the corners, clear of the centres of the game's own buttons.
  Place(traffic->rectTransform(), {1.0F, 1.0F}, {0.0F, 0.0F}, {120.0F, 44.0F});
  parts.trafficToggle = traffic;

  DebugCarMenu::Create(developer);

  // The "Dev" button on the hidden menu's root canvas, top left.
  if (engine::ui::Canvas* root = HiddenMenu::RootCanvas()) {
    engine::ui::Button* dev = CanvasConstructor::AddButton(root->rectTransform(), "Dev");
    dev->gameObject()->SetName("HiddenMenuButton");
    dev->gameObject()->AddComponent<HiddenMenuButton>();
    // The root canvas keeps the kit's 800 x 600 reference: 50 x 24 is 90 x 43 pixels on 1920 x 1080.
    Place(dev->rectTransform(), {0.0F, 1.0F}, {0.0F, 0.0F}, {50.0F, 24.0F});
  }

  developer->AddComponent<DeveloperPlacesWatcher>();

  // Runs after the label and the toggle are stored in the parts, because the rows that need them
  // are skipped when they are null.
  DeveloperSite site{DeveloperPlace::Developer, developer, &parts};
  AttachDeveloperComponents(site);
  if (DeveloperSwitch::HasIpUrls()) {
    site.place = DeveloperPlace::RegionWindow;
    AttachDeveloperComponents(site);
  }
  return parts;
}

void DeveloperPlacesWatcher::Update() {
  // Unscaled time goes on while the game's time scale is zero, so the checks don't stop in a
  // pause.
  const float now = engine::Time::unscaledTime();
  if (now < _nextCheck) return;
  // Counted from now and not from the missed due time, so a long frame causes no burst of checks:
  // one due at 5.0 that runs at 5.3 sets the next to 6.3. The first Update checks at once, as the
  // field starts at 0.
  _nextCheck = now + CheckInterval;
  // Attaches once per host. The ref remembers the last host served, so the same object is skipped
  // on later checks and a new one, as after a scene change, is served again.
  const auto attach = [](DeveloperPlace place, engine::GameObject* host,
                         engine::Ref<engine::GameObject>& done) {
    if (host == nullptr || done.Get() == host) return;
    done = host;
    AttachDeveloperComponents({place, host, DeveloperObject::Parts()});
  };
  if (auto* race = engine::FindObjectOfType<CareerController>())
    attach(DeveloperPlace::CareerRace, race->gameObject(), _careerRace);
  if (auto* room = engine::FindObjectOfType<Tarn_PhotonHandler>())
    attach(DeveloperPlace::RoomCallbacks, room->gameObject(), _roomCallbacks);
  // The menu builds its quest developer panel hidden; only the developer switch shows it.
  if (_questPanel.Get() == nullptr) {
    // The search stops at the first live match and isn't repeated while the ref holds. A panel
    // hidden again later is therefore left hidden, and a new search begins once the ref is empty.
    for (engine::GameObject* go : engine::detail::AllGameObjects()) {
      if (go->IsDestroyPending() || go->name() != DailyTasksObjects::DeveloperPanelName) continue;
      go->SetActive(true);
      _questPanel = go;
      break;
    }
  }
}

void DeveloperObject::InstallHooks(engine::Application& app) {
  app.AddStartupHook(engine::StartupStage::BeforeSceneLoad, [] {
    // The switch is read when the hook runs, not when it is installed.
    if (!DeveloperSwitch::IsOn()) return;
    Build();
  });
}

}  // namespace tarn
