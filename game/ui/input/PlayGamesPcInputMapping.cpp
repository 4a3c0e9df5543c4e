/*
 * Describes the game's keys and mouse actions to the Play Games input SDK and tells it which set
 * applies. Bootstrap does nothing unless the tracker reports a PC. There it builds the groups,
 * contexts and map, registers a provider and subscribes to scene changes. The SDK fetches the map
 * through OnProvideInputMap, while ApplyContext pushes the menu or race context for the current
 * scene. Both work from the shared state that Bootstrap filled.
 */
#include "game/ui/input/PlayGamesPcInputMapping.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "game/core/boot/Loading.h"
#include "game/ui/input/InputDeviceTracker.h"

namespace tarn {

namespace {

using platform::AndroidKeyCode;
using platform::InputAction;
using platform::InputContext;
using platform::InputControls;
using platform::InputGroup;
using platform::InputIdentifier;
using platform::InputMap;
using platform::RemapOption;
using Ids = PlayGamesPcInputMapping::Ids;

// The mouse actions of the camera's drag, in the input SDK's numbering.
constexpr int kOrbitMouseActionX = 8;
constexpr int kOrbitMouseActionY = 9;

// Empty fields mean that Bootstrap did not run on a PC or stopped before that step. A null client
// turns ApplyContext into a no-op.
struct MappingState {
  std::shared_ptr<platform::IInputMappingClient> client;
  std::shared_ptr<PlayGamesPcInputMapping> provider;
  std::optional<InputGroup> drivingGroup;
  std::optional<InputGroup> menuGroup;
  std::optional<InputContext> raceContext;
  std::optional<InputContext> menuContext;
  std::optional<InputMap> inputMap;
  // Kept for the life of the application: the context follows every scene change.
  engine::Subscription sceneChanged;
};

MappingState& State() { return engine::Statics<MappingState>(); }

// Pairs the map version with the number behind the enum value, so renumbering an entry of Ids
// changes the identifier the SDK sees.
InputIdentifier Id(Ids id) { return {PlayGamesPcInputMapping::MapVersion, static_cast<std::int64_t>(id)}; }

RemapOption Remap(bool enabled) { return enabled ? RemapOption::Enabled : RemapOption::Disabled; }

InputGroup DrivingGroup() {
  using M = PlayGamesPcInputMapping;
  // Written out by hand because KeyAction only makes keyboard actions: the key list here is empty
  // and the two mouse actions fill the second list.
  InputAction orbit{"Rotate camera (drag with the mouse)",
                    {{}, {kOrbitMouseActionX, kOrbitMouseActionY}},
                    Id(Ids::OrbitCamera),
                    RemapOption::Disabled};
  // The group can be remapped, but the race menu, the orbit and Pause are fixed one by one through
  // their own options.
  return {"Driving",
          {M::KeyAction("Accelerate", Ids::Throttle, AndroidKeyCode::W, true),
           M::KeyAction("Brake / Reverse", Ids::Brake, AndroidKeyCode::S, true),
           M::KeyAction("Steer left", Ids::SteerLeft, AndroidKeyCode::A, true),
           M::KeyAction("Steer right", Ids::SteerRight, AndroidKeyCode::D, true),
           M::KeyAction("Handbrake", Ids::Handbrake, AndroidKeyCode::Space, true),
           M::KeyAction("Change camera", Ids::Camera, AndroidKeyCode::C, true),
           M::KeyAction("Look back (hold)", Ids::LookBack, AndroidKeyCode::B, true),
           M::KeyAction("Rear view mirror", Ids::RearMirror, AndroidKeyCode::M, true),
           M::KeyAction("Players list (online)", Ids::PlayersList, AndroidKeyCode::P, true),
           M::KeyAction("Chat (online)", Ids::Chat, AndroidKeyCode::T, true),
           M::KeyAction("Teleport", Ids::Teleport, AndroidKeyCode::R, true),
           M::KeyAction("Race menu (drone, teleport, lights)", Ids::RaceMenu, AndroidKeyCode::Tab, false),
           std::move(orbit), M::KeyAction("Pause", Ids::Pause, AndroidKeyCode::Escape, false)},
          Id(Ids::DrivingGroup),
          RemapOption::Enabled};
}

// Menu keys are fixed twice over, by each action's false and by the group's own option.
InputGroup MenuGroup() {
  using M = PlayGamesPcInputMapping;
  return {"Menu",
          {M::KeyAction("Move up", Ids::MenuUp, AndroidKeyCode::DpadUp, false),
           M::KeyAction("Move down", Ids::MenuDown, AndroidKeyCode::DpadDown, false),
           M::KeyAction("Move left", Ids::MenuLeft, AndroidKeyCode::DpadLeft, false),
           M::KeyAction("Move right", Ids::MenuRight, AndroidKeyCode::DpadRight, false),
           M::KeyAction("Select", Ids::MenuSubmit, AndroidKeyCode::Enter, false)},
          Id(Ids::MenuGroup),
          RemapOption::Disabled};
}

void OnActiveSceneChanged() { PlayGamesPcInputMapping::ApplyContext(); }

}  // namespace

// The first list holds keys and the second mouse actions, so this is one key with no mouse part.
InputControls PlayGamesPcInputMapping::Keys(int keyCode) { return {{keyCode}, {}}; }

InputAction PlayGamesPcInputMapping::KeyAction(const std::string& label, Ids id, int keyCode,
                                               bool remappable) {
  return {label, Keys(keyCode), Id(id), Remap(remappable)};
}

// Left and right Shift have separate key codes, so both are listed.
std::vector<InputControls> PlayGamesPcInputMapping::ReservedControls() {
  return {Keys(AndroidKeyCode::ShiftLeft), Keys(AndroidKeyCode::ShiftRight)};
}

// Builds its group with the same function as BuildMap, so the context and the map carry the same
// group identifiers. A change to DrivingGroup reaches both.
InputContext PlayGamesPcInputMapping::RaceContext() {
  return {"Race", Id(Ids::RaceContext), {DrivingGroup()}};
}

InputContext PlayGamesPcInputMapping::MenuContext() { return {"Menu", Id(Ids::MenuContext), {MenuGroup()}}; }

InputMap PlayGamesPcInputMapping::BuildMap() {
  InputMap map;
  map.inputGroups = {DrivingGroup(), MenuGroup()};
  map.mouseSettings = {false, false};
  map.inputMapId = Id(Ids::Map);
  // Remapping is on for the map as a whole; the groups and actions above narrow it down.
  map.inputRemappingOption = RemapOption::Enabled;
  map.reservedControls = ReservedControls();
  return map;
}

InputMap PlayGamesPcInputMapping::OnProvideInputMap() {
  const MappingState& s = State();
  engine::Debug::Log(std::string("[PlayGamesPcInputMapping] Input map requested by Play Games (ready: ") +
                     (s.inputMap ? "True" : "False") + ")");
  // A request that comes before the map is built gets an empty map instead of reading an empty
  // optional.
  return s.inputMap ? *s.inputMap : InputMap{};
}

void PlayGamesPcInputMapping::Bootstrap() {
  const bool isPc = InputDeviceTracker::IsPc();
  engine::Debug::Log(std::string("[PlayGamesPcInputMapping] IsPc = ") + (isPc ? "True" : "False"));
  if (!isPc) return;
  MappingState& s = State();
  // Each step keeps what it made, so a failure leaves the state as far as it got.
  try {
    s.drivingGroup = DrivingGroup();
    s.menuGroup = MenuGroup();
    s.raceContext = RaceContext();
    s.menuContext = MenuContext();
    // Built before the provider is registered, so a request made during registration already finds
    // the full map.
    s.inputMap = BuildMap();
    s.client = platform::PlayGamesInput::GetInputMappingClient();
    // The state shares ownership of the provider, so it stays alive after Bootstrap returns.
    s.provider = std::make_shared<PlayGamesPcInputMapping>();
    s.client->SetInputMappingProvider(s.provider);
    s.sceneChanged = engine::SceneManager::activeSceneChanged().Subscribe(
        [](engine::Scene, engine::Scene) { OnActiveSceneChanged(); });
    // The subscription reports only later scene changes, so the scene already active needs this
    // first call.
    ApplyContext();
    engine::Debug::Log("[PlayGamesPcInputMapping] Input SDK provider registered");
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("[PlayGamesPcInputMapping] Input SDK registration failed: ") +
                              e.what());
  }
}

// Catches its own exceptions, so a failed switch is logged and does not pass into the scene event
// or into Bootstrap, which then still logs the registration as done.
void PlayGamesPcInputMapping::ApplyContext() {
  MappingState& s = State();
  if (!s.client) return;
  try {
    const std::optional<InputContext>& context = Loading::IsMainMenu() ? s.menuContext : s.raceContext;
    // If the chosen context was never built, nothing is sent and the context set earlier is left
    // alone.
    if (context) s.client->SetInputContext(*context);
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("[PlayGamesPcInputMapping] Input context switch failed: ") +
                              e.what());
  }
}

}  // namespace tarn
