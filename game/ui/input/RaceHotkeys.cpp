/*
 * Polls the shortcuts each frame and answers a press by invoking onClick on the HUD's own button,
 * so a key runs the same handlers as a tap. Update first makes sure a HUD is held, then lets the
 * blocked-input branch or the normal shortcuts run, never both in one frame. The held HUD and the
 * time of the next search are the shared state, and a scene change resets both. Buttons pass
 * TryGetButton before they are clicked, except a teleport button in a closed top menu, which has
 * its own test.
 */
#include "game/ui/input/RaceHotkeys.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/ChatSystem.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/OnlineRoomInfoPanel.h"
#include "game/scene/run/Linker.h"
#include "game/ui/input/ControllerNavigation.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"

namespace tarn {

namespace {

// Kept outside the component, so a finder can be set before Bootstrap has created the object.
struct RaceHotkeysState {
  RaceHotkeys::HudFinder hudFinder;
};

// Relies on the joystick key codes being consecutive: 8 becomes JoystickButton0 + 8.
engine::KeyCode JoystickButton(int n) {
  return static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::JoystickButton0) + n);
}

bool Down(engine::KeyCode key, int joystickButton) {
  return engine::Input::GetKeyDown(key) || engine::Input::GetKeyDown(JoystickButton(joystickButton));
}

}  // namespace

void RaceHotkeys::SetHudFinder(HudFinder finder) {
  engine::Statics<RaceHotkeysState>().hudFinder = std::move(finder);
}

// Call it once: nothing looks for an existing object, and a second one would click each button
// twice per key press.
void RaceHotkeys::Bootstrap() {
  engine::GameObject* go = engine::GameObject::Create("RaceHotkeys");
  engine::DontDestroyOnLoad(go);
  go->AddComponent<RaceHotkeys>();
}

void RaceHotkeys::Awake() {
  sceneChanged_ = engine::SceneManager::activeSceneChanged().Subscribe(
      [this](engine::Scene, engine::Scene) { OnActiveSceneChanged(); });
}

// The subscribed lambda holds `this`, so it has to be released before the component goes away.
void RaceHotkeys::OnDestroy() { sceneChanged_.Reset(); }

// Clearing the time as well lets the next Update search at once instead of waiting out the old
// interval.
void RaceHotkeys::OnActiveSceneChanged() {
  _ui.Reset();
  _nextFindTime = 0.0F;
}

// A finder may return a component of another type; the cast then gives null, so callers must check
// the result.
CarUiManager* RaceHotkeys::Hud() const { return dynamic_cast<CarUiManager*>(_ui.Get()); }

void RaceHotkeys::Update() {
  if (InputDeviceTracker::Current() == InputDeviceType::Touch) return;
  if (!_ui) {
    const float now = engine::Time::unscaledTime();
    if (now < _nextFindTime) return;
    // Set before the search, so a miss counts too: one at 10.0 s is not repeated before 12.0 s.
    _nextFindTime = now + FindInterval;
    const HudFinder& find = engine::Statics<RaceHotkeysState>().hudFinder;
    _ui = find ? find() : engine::FindObjectOfType<CarUiManager>();
    if (!_ui) return;
  }
  const engine::Component* ui = _ui.Get();
  // An inactive HUD is kept, not searched for again; the keys just rest until it is active.
  if (!ui->isActiveAndEnabled()) return;
  CarUiManager* hud = Hud();
  if (GameplayInputGate::IsCarInputBlocked()) {
    // Blocked: the race menu still teleports, the chat mode's button closes the chat.
    const bool free = !GameplayInputGate::IsMenuOpen() && !GameplayInputGate::IsTextInputActive();
    if (free && ControllerNavigation::IsHudModeActive() && Down(engine::KeyCode::R, TeleportGamepad))
      Teleport();
    if (free && ControllerNavigation::IsChatModeActive() &&
        engine::Input::GetKeyDown(JoystickButton(ChatGamepad))) {
      Linker* linker = Linker::Instance();
      if (ChatSystem* chat = linker != nullptr ? linker->ChatSystem.Get() : nullptr) chat->CloseChat();
    }
    return;
  }
  if (hud == nullptr) return;
  if (Down(engine::KeyCode::M, MirrorGamepad)) Press(hud->backSidecameraBtn.Get());
  if (Down(engine::KeyCode::P, PlayersGamepad)) TogglePlayersList();
  // T wins over the joystick button in the same frame, so the chat button is not clicked twice.
  if (engine::Input::GetKeyDown(engine::KeyCode::T)) {
    OpenChatForTyping();
  } else if (engine::Input::GetKeyDown(JoystickButton(ChatGamepad))) {
    Press(hud->chatBtn.Get());
  }
  if (Down(engine::KeyCode::R, TeleportGamepad)) Teleport();
}

void RaceHotkeys::TogglePlayersList() {
  CarUiManager* hud = Hud();
  // Checked before the panel, so an unusable button also keeps the key from closing the list.
  engine::ui::Button* button = hud != nullptr ? TryGetButton(hud->playerListBtn.Get()) : nullptr;
  if (button == nullptr) return;
  MainUIController* mainUI = hud->mainUIController.Get();
  const OnlineRoomInfoPanel* panel = mainUI != nullptr ? mainUI->OnlineRoomInfoPanel() : nullptr;
  if (panel != nullptr && panel->IsShown()) {
    mainUI->OnClosePlayersListButtonPressed();
  } else {
    button->onClick.Invoke();
  }
}

void RaceHotkeys::OpenChatForTyping() {
  CarUiManager* hud = Hud();
  if (hud == nullptr) return;
  Linker* linker = Linker::Instance();
  ChatSystem* chat = linker != nullptr ? linker->ChatSystem.Get() : nullptr;
  if (chat == nullptr) {
    Press(hud->chatBtn.Get());
    return;
  }
  // With the chat already open the click is skipped and only the focus moves to the field.
  if (!chat->IsChatOpen()) {
    engine::ui::Button* button = TryGetButton(hud->chatBtn.Get());
    if (button == nullptr) return;
    button->onClick.Invoke();
  }
  // Once T is up, so the key that opened the chat is not typed into it.
  chat->FocusInputFromKeyboard(engine::KeyCode::T);
}

engine::ui::Button* RaceHotkeys::TryGetButton(engine::GameObject* target) {
  if (target == nullptr || !target->activeInHierarchy()) return nullptr;
  auto* button = target->GetComponent<engine::ui::Button>();
  if (button == nullptr || !button->isActiveAndEnabled() || !button->IsInteractable()) return nullptr;
  return IsFadedOut(*button) ? nullptr : button;
}

// Each group's alpha is compared on its own, not multiplied with the others. A group that ignores
// its parents is still tested itself before the walk ends there.
bool RaceHotkeys::IsFadedOut(const engine::Component& component) {
  for (const engine::Transform* t = component.transform(); t != nullptr; t = t->parent()) {
    for (const engine::ui::CanvasGroup* group : t->gameObject()->GetComponents<engine::ui::CanvasGroup>()) {
      if (!group->isActiveAndEnabled()) continue;
      if (group->alpha() <= InvisibleAlpha) return true;
      if (group->ignoreParentGroups()) return false;
    }
  }
  return false;
}

void RaceHotkeys::Press(engine::GameObject* target) {
  if (engine::ui::Button* button = TryGetButton(target)) button->onClick.Invoke();
}

// An active button takes the usual press checks; only an inactive one is tried as part of a closed
// menu.
void RaceHotkeys::Teleport() {
  CarUiManager* hud = Hud();
  engine::ui::Button* button = hud != nullptr ? hud->teleportBtn.Get() : nullptr;
  if (button == nullptr) return;
  if (button->gameObject()->activeInHierarchy()) {
    Press(button->gameObject());
  } else if (IsTeleportAvailableInClosedPanel(*button)) {
    // Press would refuse an inactive object, so the event is invoked directly.
    button->onClick.Invoke();
  }
}

bool RaceHotkeys::IsTeleportAvailableInClosedPanel(const engine::ui::Button& button) const {
  // Tests enabled() alone, because isActiveAndEnabled() would fail for a button inside a closed
  // menu.
  if (!button.enabled() || !button.interactable()) return false;
  const CarUiManager* hud = Hud();
  const MainUIController* mainUI = hud != nullptr ? hud->mainUIController.Get() : nullptr;
  const engine::ui::RectTransform* menuRect = mainUI != nullptr ? mainUI->TopMenuRect() : nullptr;
  if (menuRect == nullptr) return false;
  const engine::Transform* menu = menuRect->transform();
  const engine::Transform* own = button.transform();
  if (menu == own || !own->IsChildOf(menu)) return false;
  const engine::Transform* menuParent = menu->parent();
  if (menuParent == nullptr || !menuParent->gameObject()->activeInHierarchy()) return false;
  // Only the menu object itself may be switched off. With the menu off but a row and its button
  // on, the test passes; with the row off as well, it fails.
  for (const engine::Transform* t = own; t != nullptr && t != menu; t = t->parent())
    if (!t->gameObject()->activeSelf()) return false;
  const engine::ui::RectTransform* slider = hud->topSliderBtn.Get();
  return slider == nullptr || slider->gameObject()->activeInHierarchy();
}

}  // namespace tarn
