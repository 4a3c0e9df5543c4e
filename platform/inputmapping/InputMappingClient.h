#pragma once

// The Play Games PC input-mapping interface (the input SDK) as the game calls it. The
// game describes its controls as an input map (groups of actions, each bound to key
// codes and mouse actions) and registers a provider that hands the map over; the host
// asks the provider for it once a provider is set and again whenever its controls
// overlay opens, and shows the groups of the context the game names active. Key codes
// are Android key-event codes. The local host keeps everything it was given, so tests
// and the runner can read what the overlay would show.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace tarn::platform {

// Whether the player may remap an action, a group or the whole map.
enum class RemapOption { Enabled, Disabled };

// Android's key-event codes the game binds.
struct AndroidKeyCode {
  static constexpr int DpadUp = 19;
  static constexpr int DpadDown = 20;
  static constexpr int DpadLeft = 21;
  static constexpr int DpadRight = 22;
  static constexpr int A = 29;
  static constexpr int B = 30;
  static constexpr int C = 31;
  static constexpr int D = 32;
  static constexpr int M = 41;
  static constexpr int P = 44;
  static constexpr int R = 46;
  static constexpr int S = 47;
  static constexpr int T = 48;
  static constexpr int W = 51;
  static constexpr int ShiftLeft = 59;
  static constexpr int ShiftRight = 60;
  static constexpr int Tab = 61;
  static constexpr int Space = 62;
  static constexpr int Enter = 66;
  static constexpr int Escape = 111;
};

struct InputIdentifier {
  std::string versionString;
  std::int64_t uniqueId = 0;

  bool operator==(const InputIdentifier&) const = default;
};

// What triggers an action: any of the keys, any of the mouse actions.
struct InputControls {
  std::vector<int> keycodes;
  std::vector<int> mouseActions;

  bool operator==(const InputControls&) const = default;
};

struct InputAction {
  std::string actionLabel;
  InputControls inputControls;
  InputIdentifier inputActionId;
  RemapOption inputRemappingOption = RemapOption::Enabled;

  bool operator==(const InputAction&) const = default;
};

struct InputGroup {
  std::string groupLabel;
  std::vector<InputAction> inputActions;
  InputIdentifier inputGroupId;
  RemapOption inputRemappingOption = RemapOption::Enabled;

  bool operator==(const InputGroup&) const = default;
};

// The groups the overlay shows while the game is in this context.
struct InputContext {
  std::string contextLabel;
  InputIdentifier inputContextId;
  std::vector<InputGroup> inputGroups;

  bool operator==(const InputContext&) const = default;
};

struct MouseSettings {
  bool allowMouseSensitivityAdjustment = false;
  bool invertMouseMovement = false;

  bool operator==(const MouseSettings&) const = default;
};

// The whole map; a default-made one is the empty map (no groups, no identifier).
struct InputMap {
  std::vector<InputGroup> inputGroups;
  MouseSettings mouseSettings;
  InputIdentifier inputMapId;
  RemapOption inputRemappingOption = RemapOption::Enabled;
  // Controls the player may not bind to any action.
  std::vector<InputControls> reservedControls;

  bool empty() const { return inputGroups.empty() && inputMapId == InputIdentifier{}; }
  bool operator==(const InputMap&) const = default;
};

// A call the input SDK refused.
class InputSdkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The provider callback base: the host calls it for the map on the main thread.
class InputMappingProvider {
 public:
  InputMappingProvider() = default;
  InputMappingProvider(const InputMappingProvider&) = delete;
  InputMappingProvider& operator=(const InputMappingProvider&) = delete;
  virtual ~InputMappingProvider() = default;

  virtual InputMap OnProvideInputMap() = 0;
};

// The host's input-mapping client. Each call may throw InputSdkError.
class IInputMappingClient {
 public:
  IInputMappingClient() = default;
  IInputMappingClient(const IInputMappingClient&) = delete;
  IInputMappingClient& operator=(const IInputMappingClient&) = delete;
  virtual ~IInputMappingClient() = default;

  virtual void SetInputMappingProvider(std::shared_ptr<InputMappingProvider> provider) = 0;
  virtual void ClearInputMappingProvider() = 0;
  virtual void SetInputContext(const InputContext& context) = 0;
};

// The SDK's entry point: the client of the current activity, one per application.
class PlayGamesInput {
 public:
  PlayGamesInput() = delete;

  // The local host unless a test or the runner installs another.
  static std::shared_ptr<IInputMappingClient> GetInputMappingClient();
  static void SetInputMappingClient(std::shared_ptr<IInputMappingClient> client);

  // Makes this device the Play Games app on a PC (its PC feature and a hardware
  // keyboard in the device profile), as the runner's keyboard input does. Call it
  // before the application boots: the device tracker reads the platform once.
  static void UsePlayGamesPcDevice();
};

// The Play Games app's side: asks the provider for the map on the frame after it was
// set and whenever the overlay opens, and keeps what it got.
class PlayGamesPcHost : public IInputMappingClient {
 public:
  void SetInputMappingProvider(std::shared_ptr<InputMappingProvider> provider) override;
  void ClearInputMappingProvider() override;
  void SetInputContext(const InputContext& context) override;

  // The player opens the controls overlay: the host asks for the map at once.
  void OpenOverlay();

  bool hasProvider() const { return provider_ != nullptr; }
  int mapRequests() const { return mapRequests_; }
  // The map of the last request; none before the first.
  const std::optional<InputMap>& lastMap() const { return lastMap_; }
  // Every context the game named, in order.
  const std::vector<InputContext>& contexts() const { return contexts_; }

 private:
  void RequestMap();

  std::shared_ptr<InputMappingProvider> provider_;
  bool requestPending_ = false;
  int mapRequests_ = 0;
  std::optional<InputMap> lastMap_;
  std::vector<InputContext> contexts_;
  engine::Subscription step_;
};

}  // namespace tarn::platform
