// The per-frame buttons (submit, back, start, text fields), the race menu and chat
// modes and the reactions to device and scene changes. The focus model is in
// ControllerNavigation.cpp.
#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/core/boot/Loading.h"
#include "game/core/services/ServiceContext.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/ChatSystem.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/OnlineRoomInfoPanel.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/world/DroneController.h"
#include "game/ui/input/ControllerNavigation.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/input/UIFocusFrame.h"
#include "game/ui/menu/ExitGameDialog.h"
#include "game/ui/settings/SliderNew.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"

namespace tarn {

namespace {

using engine::Input;
using engine::KeyCode;
using engine::ui::Button;
using engine::ui::Selectable;

// Spaces out the type searches in FindPlayerVehicle while no scene manager is held.
constexpr float kSceneManagerFindInterval = 1.0F;  // s, unscaled
// Compared with a squared distance, so a panel shift of about 0.00001 units or more counts as
// movement.
constexpr float kPanelMoveEpsilon = 1e-10F;
constexpr float kSpringThreshold = 0.5F;

// Lives outside the component so that the static queries IsHudModeActive and IsChatModeActive work
// without finding the instance. The Enter and Exit methods of each mode keep it in step with
// _hudMode and _chatMode.
struct ControllerNavigationState {
  bool hudModeActive = false;
  bool chatModeActive = false;
};

ControllerNavigationState& Flags() { return engine::Statics<ControllerNavigationState>(); }

bool PadDown(int button) { return Input::GetKeyDown(engine::JoystickButtonKey(button)); }

bool IsExitDialogOpen() { return ExitGameDialog::IsOpen(); }
void TryShowExitDialog() { ExitGameDialog::TryShow(); }

}  // namespace

bool ControllerNavigation::IsHudModeActive() { return Flags().hudModeActive; }
bool ControllerNavigation::IsChatModeActive() { return Flags().chatModeActive; }

// The flags are cleared before the component exists, so a new start does not inherit a mode that
// was on earlier.
void ControllerNavigation::Bootstrap() {
  Flags() = {};
  engine::GameObject* go = engine::GameObject::Create("ControllerNavigation");
  engine::DontDestroyOnLoad(go);
  go->AddComponent<ControllerNavigation>();
}

// The three handlers capture this, so their subscriptions must not outlive the component;
// OnDestroy resets them before anything else.
void ControllerNavigation::Awake() {
  _frame = UIFocusFrame::Create(transform());
  _showFrame = InputDeviceTracker::Current() == InputDeviceType::Gamepad;
  _deviceChanged = InputDeviceTracker::Changed().Subscribe([this](InputDeviceType d) { OnDeviceChanged(d); });
  _gamepadDisconnected =
      InputDeviceTracker::GamepadDisconnected().Subscribe([this] { OnGamepadDisconnected(); });
  // The controls a mode refers to belong to the scene being left, so both modes end here. The
  // selection is left alone and the top menu closes instantly.
  _sceneChanged = engine::SceneManager::activeSceneChanged().Subscribe([this](engine::Scene, engine::Scene) {
    ExitHudMode(false, true, true);
    ExitChatMode(false);
  });
}

// Update no longer runs on a disabled component and could not end a mode, so the car-input blocks
// and a held spring slider are given back here.
void ControllerNavigation::OnDisable() {
  LeaveModes();
  ReleaseSpringSlider();
}

void ControllerNavigation::OnDestroy() {
  _deviceChanged.Reset();
  _gamepadDisconnected.Reset();
  _sceneChanged.Reset();
  LeaveModes();
  ReleaseSpringSlider();
}

// Can be called repeatedly, as Update does on every frame without a device: each exit gives back
// its own block at most once and returns early when its mode is off.
void ControllerNavigation::LeaveModes() {
  ExitHudMode(false, true, true);
  ExitChatMode(false);
}

// ---- the frame's dispatch ----

void ControllerNavigation::Update() {
  // Without an event system there is no selection to move or click, so the modes end rather than
  // keep the car input blocked with no way to leave them.
  if (!BindEventSystem()) {
    LeaveModes();
    if (UIFocusFrame* frame = _frame.Get()) frame->Hide();
    return;
  }
  engine::ui::EventSystem* events = _eventSystem.Get();
  const std::int64_t frameNumber = engine::Time::frameCount();
  const float now = engine::Time::unscaledTime();
  // DriveSpringSlider stamps the frame each time it drives. A gap above 1 means a frame went by
  // without it, for instance because of an early return below. Stamped at frame 100, the slider is
  // still held at 101, but at 102 without a new stamp it is released.
  if (_springSlider && frameNumber - _springSliderFrame > 1) ReleaseSpringSlider();
  engine::GameObject* selected = events->currentSelectedGameObject();
  if (selected != _lastSelected.Get()) OnSelectionChanged(selected);
  // An Escape within 0.3 s of any right-button activity is treated as coming from the mouse and
  // not as a back key. The time starts at minus infinity, so fromMouse is false until the button
  // is first used.
  if (Input::GetMouseButton(1) || Input::GetMouseButtonDown(1) || Input::GetMouseButtonUp(1))
    _lastRightMouseTime = now;
  const bool escape = Input::GetKeyDown(KeyCode::Escape);
  const bool padBack = PadDown(GamepadBack);
  const bool fromMouse = now - _lastRightMouseTime < BackAfterRightMouseDelay;
  UIFocusFrame* frame = _frame.Get();

  // An edited field owns the keyboard, so this branch ends the frame before any navigation. The
  // stamp lets the next frame recognise an Escape or Enter that has just ended the editing, when
  // the field itself no longer reports focus.
  if (IsEditingText()) {
    _textInputFrame = frameNumber;
    const ChatSystem* chat = FindChat();
    _textInputWasChat = chat != nullptr && chat->IsChatField(selected);
    // The first pad back only ends the editing: the selection stays and the frame is shown on it,
    // with the next validation put off by 0.25 s. Another press is then handled as an ordinary
    // back.
    if (padBack) {
      DeactivateTextInput();
      _showFrame = true;
      _nextValidationTime = now + ValidationInterval;
      UpdateFrame();
    } else {
      if (frame != nullptr) frame->Hide();
      if (escape && _textInputWasChat && !fromMouse) CloseChat();
    }
    return;
  }

  // With no navigation device in use only Escape is served, through the same HandleBack chain;
  // focus, frame and modes are all off.
  if (!InputDeviceTracker::UsesDevice()) {
    LeaveModes();
    _showFrame = false;
    if (frame != nullptr) frame->Hide();
    if (escape) HandleBack(true, true);
    return;
  }

  if (_hudMode) {
    // An invalid mode ends and the frame goes on below as ordinary navigation, so a button pressed
    // in this very frame is still handled.
    if (!IsHudModeValid()) {
      ExitHudMode(true, true, false);
    } else {
      if (escape && TryHandleTextEscape(!fromMouse)) {
        if (frame != nullptr) frame->Hide();
        return;
      }
      // The key that opens the mode also closes it. The return matters: without it the same press
      // would reach the entry test further down and could open the mode again at once.
      if (HudModePressed() || padBack || (escape && !fromMouse)) {
        ExitHudMode(true, true, false);
        if (frame != nullptr) frame->Hide();
        return;
      }
      // The mode ends first, so its input block is released and the top menu told to close before
      // HandleStart searches for the pause button.
      if (PadDown(StartButton)) {
        ExitHudMode(false, true, true);
        HandleStart();
        return;
      }
      UpdateHudSettling(now);
    }
  }

  if (_chatMode) {
    if (!IsChatModeValid()) {
      ExitChatMode(true);
    } else {
      if (escape && TryHandleTextEscape(!fromMouse)) {
        if (frame != nullptr) frame->Hide();
        return;
      }
      // The chat is closed along with the mode. Were it left open, CanEnterChatMode could turn the
      // mode on again in the next frame while a gamepad is in use.
      if (padBack || (escape && !fromMouse)) {
        CloseChat();
        ExitChatMode(true);
        if (frame != nullptr) frame->Hide();
        return;
      }
      if (PadDown(StartButton)) {
        ExitChatMode(true);
        HandleStart();
        return;
      }
    }
  }

  if (escape || padBack) {
    // An Escape blamed on the right mouse button is dropped here, and it leaves the chat open even
    // if it ended a text edit. Only a pad back pressed in the same frame carries on to the back
    // handling.
    if (fromMouse) {
      if (TryHandleTextEscape(padBack)) {
        if (frame != nullptr) frame->Hide();
        return;
      }
      if (!padBack) return;
    } else if (TryHandleTextEscape(true)) {
      if (frame != nullptr) frame->Hide();
      return;
    }
    // An Escape closes an open chat first. A pad back fails that key test and goes straight to
    // HandleBack, whose first step covers the chat as well.
    if (!TryCloseChatOnEscape()) HandleBack(true, true);
    return;
  }

  if (PadDown(StartButton)) {
    HandleStart();
    return;
  }

  // A mouse click hides the frame until navigation input shows it again. Inside a mode the frame
  // stays, since the mode is worked through the focus.
  if (!_hudMode && !_chatMode && (Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1)))
    _showFrame = false;

  // Read again because leaving a mode above may have cleared the selection.
  selected = events->currentSelectedGameObject();
  // Validation runs about four times a second, or at once when the selected object has become
  // inactive. Setting _nextValidationTime to 0 anywhere requests it for the next pass through
  // here.
  if (now >= _nextValidationTime || (selected != nullptr && !selected->activeInHierarchy())) {
    _nextValidationTime = now + ValidationInterval;
    Validate(selected);
    selected = events->currentSelectedGameObject();
  }

  // One branch at most acts per frame, in order of priority. Both mode entries come before the
  // _pauseButton test because that branch ends the frame; each entry also resets _pauseButton, so
  // the focus can move while the mode lasts.
  MainUIController* ui = nullptr;
  if (HudModePressed() && CanEnterHudMode() && (ui = FindMainUi()) != nullptr) {
    EnterHudMode(*ui);
  } else if (ChatSystem* chat = CanEnterChatMode() ? FindChat() : nullptr) {
    EnterChatMode(*chat);
  } else if (_pauseButton) {
    if (frame != nullptr) frame->Hide();
    return;
  } else if (DriveSpringSlider(selected)) {
    // the stick drives the slider, not the focus
  } else if (const int page = PagePressed(); page != 0) {
    // The page step is passed as a horizontal direction, -1 or 1, and works without a selection
    // too.
    _showFrame = true;
    ScrollTowards(selected != nullptr ? selected->GetComponent<Selectable>() : nullptr, {page, 0});
  } else if (const glm::ivec2 direction = ReadDirection(now); direction != glm::ivec2{0, 0}) {
    // While the frame is hidden, the first press only reveals it, so the player sees where the
    // focus is before it moves. _revealFrame also covers a device change that showed the frame in
    // this same frame: the press that switched devices does not move the focus as well.
    if (_showFrame) {
      if (selected == nullptr) {
        Repick();
      } else if (_revealFrame != frameNumber) {
        Move(selected, direction);
      }
    } else {
      _showFrame = true;
      _revealFrame = frameNumber;
      if (selected == nullptr) Repick();
    }
  } else if (SubmitPressed(!IsCarDriven())) {
    if (_showFrame) {
      if (selected == nullptr) {
        Repick();
      } else if (_revealFrame != frameNumber && !IsJustEditedField(selected)) {
        // The Enter that ended a text edit can still read as pressed in the next frame; clicking
        // then would act on the field that was just left.
        Click(selected);
      }
    } else {
      _showFrame = true;
      _revealFrame = frameNumber;
      if (selected == nullptr) Repick();
    }
  }
  UpdateFrame();
}

// ---- text fields ----

void ControllerNavigation::OnSelectionChanged(engine::GameObject* selected) {
  // The field components are looked up once per selection change, so IsEditingText can run every
  // frame without a component search.
  _lastSelected = selected;
  _selectedParent = selected != nullptr ? selected->transform()->parent() : nullptr;
  _textField.Reset();
  _engineField.Reset();
  if (selected == nullptr) return;
  _textField = selected->GetComponent<engine::ui::TextInputField>();
  _engineField = selected->GetComponent<engine::ui::InputField>();
}

bool ControllerNavigation::IsEditingText() const {
  const engine::ui::InputFieldBase* a = _textField.Get();
  const engine::ui::InputFieldBase* b = _engineField.Get();
  return (a != nullptr && a->isFocused()) || (b != nullptr && b->isFocused());
}

void ControllerNavigation::DeactivateTextInput() {
  if (engine::ui::InputFieldBase* a = _textField.Get()) a->DeactivateInputField();
  if (engine::ui::InputFieldBase* b = _engineField.Get()) b->DeactivateInputField();
}

bool ControllerNavigation::IsJustEditedField(const engine::GameObject* selected) const {
  if (selected == nullptr) return false;
  const bool field = selected->GetComponent<engine::ui::InputFieldBase>() != nullptr;
  // True in the frame of the last edit and the one after it: edited at frame 500, 501 gives 1 and
  // passes, 502 gives 2 and does not.
  return field && engine::Time::frameCount() - _textInputFrame < 2;
}

// Returns true when this Escape belongs to a text edit that was on no more than one frame ago, and
// the caller must then not treat it as back. With allowCloseChat false the key is still consumed
// but the chat stays open. The initial stamp of -10 keeps the first frames from matching.
bool ControllerNavigation::TryHandleTextEscape(bool allowCloseChat) {
  if (!Input::GetKeyDown(KeyCode::Escape)) return false;
  if (engine::Time::frameCount() - _textInputFrame >= 2) return false;
  if (allowCloseChat && _textInputWasChat) CloseChat();
  return true;
}

void ControllerNavigation::CloseChat() {
  ChatSystem* chat = FindChat();
  if (chat == nullptr || !chat->IsChatOpen()) return;
  chat->CloseChat();
  _nextValidationTime = 0.0F;
}

// Unlike CloseChat, this tells the caller whether the key was used up. With a menu open it
// declines, so the Escape goes to the menu and not to the chat.
bool ControllerNavigation::TryCloseChatOnEscape() {
  if (!Input::GetKeyDown(KeyCode::Escape) || GameplayInputGate::IsMenuOpen()) return false;
  ChatSystem* chat = FindChat();
  if (chat == nullptr || !chat->IsChatOpen()) return false;
  chat->CloseChat();
  _nextValidationTime = 0.0F;
  return true;
}

// ---- back and start ----

void ControllerNavigation::HandleBack(bool allowExitDialog, bool allowExitDrone) {
  // The steps run from the topmost thing to the last resort and stop at the first that acts. With
  // a bare race screen that means pausing; the exit dialog is reached only when nothing could be
  // closed, pressed or paused.
  if (TryCloseRaceOverlay()) return;
  if (allowExitDrone && TryExitDrone()) return;
  if (Button* back = FindBackButton()) {
    Click(back->gameObject());
    return;
  }
  if (Button* pause = FindReachablePauseButton()) {
    Click(pause->gameObject());
    return;
  }
  if (TryPauseRaceDirectly()) return;
  if (allowExitDialog && IsMainMenuRoot()) TryShowExitDialog();
}

// Without a reachable pause button, start acts as back, so in an open menu it presses the best
// back button. Both arguments are false: start neither leaves the drone nor opens the exit dialog.
void ControllerNavigation::HandleStart() {
  if (Button* pause = FindReachablePauseButton()) {
    Click(pause->gameObject());
    return;
  }
  HandleBack(false, false);
}

// With a menu open this closes nothing, so back goes to the menu first. Otherwise the chat goes
// before the players list, and one press closes only one of them.
bool ControllerNavigation::TryCloseRaceOverlay() {
  if (GameplayInputGate::IsMenuOpen()) return false;
  if (ChatSystem* chat = FindChat(); chat != nullptr && chat->IsChatOpen()) {
    chat->CloseChat();
    _nextValidationTime = 0.0F;
    return true;
  }
  MainUIController* ui = FindMainUi();
  const OnlineRoomInfoPanel* players = ui != nullptr ? ui->OnlineRoomInfoPanel() : nullptr;
  if (players != nullptr && players->IsShown()) {
    // ui cannot be null here, since players was obtained through it.
    ui->OnClosePlayersListButtonPressed();
    _nextValidationTime = 0.0F;
    return true;
  }
  return false;
}

bool ControllerNavigation::TryExitDrone() {
  if (GameplayInputGate::IsMenuOpen() || !IsRaceRunning()) return false;
  const Linker* linker = Linker::Instance();
  const GameController* game = linker != nullptr ? linker->GameController.Get() : nullptr;
  const DroneController* drone = game != nullptr ? game->Drone() : nullptr;
  // The HUD call below is made only while the drone object is active; in any other case back moves
  // on to its next step.
  if (drone == nullptr || !drone->gameObject()->activeSelf()) return false;
  MainUIController* ui = FindMainUi();
  CarUiManager* hud = ui != nullptr ? ui->CarUIManager() : nullptr;
  if (hud == nullptr) return false;
  hud->Drone();
  _nextValidationTime = 0.0F;
  return true;
}

// The fallback when no pause button can be clicked: it calls the UI's pause handler itself, and
// only if that component is active and enabled.
bool ControllerNavigation::TryPauseRaceDirectly() {
  if (!IsRaceRunning() || GameplayInputGate::IsMenuOpen()) return false;
  MainUIController* ui = FindMainUi();
  if (ui == nullptr || !ui->isActiveAndEnabled()) return false;
  ui->OnPaused();
  _nextValidationTime = 0.0F;
  return true;
}

bool ControllerNavigation::IsMainMenuRoot() const {
  // The dialog test keeps another back press from asking for the exit dialog while it is already
  // open.
  return ServiceContext::MainSceneService() != nullptr && Loading::IsMainMenu() && !IsExitDialogOpen();
}

Button* ControllerNavigation::FindReachablePauseButton() {
  // The remembered button is tried first, which avoids gathering every candidate. A faded one is
  // accepted too if it can still be reached. Otherwise CollectReachable rebuilds the shared
  // _reachable list, so callers must not rely on its earlier contents.
  if (Button* pause = _pauseButton.Get();
      pause != nullptr && IsUsable(pause) && (IsReachable(*pause, false) || IsFadedButReachable(*pause)))
    return pause;
  CollectReachable();
  return FindPauseButton();
}

Button* ControllerNavigation::FindBackButton() {
  // A reachable pause button means the race screen itself is on top, so there is nothing to go
  // back from; HandleBack then presses pause instead.
  if (FindReachablePauseButton() != nullptr) return nullptr;
  FillSelectables();
  Button* best = nullptr;
  int bestPriority = 0;
  for (int i = 0; i < _selectableCount; ++i) {
    auto* button = dynamic_cast<Button*>(_selectables[static_cast<std::size_t>(i)]);
    if (button == nullptr || !IsUsable(button)) continue;
    const int priority = BackPriority(*button);
    // The cheap ranking comes before the costlier reachability test. For priorities 2, 2, 3, all
    // reachable, the first 2 is taken, the second is skipped untested and the 3 replaces it.
    // bestPriority rises only after the reachability test, so a covered 3 does not shut out a
    // visible 2.
    if (priority <= bestPriority) continue;
    if (!IsReachable(*button, true)) continue;
    best = button;
    bestPriority = priority;
  }
  return best;
}

int ControllerNavigation::NamePriority(std::string_view name) {
  // "background" contains "back", so it is ruled out: "BackgroundButton" ranks 0 while
  // "BackButton" ranks 3. "close" is tested on its own, so "CloseBackground" still ranks 3.
  if (ContainsNoCase(name, "close") || (ContainsNoCase(name, "back") && !ContainsNoCase(name, "background")))
    return 3;
  if (ContainsNoCase(name, "cancel") || ContainsNoCase(name, "exit") || ContainsNoCase(name, "return"))
    return 2;
  if (ContainsNoCase(name, "skip") || ContainsNoCase(name, "later")) return 1;
  return 0;
}

int ControllerNavigation::BackPriority(const Button& button) {
  const engine::GameObject* go = button.gameObject();
  if (go->name() == "Blocker" && go->GetComponent<engine::ui::Canvas>() != nullptr) return 3;
  const int p = NamePriority(go->name());
  // A name ranked 2 or 3 settles it. A weaker name can still be raised by its click handlers:
  // "SkipButton" ranks 1, but 2 if it calls a method named "HidePanel".
  if (p >= 2) return p;
  const int count = button.onClick.GetPersistentEventCount();
  for (int i = 0; i < count; ++i) {
    const std::string& method = button.onClick.GetPersistentMethodName(i);
    if (ContainsNoCase(method, "close") || ContainsNoCase(method, "back") || ContainsNoCase(method, "hide"))
      return 2;
    // A SetActive call counts as closing only when its target holds the button in its own
    // hierarchy, that is, when the button switches the panel it sits in.
    if (method == "SetActive") {
      const auto* target = dynamic_cast<const engine::GameObject*>(button.onClick.GetPersistentTarget(i));
      if (target != nullptr && go->transform()->IsChildOf(target->transform())) return 2;
    }
  }
  return p;
}

// ---- race state ----

Kestro_CarController* ControllerNavigation::FindPlayerVehicle() {
  // A failed search is repeated at most once per second: after a miss at 12.0 s, calls return null
  // without searching until 13.0 s. The clock is unscaled, so a paused game does not stall the
  // retries.
  if (!_sceneManager) {
    const float now = engine::Time::unscaledTime();
    if (now < _nextSceneManagerFindTime) return nullptr;
    _nextSceneManagerFindTime = now + kSceneManagerFindInterval;
    _sceneManager = engine::FindObjectOfType<Kestro_SceneManager>();
    if (!_sceneManager) return nullptr;
  }
  return _sceneManager->activePlayerVehicle.Get();
}

MainUIController* ControllerNavigation::FindMainUi() {
  // The linker's reference spares a search through the scene's objects, which is done only when
  // the linker or its reference is absent.
  if (const Linker* linker = Linker::Instance(); linker != nullptr && linker->MainUIController)
    return linker->MainUIController.Get();
  return engine::FindObjectOfType<MainUIController>();
}

ChatSystem* ControllerNavigation::FindChat() {
  const Linker* linker = Linker::Instance();
  return linker != nullptr ? linker->ChatSystem.Get() : nullptr;
}

bool ControllerNavigation::MainMenuActive() { return Loading::IsMainMenu(); }

bool ControllerNavigation::IsRaceRunning() {
  if (MainMenuActive() || DriftGameOverPanel::IsResultShown()) return false;
  const Kestro_CarController* car = FindPlayerVehicle();
  if (car == nullptr || !car->canControl || !car->gameObject()->activeInHierarchy()) return false;
  const MainUIController* ui = FindMainUi();
  // A missing main UI does not stop the race from counting as running; only one that is present
  // and hidden does.
  return ui == nullptr || !ui->IsMainUIHidden();
}

bool ControllerNavigation::IsCarDriven() {
  // The blocks taken by the race menu and chat modes make this false, which is why Space and pad
  // button 0 can submit inside them.
  return !MainMenuActive() && !GameplayInputGate::IsCarInputBlocked() && IsRaceRunning();
}

bool ControllerNavigation::SubmitPressed(bool allowDriveKeys) {
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) return true;
  return allowDriveKeys && (Input::GetKeyDown(KeyCode::Space) || PadDown(0));
}

bool ControllerNavigation::HudModePressed() {
  if (PadDown(HudModeButton)) return true;
  // Tab with either Shift held is not taken as the mode key.
  return Input::GetKeyDown(HudModeKey) && !Input::GetKey(KeyCode::LeftShift) &&
         !Input::GetKey(KeyCode::RightShift);
}

bool ControllerNavigation::BackPressed() {
  return Input::GetKeyDown(KeyCode::Escape) || PadDown(GamepadBack);
}

int ControllerNavigation::PagePressed() {
  if (PadDown(4) || Input::GetKeyDown(KeyCode::Q)) return -1;
  if (PadDown(5) || Input::GetKeyDown(KeyCode::E)) return 1;
  return 0;
}

// ---- the race menu mode ----

bool ControllerNavigation::CanEnterHudMode() {
  if (_hudMode || MainMenuActive() || GameplayInputGate::IsMenuOpen() || !IsRaceRunning()) return false;
  const MainUIController* ui = FindMainUi();
  return ui != nullptr && !ui->IsMainUIHidden() && ui->TopMenuRect() != nullptr;
}

// The chat mode is left first so that the two modes do not overlap. The rest depends on order: the
// scope needs _hudUi and the drone state, and the first pick needs the scope and a fresh
// _reachable list.
void ControllerNavigation::EnterHudMode(MainUIController& ui) {
  ExitChatMode(false);
  _hudMode = true;
  Flags().hudModeActive = true;
  ReleaseSpringSlider();
  // _hudBlocked pairs each Block with exactly one Unblock in ExitHudMode; an unpaired call would
  // leave the gate's count wrong.
  if (!_hudBlocked) {
    GameplayInputGate::Block();
    _hudBlocked = true;
  }
  Kestro_CarController* car = FindPlayerVehicle();
  _hudVehicle = car;
  // Whether the car could be controlled is recorded at entry; only then does IsHudModeValid end
  // the mode when the car changes or loses control.
  _hudTracksVehicle = car != nullptr && car->canControl;
  _hudUi = &ui;
  _hudPanel = ui.TopMenuRect();
  CarUiManager* hud = ui.CarUIManager();
  _hudChatButton = hud != nullptr ? hud->chatBtn.Get() : nullptr;
  _hudChatFields.clear();
  if (const ChatSystem* chat = FindChat()) {
    for (engine::ui::InputFieldBase* field : chat->GetComponentsInChildren<engine::ui::InputFieldBase>(true))
      _hudChatFields.emplace_back(field);
  }
  const Linker* linker = Linker::Instance();
  const GameController* game = linker != nullptr ? linker->GameController.Get() : nullptr;
  const DroneController* drone = game != nullptr ? game->Drone() : nullptr;
  _hudDrone = drone != nullptr ? drone->gameObject() : nullptr;
  // The scope below depends on this state, so IsHudModeValid ends the mode if the drone is
  // switched on or off meanwhile.
  _hudDroneActive = drone != nullptr && drone->gameObject()->activeSelf();
  CollectHudScope();
  // Must be read before OpenTopMenu. A panel that was closed gets 1.2 s to settle, one already
  // open only 0.1 s: entering at 50.0 s gives a deadline of 51.2 or 50.1.
  const bool wasOpen = ui.IsTopMenuOpen();
  ui.OpenTopMenu();
  const float now = engine::Time::unscaledTime();
  if (const engine::ui::RectTransform* panel = _hudPanel.Get())
    _hudPanelPosition = panel->transform()->position();
  _hudSettling = true;
  _hudSettleUntil = now + (wasOpen ? HudPanelMoveSettleTime : HudPanelSettleTime);
  // Left set, this would make Update hide the frame and return on every following frame, and the
  // mode could not be navigated.
  _pauseButton.Reset();
  _graceSelectable.Reset();
  _showFrame = true;
  _nextValidationTime = now + ValidationInterval;
  _heldDirection = {0, 0};
  CollectReachable();
  if (Selectable* pick = HudDefaultSelectable()) {
    Select(*pick);
  } else if (engine::ui::EventSystem* events = _eventSystem.Get()) {
    events->SetSelectedGameObject(nullptr);
  }
}

void ControllerNavigation::CollectHudScope() {
  _hudRoots.clear();
  _hudChatButtons.clear();
  const MainUIController* ui = _hudUi.Get();
  const CarUiManager* hud = ui != nullptr ? ui->CarUIManager() : nullptr;
  if (hud != nullptr) {
    // The parent is added, not the button, so the controls beside the chat button come into scope
    // as well.
    if (const engine::GameObject* chat = hud->chatBtn.Get()) AddHudRoot(chat->transform()->parent());
    if (_hudDroneActive) {
      if (const engine::GameObject* panel = hud->panelDrone.Get()) AddHudRoot(panel->transform());
      if (const engine::ui::CanvasGroup* hide = hud->hideBtn.Get()) AddHudRoot(hide->transform());
      if (const SliderNew* height = hud->heightSliderNew.Get()) AddHudRoot(height->transform());
      if (const SliderNew* fov = hud->fovSliderNew.Get()) AddHudRoot(fov->transform());
    }
  }
  if (const ChatSystem* chat = FindChat()) {
    for (Button* button : chat->GetComponentsInChildren<Button>(true)) {
      // Of the chat's buttons only those that send or toggle it are let in; the rest stay out
      // unless they lie under one of the roots.
      if (HasPersistentMethod(*button, ChatSendMethod) || HasPersistentMethod(*button, ChatToggleMethod))
        _hudChatButtons.push_back(button);
    }
  }
}

void ControllerNavigation::AddHudRoot(engine::Transform* root) {
  if (root == nullptr) return;
  if (std::find(_hudRoots.begin(), _hudRoots.end(), root) != _hudRoots.end()) return;
  // A root canvas would put the whole screen in scope.
  if (const auto* canvas = root->gameObject()->GetComponent<engine::ui::Canvas>();
      canvas != nullptr && canvas->isRootCanvas())
    return;
  _hudRoots.push_back(root);
}

// The panel and the roots bring in everything below them, while the chat's buttons and fields are
// matched one by one, so their surroundings stay out of scope.
bool ControllerNavigation::IsInHudScope(const Selectable& control) const {
  const engine::Transform* t = control.transform();
  if (const engine::ui::RectTransform* panel = _hudPanel.Get();
      panel != nullptr && t->IsChildOf(panel->transform()))
    return true;
  if (control.gameObject() == _hudChatButton.Get()) return true;
  for (const engine::Transform* root : _hudRoots)
    if (t->IsChildOf(root)) return true;
  for (const Button* button : _hudChatButtons)
    if (button == &control) return true;
  for (const auto& field : _hudChatFields)
    if (field.Get() == &control) return true;
  return false;
}

// Must follow CollectReachable, whose list it checks. The top menu's first reachable control wins;
// failing that, the first reachable one in scope is used.
Selectable* ControllerNavigation::HudDefaultSelectable() {
  if (const engine::ui::RectTransform* panel = _hudPanel.Get()) {
    for (Selectable* control : panel->gameObject()->GetComponentsInChildren<Selectable>())
      if (Contains(control)) return control;
  }
  return _reachable.empty() ? nullptr : _reachable.front();
}

void ControllerNavigation::UpdateHudSettling(float now) {
  if (const engine::ui::RectTransform* panel = _hudPanel.Get()) {
    const glm::vec3 position = panel->transform()->position();
    const glm::vec3 d = position - _hudPanelPosition;
    // Each movement keeps the deadline at least 0.1 s ahead, and max prevents it from being
    // shortened. With a deadline of 51.2 s, movement at 51.15 s extends it to 51.25 s, while
    // movement at 50.5 s changes nothing.
    if (glm::dot(d, d) >= kPanelMoveEpsilon) {
      _hudPanelPosition = position;
      _hudSettleUntil = std::max(_hudSettleUntil, now + HudPanelMoveSettleTime);
    }
  }
  const bool settling = now < _hudSettleUntil;
  // Fires once, on the change from settling to settled, so the focus is checked against the
  // panel's final position.
  if (_hudSettling && !settling) _nextValidationTime = 0.0F;
  _hudSettling = settling;
}

bool ControllerNavigation::IsHudModeValid() {
  if (MainMenuActive() || GameplayInputGate::IsMenuOpen()) return false;
  const MainUIController* ui = _hudUi.Get();
  if (ui == nullptr || !_hudPanel || !ui->IsTopMenuOpen()) return false;
  if (const engine::GameObject* drone = _hudDrone.Get();
      drone != nullptr && drone->activeSelf() != _hudDroneActive)
    return false;
  if (_hudTracksVehicle) {
    const Kestro_CarController* car = _hudVehicle.Get();
    if (car == nullptr || !car->canControl || car != FindPlayerVehicle()) return false;
  }
  return true;
}

void ControllerNavigation::ExitHudMode(bool clearSelection, bool closePanel, bool closeInstantly) {
  // The block is released before the early return, so it is given back even if _hudMode is already
  // off.
  if (_hudBlocked) {
    _hudBlocked = false;
    GameplayInputGate::Unblock();
  }
  if (!_hudMode) return;
  // The flags drop before HideTopMenu is called, so whatever that call sets off already sees the
  // mode as ended.
  _hudMode = false;
  Flags().hudModeActive = false;
  ReleaseSpringSlider();
  // With game time stopped the panel closes instantly, even if the caller asked for a gradual
  // close.
  if (MainUIController* ui = _hudUi.Get(); ui != nullptr && closePanel)
    ui->HideTopMenu(closeInstantly || engine::Time::timeScale() <= 0.0F);
  _hudUi.Reset();
  _hudPanel.Reset();
  _hudChatButton.Reset();
  _hudChatFields.clear();
  _hudRoots.clear();
  _hudChatButtons.clear();
  _hudDrone.Reset();
  _hudVehicle.Reset();
  _hudDroneActive = false;
  _hudSettling = false;
  _hudSettleUntil = 0.0F;
  _hudTracksVehicle = false;
  _nextValidationTime = 0.0F;
  _recheckPause = true;
  if (clearSelection) {
    if (engine::ui::EventSystem* events = _eventSystem.Get()) events->SetSelectedGameObject(nullptr);
  }
}

// ---- the chat mode ----

bool ControllerNavigation::CanEnterChatMode() {
  // Entering needs a gamepad, but IsChatModeValid does not ask for one: a switch to the keyboard
  // keeps the mode, while touch ends it through OnDeviceChanged.
  if (_hudMode || _chatMode || InputDeviceTracker::Current() != InputDeviceType::Gamepad) return false;
  const ChatSystem* chat = FindChat();
  return chat != nullptr && chat->IsChatOpen() && !MainMenuActive() && !GameplayInputGate::IsMenuOpen() &&
         !GameplayInputGate::IsResultScreenShown();
}

void ControllerNavigation::EnterChatMode(ChatSystem& chat) {
  _chatMode = true;
  Flags().chatModeActive = true;
  _chatModeChat = &chat;
  ReleaseSpringSlider();
  // Counted apart from _hudBlocked, so each mode gives back only the block it took itself.
  if (!_chatBlocked) {
    GameplayInputGate::Block();
    _chatBlocked = true;
  }
  _pauseButton.Reset();
  _graceSelectable.Reset();
  _showFrame = true;
  _heldDirection = {0, 0};
  _nextValidationTime = engine::Time::unscaledTime() + ValidationInterval;
  CollectReachable();
  if (Selectable* pick = ChatDefaultSelectable()) {
    Select(*pick);
  } else if (engine::ui::EventSystem* events = _eventSystem.Get()) {
    events->SetSelectedGameObject(nullptr);
  }
}

bool ControllerNavigation::IsInChatScope(const Selectable& control) const {
  const ChatSystem* chat = _chatModeChat.Get();
  if (chat == nullptr) chat = FindChat();
  if (chat == nullptr || !chat->IsInChatWindow(control.transform())) return false;
  // Scrollbars and sliders in the chat window are left out, so the focus stops only on its other
  // controls.
  return dynamic_cast<const engine::ui::Scrollbar*>(&control) == nullptr &&
         dynamic_cast<const engine::ui::Slider*>(&control) == nullptr;
}

Selectable* ControllerNavigation::ChatDefaultSelectable() const {
  const ChatSystem* chat = _chatModeChat.Get();
  engine::ui::InputFieldBase* field = chat != nullptr ? chat->ChatInputField() : nullptr;
  // The input field is preferred so the player can start typing at once, but only if the last
  // CollectReachable found it.
  if (field != nullptr && Contains(field)) return field;
  return _reachable.empty() ? nullptr : _reachable.front();
}

bool ControllerNavigation::IsChatModeValid() {
  const ChatSystem* chat = FindChat();
  return chat != nullptr && chat->IsChatOpen() && !MainMenuActive() && !GameplayInputGate::IsMenuOpen() &&
         !GameplayInputGate::IsResultScreenShown();
}

// Ends the mode without closing the chat; callers that want it closed call CloseChat first.
void ControllerNavigation::ExitChatMode(bool clearSelection) {
  if (_chatBlocked) {
    _chatBlocked = false;
    GameplayInputGate::Unblock();
  }
  if (!_chatMode) return;
  _chatMode = false;
  Flags().chatModeActive = false;
  _chatModeChat.Reset();
  ReleaseSpringSlider();
  _nextValidationTime = 0.0F;
  _recheckPause = true;
  if (clearSelection) {
    if (engine::ui::EventSystem* events = _eventSystem.Get()) events->SetSelectedGameObject(nullptr);
  }
}

// ---- spring sliders ----

bool ControllerNavigation::DriveSpringSlider(engine::GameObject* selected) {
  SliderNew* spring = selected != nullptr ? selected->GetComponent<SliderNew>() : nullptr;
  if (spring == nullptr && selected != nullptr) spring = selected->GetComponentInParent<SliderNew>();
  if (spring != _springSlider.Get()) ReleaseSpringSlider();
  engine::ui::Slider* inner = spring != nullptr ? spring->slider.Get() : nullptr;
  if (spring == nullptr || inner == nullptr || !spring->isActiveAndEnabled() || !inner->isActiveAndEnabled())
    return false;
  const glm::vec2 raw = ReadRawDirection();
  // The stick must be pushed at least halfway sideways and no less than vertically. (0.7, 0.3)
  // drives the slider; (0.6, 0.7) lets go of it and falls through to ordinary focus movement.
  if (std::abs(raw.x) < kSpringThreshold || std::abs(raw.x) < std::abs(raw.y)) {
    ReleaseSpringSlider();
    return false;
  }
  float s = std::clamp(raw.x, -1.0F, 1.0F);
  if (inner->reverseValue()) s = -s;
  // Maps the stick's -1..1 to the slider's whole range: on a 0 to 10 slider, 0.5 gives t = 0.75
  // and the value 7.5; reversed, -0.5 gives t = 0.25 and 2.5.
  const float t = std::clamp((s + 1.0F) * 0.5F, 0.0F, 1.0F);
  inner->SetValue(inner->minValue() + (inner->maxValue() - inner->minValue()) * t);
  // StartDrag is sent once per hold, not once per frame; ReleaseSpringSlider sends the matching
  // StopSlider.
  if (!_springSlider) {
    spring->StartDrag();
    _springSlider = spring;
  }
  // Renewed on every driven frame; Update releases the slider once this falls more than one frame
  // behind.
  _springSliderFrame = engine::Time::frameCount();
  _showFrame = true;
  _heldDirection = {0, 0};
  return true;
}

// Does nothing when no slider is held, so the mode changes and shutdown paths can call it without
// checking.
void ControllerNavigation::ReleaseSpringSlider() {
  if (SliderNew* spring = _springSlider.Get()) spring->StopSlider();
  _springSlider.Reset();
}

// ---- reactions ----

void ControllerNavigation::ShowFrameAndValidate() {
  // Stamped only if the frame was hidden, so the press that brought the device in merely reveals
  // the focus, while a press with the frame already visible acts normally.
  if (!_showFrame) _revealFrame = engine::Time::frameCount();
  _showFrame = true;
  _nextValidationTime = 0.0F;
}

void ControllerNavigation::OnDeviceChanged(InputDeviceType device) {
  // Keyboard and mouse keep the frame only inside a mode. Elsewhere it is hidden until a
  // direction, page or submit key shows it again.
  if (device == InputDeviceType::Gamepad ||
      (device == InputDeviceType::KeyboardMouse && (_hudMode || _chatMode))) {
    ShowFrameAndValidate();
    return;
  }
  _showFrame = false;
  if (UIFocusFrame* frame = _frame.Get()) frame->Hide();
  _nextValidationTime = 0.0F;
  if (device == InputDeviceType::Touch) LeaveModes();
}

void ControllerNavigation::OnGamepadDisconnected() {
  // The modes are left first so that their input blocks are gone before the race is paused.
  // Pausing prefers the on-screen button and falls back to the UI's own handler.
  ExitHudMode(true, true, true);
  ExitChatMode(false);
  if (!BindEventSystem()) return;
  if (!IsRaceRunning() || GameplayInputGate::IsMenuOpen()) return;
  if (Button* pause = FindReachablePauseButton()) {
    Click(pause->gameObject());
  } else {
    TryPauseRaceDirectly();
  }
}

void ControllerNavigation::OnApplicationFocus(bool hasFocus) {
  // Losing focus presses the pause button if one can be reached and does nothing otherwise; there
  // is no direct fallback as there is for a lost gamepad. In the editor it is skipped, where
  // switching windows is routine.
  if (hasFocus || engine::DeviceProfile::isEditor()) return;
  if (!BindEventSystem()) return;
  if (Button* pause = FindReachablePauseButton()) Click(pause->gameObject());
}

}  // namespace tarn
