#pragma once

// The one-time garage hint after a fresh install's first drive: the next-car arrow,
// then the buy button of the car it shows, each highlighted over a dimmed screen.

#include <cstdint>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Task.h"

namespace tarn::engine::ui {
class Button;
class Canvas;
class CanvasGroup;
class GraphicRaycaster;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {
class MenuController;
}

namespace tarn::TuningUI::Tutorial {

class GarageTutorial {
 public:
  GarageTutorial() = delete;

  static constexpr std::string_view ArrowShow = "arrow_show";
  static constexpr std::string_view ArrowClick = "arrow_click";
  static constexpr std::string_view BuyShow = "buy_show";
  static constexpr std::string_view BuyClick = "buy_click";
  static constexpr std::string_view StateKey = "GarageTutorialState";
  static constexpr std::string_view EventName = "GarageTutorial";
  static constexpr std::string_view ActionParam = "Action";

  enum class State : std::int32_t { None = 0, WaitingForRace = 1, Ready = 2, Done = 3 };

  static State Current();
  // Writes the key and saves the store at once.
  static void SetCurrent(State state);

  static void Bootstrap();
  static void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
  // The money facade's report of a spend that took money.
  static void OnMoneySpent();
  static void MarkDone();
  static void SendEvent(std::string_view action);
};

class GarageTutorialView : public engine::Component {
 public:
  static constexpr std::string_view FingerSpritePath = "Tutorial/TutorialFinger";
  static constexpr int OverlaySortingOffset = 500;
  static constexpr float FadeAlpha = 0.75F;
  static constexpr float FadeDuration = 0.25F;
  static constexpr float PollInterval = 0.25F;
  static constexpr float CarRespawnWaitSeconds = 10.0F;
  static constexpr float RateUsDeferredWaitSeconds = 1.0F;
  static constexpr float RemoteWaitSeconds = 15.0F;
  static constexpr float BuyButtonWaitSeconds = 10.0F;
  static constexpr float LostTargetGraceSeconds = 0.5F;
  static constexpr float FingerSize = 140.0F;
  static constexpr float FingerBobDistance = 18.0F;
  static constexpr float FingerBobSpeed = 6.0F;

  // The control a highlight step waits for a tap on; null between steps. The runner
  // taps it as a player would.
  static engine::GameObject* Highlighted();
  // Whether a tap at the centre of `button` reaches it.
  static bool IsClickable(const engine::ui::Button* button);

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  engine::Task<> MainRoutine();
  engine::Task<bool> HighlightStep(engine::ui::Button* button, std::string_view showAction,
                                   std::string_view clickAction, bool fingerFromAbove);
  void BeginStep(engine::ui::Button* button);
  void ClearStep();
  void CreateOverlay(engine::ui::Canvas* root, bool fingerShown);
  void RemoveOverlay();
  void Highlight(engine::ui::Canvas* root);
  void End();

  engine::Ref<engine::ui::Canvas> _overlayCanvas;
  engine::Ref<engine::ui::RectTransform> _overlayRect;
  engine::Ref<engine::ui::CanvasGroup> _fadeGroup;
  engine::Ref<engine::ui::RectTransform> _finger;
  engine::Ref<engine::ui::RectTransform> _target;
  engine::Ref<engine::ui::Canvas> _targetCanvas;
  engine::Ref<engine::ui::GraphicRaycaster> _targetRaycaster;
  bool _targetCanvasAdded = false;
  bool _targetRaycasterAdded = false;
  bool _targetOverrideSorting = false;
  int _targetSortingOrder = 0;
  int _targetSortingLayer = 0;
  engine::Ref<engine::ui::Button> _targetButton;
  std::uint64_t _clickListener = 0;
  bool _clicked = false;
  bool _fingerFromAbove = false;
  engine::Ref<tarn::MenuController> _lockedMenu;
  engine::Coroutine _routine;
};

}  // namespace tarn::TuningUI::Tutorial
