#pragma once

// The input map the Play Games app on a PC shows the player (and lets the player remap):
// built once after the first scene when the game runs there, registered as the host's
// map provider, and told which context is active: the menu controls in the main menu,
// the race controls everywhere else. The map only describes the keys; the car's input
// reader, the race hotkeys and the navigation read the keys themselves.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/inputmapping/InputMappingClient.h"

namespace tarn {

class PlayGamesPcInputMapping : public platform::InputMappingProvider {
 public:
  static constexpr const char* MapVersion = "1.6.0";

  enum class Ids : std::int64_t {
    Map = 1,
    DrivingGroup = 100,
    MenuGroup = 101,
    RaceContext = 200,
    MenuContext = 201,
    Throttle = 1000,
    Brake = 1001,
    SteerLeft = 1002,
    SteerRight = 1003,
    Nitro = 1004,  // kept in the numbering; no action uses it
    Handbrake = 1005,
    Camera = 1006,
    LookBack = 1007,
    OrbitCamera = 1008,
    Pause = 1009,
    RearMirror = 1010,
    PlayersList = 1011,
    Chat = 1012,
    Teleport = 1013,
    RaceMenu = 1014,
    MenuUp = 1100,
    MenuDown = 1101,
    MenuLeft = 1102,
    MenuRight = 1103,
    MenuSubmit = 1104,
    MenuBack = 1105,  // kept in the numbering; no action uses it
  };

  // The host's callback: the built map, or the empty map when it was never built.
  platform::InputMap OnProvideInputMap() override;

  // Start-up hook, after the first scene: registers the map on PC, nothing elsewhere.
  static void Bootstrap();
  // The context of the active scene, when registered.
  static void ApplyContext();

  // The map as the table of controls gives it.
  static platform::InputMap BuildMap();
  static platform::InputContext RaceContext();
  static platform::InputContext MenuContext();

  // Building blocks: a one-key action, a one-key control, the two Shift keys.
  static platform::InputAction KeyAction(const std::string& label, Ids id, int keyCode, bool remappable);
  static platform::InputControls Keys(int keyCode);
  static std::vector<platform::InputControls> ReservedControls();
};

}  // namespace tarn
