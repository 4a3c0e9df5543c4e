#pragma once

#include <array>
#include <glm/glm.hpp>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/FindObjects.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/EventData.h"

namespace tarn::engine {
class Camera;
}

namespace tarn::engine::ui {
class Button;
class Canvas;
class CanvasGroup;
class EventSystem;
class Graphic;
class InputFieldBase;
class RectTransform;
class Scrollbar;
class ScrollRect;
class Selectable;
class Slider;
}  // namespace tarn::engine::ui

namespace tarn {

class CarUiManager;
class ChatSystem;
class Kestro_CarController;
class Kestro_SceneManager;
class MainUIController;
class SliderNew;
class UIFocusFrame;
enum class InputDeviceType : std::int32_t;

// Makes every touch screen playable with a gamepad or a keyboard, with no per-screen
// navigation data: it works out which controls a finger could tap now (visible, on
// top, interactable), keeps one focused, moves the focus with the D-pad, stick or
// arrows to the best-placed control that way, scrolls lists, steps sliders, clicks on
// submit and frames the focus in yellow. Back closes what is on top, start pauses.
// During a race, Tab or joystick button 9 opens the HUD's top menu and navigates in it
// (the race menu mode), and an open chat takes the focus with a gamepad (the chat
// mode); each mode holds one block of the car-input gate while it lasts.
// Candidates are gathered only when needed (re-picks, moves, back), never every frame,
// and every scratch list is kept between frames.
class ControllerNavigation : public engine::Component {
 public:
  static constexpr float ValidationInterval = 0.25F;  // s, unscaled
  static constexpr float MoveThreshold = 0.5F;
  static constexpr float MoveRepeatDelay = 0.4F;           // s
  static constexpr float MoveRepeatInterval = 0.12F;       // s
  static constexpr float SliderStepRatio = 0.1F;           // share of a slider's range
  static constexpr float CornerInset = 0.15F;              // corner probes moved towards the centre
  static constexpr float DisabledGracePeriod = 1.0F;       // s: a control turned non-interactable
  static constexpr float LoadingGracePeriod = 10.0F;       // s: a control whose component was disabled
  static constexpr float BackAfterRightMouseDelay = 0.3F;  // s
  static constexpr float InvisibleAlpha = 0.01F;
  static constexpr float ScrollStepRatio = 0.8F;  // share of the visible viewport
  static constexpr const char* PauseMethod = "OnPaused";
  static constexpr float HudPanelSettleTime = 1.2F;      // s
  static constexpr float HudPanelMoveSettleTime = 0.1F;  // s
  static constexpr int StartButton = 10;                 // joystick buttons
  static constexpr int HudModeButton = 9;
  static constexpr engine::KeyCode HudModeKey = engine::KeyCode::Tab;
  static constexpr int GamepadBack = 1;
  static constexpr const char* ChatSendMethod = "SendChat";
  static constexpr const char* ChatToggleMethod = "StatusChatPanel";

  // Start-up hook, after the first scene: the kept "ControllerNavigation" object.
  static void Bootstrap();

  // The race menu mode and the chat mode are on.
  static bool IsHudModeActive();
  static bool IsChatModeActive();

  // How a button ranks as back (0: not back-like, 3 the highest).
  static int BackPriority(const engine::ui::Button& button);
  static int NamePriority(std::string_view name);
  // How a control ranks as a screen's first focus (0 first, 3 last).
  static int DefaultRank(const engine::ui::Selectable& control);
  static bool IsAdButton(const engine::ui::Button& button);
  static bool HasPersistentMethod(const engine::ui::Button& button, std::string_view method);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;

  UIFocusFrame* frame() const { return _frame.Get(); }

 private:
  // ---- the focus model ----
  bool BindEventSystem();
  void FillSelectables();
  void CollectReachable();
  // `needle` (lower case) anywhere in `text`, ignoring case; allocates nothing.
  static bool ContainsNoCase(std::string_view text, std::string_view needle);
  static bool IsUsable(const engine::ui::Selectable* control);
  static bool IsExcludedSlider(const engine::ui::Selectable& control);
  bool IsReachableNow(engine::ui::Selectable& control);
  bool IsReachable(engine::ui::Selectable& control, bool checkCorners);
  static bool IsVisibleByLayout(const engine::ui::Selectable& control);
  bool IsTopHit(const engine::GameObject& target, glm::vec2 point, const engine::ui::Selectable* owner);
  static bool IsPainted(const engine::ui::Selectable& control);
  bool IsFadedButReachable(engine::ui::Selectable& control);
  static bool TryGetScreenCenter(const engine::ui::Selectable& control, glm::vec2& center);
  static const engine::Camera* CameraFor(const engine::ui::Canvas& canvas);
  engine::ui::Selectable* DefaultSelectable() const;
  bool Contains(const engine::ui::Selectable* control) const;
  void Repick();
  void Validate(engine::GameObject* selected);
  bool SelectAncestorOf(engine::GameObject* selected);
  void Select(engine::ui::Selectable& control);
  static void EnsureVisible(engine::ui::Selectable& control);
  static glm::vec2 ReadRawDirection();
  glm::ivec2 ReadDirection(float now);
  void Move(engine::GameObject* selected, glm::ivec2 direction);
  static bool AdjustSlider(engine::ui::Slider& slider, glm::ivec2 direction);
  static bool AdjustScrollbar(engine::ui::Scrollbar& scrollbar, glm::ivec2 direction);
  void ScrollTowards(engine::ui::Selectable* control, glm::ivec2 direction);
  static bool TryScroll(engine::ui::ScrollRect& scroll, glm::ivec2 direction);
  bool IsScrollVisible(engine::ui::ScrollRect& scroll);
  void Click(engine::GameObject* target);
  void UpdateFrame();
  engine::ui::Button* FindPauseButton();

  // ---- buttons and modes ----
  void OnSelectionChanged(engine::GameObject* selected);
  bool IsEditingText() const;
  void DeactivateTextInput();
  bool IsJustEditedField(const engine::GameObject* selected) const;
  bool TryHandleTextEscape(bool allowCloseChat);
  void CloseChat();
  bool TryCloseChatOnEscape();
  void HandleBack(bool allowExitDialog, bool allowExitDrone);
  void HandleStart();
  bool TryCloseRaceOverlay();
  bool TryExitDrone();
  bool TryPauseRaceDirectly();
  bool IsMainMenuRoot() const;
  engine::ui::Button* FindReachablePauseButton();
  engine::ui::Button* FindBackButton();
  Kestro_CarController* FindPlayerVehicle();
  static MainUIController* FindMainUi();
  static ChatSystem* FindChat();
  bool IsRaceRunning();
  bool IsCarDriven();
  static bool SubmitPressed(bool allowDriveKeys);
  static bool HudModePressed();
  static bool BackPressed();
  static int PagePressed();
  bool CanEnterHudMode();
  void EnterHudMode(MainUIController& ui);
  void CollectHudScope();
  void AddHudRoot(engine::Transform* root);
  bool IsInHudScope(const engine::ui::Selectable& control) const;
  engine::ui::Selectable* HudDefaultSelectable();
  void UpdateHudSettling(float now);
  bool IsHudModeValid();
  void ExitHudMode(bool clearSelection, bool closePanel, bool closeInstantly);
  bool CanEnterChatMode();
  void EnterChatMode(ChatSystem& chat);
  bool IsInChatScope(const engine::ui::Selectable& control) const;
  engine::ui::Selectable* ChatDefaultSelectable() const;
  bool IsChatModeValid();
  void ExitChatMode(bool clearSelection);
  void LeaveModes();
  bool DriveSpringSlider(engine::GameObject* selected);
  void ReleaseSpringSlider();
  void OnDeviceChanged(InputDeviceType device);
  void OnGamepadDisconnected();
  void ShowFrameAndValidate();
  static bool MainMenuActive();

  std::vector<engine::ui::RaycastResult> _raycastResults;
  std::vector<engine::ui::Selectable*> _reachable;
  std::vector<glm::vec2> _positions;
  std::array<glm::vec3, 4> _corners{};
  std::vector<engine::ui::CanvasGroup*> _groups;
  std::vector<engine::Transform*> _hudRoots;
  std::vector<engine::ui::Button*> _hudChatButtons;
  std::vector<engine::ui::Selectable*> _selectables;       // grows in powers of two
  engine::ObjectsOfType<engine::ui::ScrollRect> _scrolls;  // the search at a row's end
  int _selectableCount = 0;
  engine::Ref<engine::ui::EventSystem> _eventSystem;
  engine::ui::PointerEventData _pointer;
  engine::Ref<UIFocusFrame> _frame;
  engine::Ref<engine::GameObject> _lastSelected;
  engine::Ref<engine::Transform> _selectedParent;
  engine::Ref<engine::ui::InputFieldBase> _textField;    // the text package's field of the selection
  engine::Ref<engine::ui::InputFieldBase> _engineField;  // the engine's field of the selection
  engine::Ref<engine::ui::Button> _pauseButton;
  engine::Ref<engine::ui::Selectable> _graceSelectable;
  float _graceUntil = 0.0F;
  float _lastRightMouseTime = -std::numeric_limits<float>::infinity();
  float _nextValidationTime = 0.0F;  // 0: the next frame
  float _nextSceneManagerFindTime = 0.0F;
  engine::Ref<Kestro_SceneManager> _sceneManager;
  float _nextMoveTime = 0.0F;
  glm::ivec2 _heldDirection{0, 0};
  bool _showFrame = false;
  std::int64_t _revealFrame = -10;
  std::int64_t _textInputFrame = -10;
  bool _textInputWasChat = false;
  bool _hudMode = false;
  bool _hudBlocked = false;
  bool _hudTracksVehicle = false;
  engine::Ref<Kestro_CarController> _hudVehicle;
  engine::Ref<MainUIController> _hudUi;
  engine::Ref<engine::ui::RectTransform> _hudPanel;
  engine::Ref<engine::GameObject> _hudChatButton;
  std::vector<engine::Ref<engine::ui::InputFieldBase>> _hudChatFields;
  engine::Ref<engine::GameObject> _hudDrone;
  bool _hudDroneActive = false;
  bool _hudSettling = false;
  float _hudSettleUntil = 0.0F;
  glm::vec3 _hudPanelPosition{0.0F};
  bool _recheckPause = false;
  bool _chatMode = false;
  bool _chatBlocked = false;
  engine::Ref<ChatSystem> _chatModeChat;
  engine::Ref<SliderNew> _springSlider;
  std::int64_t _springSliderFrame = -10;
  engine::Subscription _deviceChanged;
  engine::Subscription _gamepadDisconnected;
  engine::Subscription _sceneChanged;
};

}  // namespace tarn
