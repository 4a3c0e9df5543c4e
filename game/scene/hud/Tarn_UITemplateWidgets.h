#pragma once

// The racing template's other interface widgets. Nothing in the game reaches them: the
// game's own settings screen does their work, and they act only where a scene carries
// them.

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/ui/EventInterfaces.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class Image;
class RichText;
class Slider;
class Toggle;
}  // namespace tarn::engine::ui

namespace tarn {

class Tarn_ShowroomCamera;

// The tint of the selected choice of a template button.
inline constexpr engine::Color TarnSelectedTint{0.667f, 1.0f, 0.0f, 1.0f};

class Tarn_UIOptionsManager : public engine::Component {
 public:
  static constexpr const char* DrawDistanceKey = "DrawDistance";
  static constexpr const char* MasterVolumeKey = "MasterVolume";
  static constexpr const char* MusicVolumeKey = "MusicVolume";
  static constexpr float DefaultDrawDistance = 300.0f;  // m
  static constexpr float DefaultMasterVolume = 1.0f;
  static constexpr float DefaultMusicVolume = 0.35f;

  // The scene's manager, found on first use.
  static Tarn_UIOptionsManager* Instance();
  static engine::Event<>& OnOptionsChanged();

  engine::Ref<engine::ui::Toggle> touch, tilt, joystick;
  engine::Ref<engine::ui::Toggle> low, med, high;
  engine::Ref<engine::ui::Slider> drawDistance, masterVolume, musicVolume;

  void SetDrawDistance();
  void SetMasterVolume();
  void SetMusicVolume();
  // The quality level named by the toggle: "Low" 0, "Medium" 1, "High" 2.
  void SetQuality(const engine::ui::Toggle& toggle);
  void QuitGame();

  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

class Tarn_UIController_Type : public engine::Component {
 public:
  enum class ControllerType { keypad = 0, accelerometer = 1, steeringWheel = 2, joystick = 3 };
  static constexpr const char* ControllerTypeKey = "ControllerType";

  ControllerType _controllerType = ControllerType::keypad;
  engine::Ref<engine::ui::Image> sprite;
  engine::Color defCol = engine::Color::white();

  void OnClick();
  // Tints the button of the stored choice, every other one in its own colour.
  void Check();

  void Awake() override;
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

class Tarn_UIGraphicsButton : public engine::Component {
 public:
  enum class GraphicsLevel { Low = 0, Medium = 1, High = 2 };

  GraphicsLevel _graphicsLevel = GraphicsLevel::Low;
  engine::Ref<engine::ui::Button> button;
  engine::Color defButtonColor = engine::Color::white();

  void OnClick();

  void Awake() override;
  void Update() override;
};

class Tarn_UIInfoDisplayer : public engine::Component {
 public:
  enum class InfoType { NotEnoughMoney = 0, Rewarded = 1, Info = 2 };
  static constexpr float ShowTime = 3.0f;  // s

  static Tarn_UIInfoDisplayer* Instance();

  InfoType infoType = InfoType::Info;
  engine::Ref<engine::GameObject> notEnoughMoney, reward, info;
  engine::Ref<engine::ui::RichText> notEnoughMoneyDescText, rewardDescText, infoDescText;

  void ShowInfo(const std::string& title, const std::string& description, InfoType type);

  bool WantsFrameCallbacks() const override { return true; }

 private:
  engine::Task<> CloseInfoDelayed();
  engine::Coroutine closing_;
};

class Tarn_UIFade : public engine::Component {
 public:
  static constexpr float FadeTime = 1.0f;  // s
  static constexpr float FadeRate = 5.0f;  // share of the rest per second

  engine::Ref<engine::ui::CanvasGroup> canvasGroup;

  void OnEnable() override;

 private:
  engine::Task<> Fade();
};

class Tarn_UIMobileDrag : public engine::Component, public engine::ui::IDragHandler {
 public:
  engine::Ref<Tarn_ShowroomCamera> showroomCamera;

  void OnDrag(engine::ui::PointerEventData& eventData) override;

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
