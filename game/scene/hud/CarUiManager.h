#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Slider;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

class FreeRoomController;
class GameController;
class Kestro_CarController;
class MainUIController;
class SliderNew;

// The driving HUD's button bar. Every button of the scene's canvas is bound to one
// operation here, which changes the player's car through the vehicle kit, flies the
// drone, or fades parts of the HUD. "The player's car" is always the kit's active
// player vehicle; operations that need it do nothing without one.
class CarUiManager : public engine::Component {
 public:
  static constexpr float TeleportLockSeconds = 4.0f;  // s of scaled time the teleport stays locked
  static constexpr float BlinkSeconds = 0.5f;         // s each colour of a blinking indicator lasts
  static constexpr float HiddenPanelsButtonAlpha = 0.25f;
  static constexpr float HiddenTopSliderAlpha = 0.5f;
  static constexpr int NormalBehavior = 2, DriftBehavior = 1, ArcadeBehavior = 3;
  static constexpr float FastDroneSpeed = 3.0f, SlowDroneSpeed = 1.0f;
  static constexpr const char* FaceColorProperty = "_FaceColor";
  static constexpr const char* RoomPasswordProperty = "password";

  static engine::Color Yellow() { return {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}; }

  // The rear view switched on or off; the rear camera follows it.
  static engine::Event<bool>& EnableBackSide();
  // Outlives the HUD and the scene: other screens read it.
  static bool IsBackSideCameraOn();

  // ---- scene references ----
  engine::MaterialPtr nickMat;  // the name plates' material, faded by "_FaceColor"
  engine::Ref<engine::ui::Button> teleportBtn, respawnBtn;  // respawn optional
  engine::Ref<engine::GameObject> arcadeInput;              // hidden online
  engine::Ref<engine::ui::Image> lightCar;
  engine::Ref<engine::ui::Image> driftImage;
  engine::Ref<engine::ui::TextGraphic> driftText;
  engine::Ref<engine::ui::Image> arcadeImage;
  engine::Ref<engine::ui::TextGraphic> arcadeText;
  engine::Ref<engine::ui::Image> espImage;
  engine::Ref<engine::ui::TextGraphic> espText;
  engine::Ref<engine::ui::Image> absImage;
  engine::Ref<engine::ui::TextGraphic> absText;
  engine::Ref<engine::ui::Image> tcsImage;
  engine::Ref<engine::ui::TextGraphic> tcsText;
  engine::SpritePtr activeSprite, inactiveSprite;
  engine::Ref<engine::GameObject> chatBtn, playerListBtn;  // hidden offline
  engine::Ref<engine::GameObject> backSidecameraBtn;       // its image is tinted
  engine::Ref<engine::GameObject> _rawImage;               // the rear-view picture
  engine::Ref<engine::GameObject> panelDrone;
  engine::Ref<engine::GameObject> droneJoystick;
  engine::Ref<engine::ui::Image> droneImage, droneIcon;
  engine::Ref<engine::ui::Slider> rotSlider, fovSlider, speedSlider, sensSlider;
  engine::Ref<SliderNew> fovSliderNew, heightSliderNew;
  engine::Ref<engine::ui::Image> lookCarImage, lookCarIcon, carInputImage, carInputIcon, droneSpeedImage,
      droneSpeedIcon;
  engine::Ref<engine::GameObject> playerList;  // hidden while the drone flies
  engine::Ref<engine::ui::CanvasGroup> hideBtn;
  std::vector<engine::Ref<engine::ui::CanvasGroup>> offPanelsDrone;
  engine::SpritePtr activeDroneImage, inactiveDroneImage;
  engine::Ref<engine::ui::Image> leftIndicator, rightIndicator, emergencyIndicator;
  engine::Ref<MainUIController> mainUIController;
  engine::Ref<engine::ui::Image> canvasHideImage, canvasHideIcon;
  engine::Ref<engine::ui::RectTransform> fakePosTopSliderBtn, topSliderBtn;
  std::vector<engine::Ref<engine::ui::CanvasGroup>> allCanvasDataAlpha;  // entries may be empty
  std::vector<engine::Ref<engine::GameObject>> canvasBtn;                // entries may be empty
  bool DriftTrace = false;  // a drift map: start in the drift preset

  // ---- state ----
  bool onlineMode = false, trafficMode = false;  // copied at start
  glm::vec3 _topSliderStartPos{0.0f};
  bool backSideCameraSaves = false;  // the stored rear-view choice
  int _indexLight = 1;
  int currentBehavior = NormalBehavior, currentBehaviorArcade = NormalBehavior;
  bool _statusTarget = false, _statusCarInput = false, _statusSpeedDrone = false;
  bool _hided = false;         // the drone's hide button has faded the panels
  bool _statusCanvas = false;  // the hide-all button has hidden the HUD
  engine::Coroutine _emergencyRoutine, _rightRoutine, _leftRoutine;
  engine::Ref<GameController> _gameController;
  engine::Ref<FreeRoomController> roomController;
  std::string _backSideCamera = "BackSideCamera";  // preference-store key

  // ---- buttons ----
  void ToggleBacksideCameraState();
  void LeftIndicator();
  void RightIndicator();
  void EmergencyIndicator();
  void MainLights();
  void Teleport();
  void EspStatus();
  void AbsStatus();
  void TcsStatus();
  void StatusDrift();
  void ArcadeInput();
  void Drone();
  void OffDrone();
  void LookTarget();
  void OnCarInput();
  void ChangeSpeedDrone();
  void ResetSliderValue();
  void HideCanvas();
  void StatusCanvas();
  // ---- sliders ----
  void ChangeRotation(float angle);
  void ChangeFov(SliderNew* slider);
  void ChangeSpeed(float speed);
  void ChangeHeight(SliderNew* slider);
  void ChangeSens(float sens);
  // ---- further ----
  void HideAllCanvas();
  void ShowAllCanvas();
  void ShowCanvas();
  void EnableBacksideCamera();
  void SetTeleportInteractable(bool interactable);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void InitBackSideCamera();
  Kestro_CarController* PlayerCar() const;
  void DrawToggle(engine::ui::Image* image, engine::ui::TextGraphic* text, bool on) const;
  void DrawDroneToggle(engine::ui::Image* image, engine::ui::Image* icon, bool on) const;
  void SetNamePlatesAlpha(float alpha);
  void SetBehavior(int behavior);
  void StopRoutine(engine::Coroutine& routine);
  void StartBlink(engine::Coroutine& routine, engine::ui::Image* button, engine::Color colour);
  engine::Task<> BlinkRoutine(engine::Ref<engine::ui::Image> button, engine::Color colour);
  engine::Task<> UnlockTeleportRoutine();

  engine::Subscription _backSideCameraReady;
  engine::Coroutine _unlockTeleportRoutine;
};

}  // namespace tarn
