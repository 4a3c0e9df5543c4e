#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
}  // namespace tarn::engine::ui

namespace tarn {

// The pop-up's own object: fades in and out and reports its two buttons.
class CareerPopUpView : public engine::Component {
 public:
  static constexpr float FadeSeconds = 1.0F;

  engine::Event<> ShowCareer;
  engine::Event<> CloseCareer;
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::ui::Button> close;

  void Show();
  void Hide();
  void Click() { ShowCareer.Invoke(); }
  void Close() { CloseCareer.Invoke(); }

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  std::uint64_t clickListener_ = 0;
  std::uint64_t closeListener_ = 0;
};

// The main menu's career pop-up: made from its template when asked, it leads to the
// career screen or closes.
class CareerPopUp : public engine::Component {
 public:
  static constexpr const char* DefaultPath = "UI/CareerPopUp";

  // The player asks for the career menu.
  engine::Event<> ShowCareer;
  std::string path = DefaultPath;
  engine::Ref<CareerPopUpView> careerPopUpView;

  void ShowPopUp();
  void ShowCareerPopUp();
  void HideCareerPopUp();

  void OnDestroy() override { HideCareerPopUp(); }
  bool WantsFrameCallbacks() const override { return false; }

  // The pop-up's template, registered at DefaultPath.
  static void RegisterTemplate();

 private:
  engine::Subscription showSubscription_;
  engine::Subscription closeSubscription_;
};

}  // namespace tarn
