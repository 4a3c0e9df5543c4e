// The driving HUD's button bar as the scene builder lays it out: each button pressed
// through its binding, on the authored car registered as the player's.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../support/DrivingScene.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "game/scene/hud/CarUiBuilder.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/run/FreeRoomController.h"
#include "game/scene/run/GameController.h"
#include "game/scene/world/BackSideCamera.h"
#include "game/scene/world/DroneController.h"
#include "game/ui/settings/SliderNew.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/camera/CameraRigBuilder.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/hud/Kestro_UIManager.h"
#include "game/vehicle/hud/VehicleCanvasBuilder.h"
#include "game/vehicle/hud/WingsHandler.h"
#include "platform/multiplayer/Network.h"
#include "platform/testing/FakeAnalyticsClient.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using engine::Color;

// The step handed to Seconds and Tick where a test counts time, so half a second is 30 frames.
constexpr float kFrame = 1.0f / 60.0f;

// Builds one button bar in an otherwise bare scene and leaves the player's car to each test. Tests
// that depend on what a bar reads or looks up while it is made build a second one after changing
// that state, since `ui` was made during SetUp.
class CarUiTest : public test::DrivingSceneTest {
 protected:
  // The preferences go first because a bar reads the stored rear view choice when it is made, and
  // a value left by an earlier test would change how this one starts. The closing Step runs the
  // first frame, in which the bar does its start.
  void SetUp() override {
    engine::PlayerPrefs::DeleteAll();
    DrivingSceneTest::SetUp();
    Step();
  }
  void BuildScene() override {
    // Only the test makes a car the player's.
    Kestro_SceneManager::Instance()->registerLastVehicleAsPlayer = false;
    engine::GameObject* mainUi = engine::GameObject::Create("MainUI");
    // driftTrace is read here, so a derived fixture has to set it before it calls
    // CarUiTest::SetUp.
    ui = CarUiBuilder::Build(mainUi->transform(), nullptr, driftTrace);
  }
  // The authored car as the player's, and a frame for the kit to announce it.
  CarParts Drive(const glm::vec3& at = {0.0f, 0.6f, 0.0f},
                 const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    // Spawning alone does not make the car the player's, as registerLastVehicleAsPlayer is off;
    // RegisterPlayer does, and the bar and the rear camera hear of it by the end of the Step.
    CarParts car = SpawnCar(at, test::CarOwner::Local, rotation);
    Kestro_SceneManager::Instance()->RegisterPlayer(car.controller);
    Step();
    return car;
  }
  // Called from a test body, after SetUp, so the fixture's own bar has already gone through its
  // start without a room.
  void JoinOfflineRoom() {
    mp::Network::SetOfflineMode(true);
    mp::Network::JoinRandomRoom();
  }
  // Raises the click event directly instead of simulating a pointer. What is tested is the binding
  // from button to handler, not hit testing or layout.
  static void Press(const engine::Component* on) { on->GetComponent<engine::ui::Button>()->onClick.Invoke(); }
  static void Press(const engine::GameObject* on) {
    on->GetComponent<engine::ui::Button>()->onClick.Invoke();
  }
  static Color Tint(const engine::Ref<engine::ui::Image>& image) { return image->color(); }
  BackSideCamera* Rear() const { return engine::FindObjectOfType<BackSideCamera>(true); }

  // Handed to the builder for the fixture's bar. CarUiStartTest sets it from its case; elsewhere
  // it stays false.
  bool driftTrace = false;
  CarUiManager* ui = nullptr;
};

// ---- wings ----

// The wings button waits hidden in the bar until a winged part shows it; then a tap asks
// the wings to toggle.
TEST_F(CarUiTest, TheWingsButtonIsHiddenUntilShownAndThenRaisesTheToggle) {
  WingsHandler* wings = WingsHandler::Instance();
  ASSERT_NE(wings, nullptr);
  engine::GameObject* button = wings->_button->gameObject();
  EXPECT_EQ(button->name(), WingsHandler::ButtonName);
  EXPECT_FALSE(button->activeInHierarchy());
  int toggles = 0;
  // The lambda holds toggles by reference. Locals are destroyed in reverse order, so the
  // subscription, declared after the counter, goes before it.
  engine::Subscription counted = WingsHandler::WingsEnable().Subscribe([&toggles] { ++toggles; });
  // The argument is not visibility: after ShowButton(false) the button is visible and drawn in its
  // default colour.
  wings->ShowButton(false);
  EXPECT_TRUE(button->activeInHierarchy());
  EXPECT_EQ(Tint(wings->wings), wings->defaultColor);
  Press(button);
  EXPECT_EQ(toggles, 1);
}

// ---- headlights ----

TEST_F(CarUiTest, HeadlightPressesFromTheStartGoHighBeamOffLowBeamAndRoundAgain) {
  JoinOfflineRoom();
  CarParts car = Drive();
  // This local struct hides the fixture's Press function, which is why the call in the loop is
  // written CarUiTest::Press.
  struct Press {
    bool low, high;
    Color icon;
  };
  // Rows four and five repeat rows one and two, which shows that the cycle has three states and
  // closes: both beams, none, low beam only, then both again. The icon follows as blue, white and
  // green.
  const std::vector<Press> expected{{true, true, Color::blue()},
                                    {false, false, Color::white()},
                                    {true, false, Color::green()},
                                    {true, true, Color::blue()},
                                    {false, false, Color::white()}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    CarUiTest::Press(ui->lightCar.Get());
    SCOPED_TRACE("press " + std::to_string(i + 1));
    EXPECT_EQ(car.lights->lowBeamHeadlights, expected[i].low);
    EXPECT_EQ(car.lights->highBeamHeadlights, expected[i].high);
    EXPECT_EQ(Tint(ui->lightCar), expected[i].icon);
  }
}

TEST_F(CarUiTest, WithoutAPlayerCarTheRearViewAndHeadlightButtonsDoNothing) {
  CarUiTest::Press(ui->lightCar.Get());
  CarUiTest::Press(ui->backSidecameraBtn.Get());
  // The index keeps its starting value, so presses made before there is a car do not shift the
  // order of the headlight states once one arrives.
  EXPECT_EQ(ui->_indexLight, 1);
  EXPECT_FALSE(CarUiManager::IsBackSideCameraOn());
  // HasKey tells "never stored" from a stored 0, which reading the number alone might not.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("BackSideCamera"));

  int raised = 0;
  auto sub = BackSideCamera::OnBackSideCamera().Subscribe([&] { ++raised; });
  // Called directly, since without a registered car no change of player would lead to it. Neither
  // the event nor the remembered vehicle may come from an attempt that finds no car.
  Rear()->ChangeVehicle();
  EXPECT_EQ(raised, 0) << "no car to attach to";
  EXPECT_EQ(Rear()->activePlayerVehicle.Get(), nullptr);
}

// ---- rear view ----

TEST_F(CarUiTest, TogglingTheRearViewStoresTheChoiceAndSwitchesTheCameraAndPicture) {
  Drive();
  BackSideCamera* rear = Rear();
  ASSERT_NE(rear, nullptr);
  engine::Camera* camera = rear->_camera.Get();
  ASSERT_NE(camera, nullptr);
  // The car has been announced by now, but no choice is stored, so attaching the camera leaves it
  // off.
  EXPECT_FALSE(camera->enabled());

  CarUiTest::Press(ui->backSidecameraBtn.Get());
  EXPECT_TRUE(CarUiManager::IsBackSideCameraOn());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BackSideCamera"), 1);
  EXPECT_TRUE(camera->enabled());
  EXPECT_TRUE(ui->_rawImage->activeSelf());
  EXPECT_EQ(ui->backSidecameraBtn->GetComponent<engine::ui::Image>()->color(), CarUiManager::Yellow());

  CarUiTest::Press(ui->backSidecameraBtn.Get());
  EXPECT_FALSE(CarUiManager::IsBackSideCameraOn());
  // Switching off writes 0 and does not remove the choice; the flag, the camera, the picture and
  // the button's colour have to change together with it.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BackSideCamera"), 0);
  EXPECT_FALSE(camera->enabled());
  EXPECT_FALSE(ui->_rawImage->activeSelf());
  EXPECT_EQ(ui->backSidecameraBtn->GetComponent<engine::ui::Image>()->color(), Color::white());

  // The second press left 0 in the store, so a write made by this call would show up as 1 below.
  ui->EnableBacksideCamera();
  EXPECT_TRUE(camera->enabled());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BackSideCamera"), 0)
      << "switching on without a press stores nothing";
}

// The car's rearmost point, measured in its own frame from a marker collider put
// behind everything else it has.
TEST_F(CarUiTest, TheRearCameraHangsBehindTheRearmostColliderOfEachNewPlayerCar) {
  // The quarter turn makes the car's own backward axis differ from the world's. A rear point
  // measured along world z would land elsewhere and fail the checks on the local position.
  CarParts first = Drive({10.0f, 0.6f, 5.0f}, engine::Euler(0.0f, 90.0f, 0.0f));
  engine::GameObject* tail = engine::GameObject::Create("Tail");
  tail->transform()->SetParent(first.root->transform(), false);
  tail->transform()->SetLocalPosition({0.3f, 0.5f, -3.5f});
  // The box is 1.0 long and centred at z = -3.5, so its rear face lies at -4.0. The camera is
  // expected 0.1 behind that, at -4.1. The box also sits 0.3 to the side, yet the expected x is 0,
  // so the camera stays on the car's centre line.
  tail->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.4f, 1.0f});
  CarParts second = SpawnCar({-20.0f, 0.6f, 40.0f});
  Step();

  // A change of player car is what moves the camera.
  int raised = 0;
  auto sub = BackSideCamera::OnBackSideCamera().Subscribe([&] { ++raised; });
  // The first car is already the player's, so the second has to take over before registering the
  // first again counts as a change. That gives two events, one for each switch.
  Kestro_SceneManager::Instance()->RegisterPlayer(second.controller);
  Step();
  Kestro_SceneManager::Instance()->RegisterPlayer(first.controller);
  Step();
  EXPECT_EQ(raised, 2);
  engine::Transform* camera = Rear()->_camera->transform();
  EXPECT_EQ(camera->parent(), first.root->transform());
  EXPECT_NEAR(camera->localPosition().x, 0.0f, 1e-4f);
  EXPECT_NEAR(camera->localPosition().y, 0.8f, 1e-4f);
  EXPECT_NEAR(camera->localPosition().z, -4.0f - 0.1f, 1e-3f);
  EXPECT_EQ(Rear()->activePlayerVehicle.Get(), first.controller);

  // A car without colliders leaves the camera where it was; the event still comes.
  for (engine::Collider* collider : second.root->GetComponentsInChildren<engine::Collider>(true))
    collider->SetEnabled(false);
  Kestro_SceneManager::Instance()->RegisterPlayer(second.controller);
  Step();
  EXPECT_EQ(raised, 3);
  // The camera's parent and the remembered vehicle differ here on purpose: the camera still hangs
  // on the first car while activePlayerVehicle already names the second.
  EXPECT_EQ(camera->parent(), first.root->transform());
  EXPECT_EQ(Rear()->activePlayerVehicle.Get(), second.controller);
}

TEST_F(CarUiTest, AStoredRearViewChoiceSwitchesTheRearViewOnWhenTheCameraIsAttached) {
  engine::PlayerPrefs::SetInt("BackSideCamera", 1);
  engine::GameObject* other = engine::GameObject::Create("OtherUI");
  // The fixture's bar was made while the store was empty, so a new one is needed to pick up the 1
  // written above.
  CarUiManager* bar = CarUiBuilder::Build(other->transform(), nullptr);
  ASSERT_TRUE(bar->backSideCameraSaves);
  EXPECT_FALSE(ui->backSideCameraSaves) << "read when the bar is made";
  // Having read the choice, the bar acts on it only when a player car turns up and the rear camera
  // is attached, so the car comes after the bar.
  Drive();
  EXPECT_TRUE(CarUiManager::IsBackSideCameraOn());
  EXPECT_TRUE(bar->_rawImage->activeSelf());
}

TEST_F(CarUiTest, ARearViewLeftOnByTheLastSceneDoesNotSwallowTheFirstPressOfTheNext) {
  Drive();
  ui->EnableBacksideCamera();  // as a chase switches it on, storing nothing
  ASSERT_TRUE(CarUiManager::IsBackSideCameraOn());
  engine::GameObject* next = engine::GameObject::Create("NextSceneUI");
  // IsBackSideCameraOn is static and so shared by both bars. Making the new bar has to reset it,
  // because the flag would otherwise outlive the scene that set it.
  CarUiManager* bar = CarUiBuilder::Build(next->transform(), nullptr);
  EXPECT_FALSE(CarUiManager::IsBackSideCameraOn()) << "the new scene's rear camera starts off";
  // With a flag still on, this press would count as switching off and store 0; from the reset
  // state it switches on and stores 1.
  CarUiTest::Press(bar->backSidecameraBtn.Get());
  EXPECT_TRUE(CarUiManager::IsBackSideCameraOn());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BackSideCamera"), 1);
}

// ---- indicators ----

TEST_F(CarUiTest, OnlyOneOfLeftRightAndHazardIsOnAndOnlyItsButtonBlinks) {
  CarParts car = Drive();
  CarUiTest::Press(ui->leftIndicator.Get());
  // Pressed while the left indicator is on. The right one must put it out in the car's lights and
  // also stop its blinking, which would otherwise go on colouring the left button.
  CarUiTest::Press(ui->rightIndicator.Get());
  EXPECT_FALSE(car.lights->indicatorsLeft);
  EXPECT_TRUE(car.lights->indicatorsRight);
  EXPECT_EQ(Tint(ui->leftIndicator), Color::white());
  // The blink starts red and changes every half second of game time.
  std::vector<Color> right;
  for (int i = 0; i < 4; ++i) {
    // The colour is taken before time moves on, so the samples fall at about 0, 0.5, 1.0 and 1.5
    // s: red, white, red, white.
    right.push_back(Tint(ui->rightIndicator));
    Seconds(0.5f, kFrame);
  }
  EXPECT_EQ(right, (std::vector<Color>{Color::red(), Color::white(), Color::red(), Color::white()}));
  EXPECT_EQ(Tint(ui->leftIndicator), Color::white()) << "the left routine was stopped";

  // The hazard lights have their own flag, indicatorsAll; left and right are both expected to be
  // false while it is set.
  CarUiTest::Press(ui->emergencyIndicator.Get());
  EXPECT_TRUE(car.lights->indicatorsAll);
  EXPECT_FALSE(car.lights->indicatorsLeft);
  EXPECT_FALSE(car.lights->indicatorsRight);
  // One frame passes before the colours are read, leaving the hazard button in its lit half and
  // the right button back at white.
  Tick(kFrame);
  EXPECT_EQ(Tint(ui->emergencyIndicator), CarUiManager::Yellow());
  EXPECT_EQ(Tint(ui->rightIndicator), Color::white());
  Seconds(0.5f, kFrame);
  EXPECT_EQ(Tint(ui->emergencyIndicator), Color::white());
  EXPECT_EQ(Tint(ui->rightIndicator), Color::white());

  CarUiTest::Press(ui->emergencyIndicator.Get());
  EXPECT_FALSE(car.lights->indicatorsAll);
  Seconds(1.0f, kFrame);
  EXPECT_EQ(Tint(ui->emergencyIndicator), Color::white()) << "switched off, it no longer blinks";
}

// ---- teleport ----

TEST_F(CarUiTest, ATeleportLocksTheButtonForFourSecondsOfGameTime) {
  Drive();
  CarUiTest::Press(ui->teleportBtn.Get());
  EXPECT_FALSE(ui->teleportBtn->interactable());
  // Seconds counts wall time, so at half scale the first 4.0 s give 2.0 s of game time and the
  // next 4.1 s bring it to 4.05, just past the four-second lock.
  engine::Time::SetTimeScale(0.5f);
  Seconds(4.0f, kFrame);
  EXPECT_FALSE(ui->teleportBtn->interactable()) << "four seconds of wall time are two of game time";
  Seconds(4.1f, kFrame);
  EXPECT_TRUE(ui->teleportBtn->interactable());

  // Reached again while locked, the lock starts over.
  engine::Time::SetTimeScale(1.0f);
  ui->Teleport();
  Seconds(3.0f, kFrame);
  // This second call comes 3 s into the first lock. After 2 more seconds the first would have run
  // out, at 5 s, but the new one is only half done; 2.1 s later it stands at 4.1 s and the button
  // is free.
  ui->Teleport();
  Seconds(2.0f, kFrame);
  EXPECT_FALSE(ui->teleportBtn->interactable());
  Seconds(2.1f, kFrame);
  EXPECT_TRUE(ui->teleportBtn->interactable());
}

TEST_F(CarUiTest, InFreeRoamTheTeleportPutsThePlayerCarBackAtASpawnPoint) {
  CarParts car = Drive({0.0f, 0.6f, 0.0f});
  engine::GameObject* spawn = engine::GameObject::Create("Spawn");
  spawn->transform()->SetPosition({50.0f, 0.0f, 100.0f});
  auto* freeRoam = engine::GameObject::Create("FreeRoom")->AddComponent<FreeRoomController>();
  freeRoam->spawnLocation.emplace_back(spawn->transform());
  // The bar looks the free-roam controller up when it is made.
  CarUiManager* bar = CarUiBuilder::Build(engine::GameObject::Create("OtherUI")->transform(), nullptr);
  ASSERT_EQ(bar->roomController.Get(), freeRoam);
  CarUiTest::Press(bar->teleportBtn.Get());
  // Read with no frame in between, so the car has to be moved by the press itself and not by a
  // later update.
  const glm::vec3 at = car.root->transform()->position();
  EXPECT_NEAR(at.x, 50.0f, 1e-3f);
  EXPECT_NEAR(at.z, 100.0f, 1e-3f);
  // The spawn point lies at height 0, so the expected height is the lift alone.
  EXPECT_NEAR(at.y, FreeRoomController::RespawnLift, 1e-3f) << "on the ground below the point";
  EXPECT_FALSE(bar->teleportBtn->interactable());
}

// ---- driving aids and handling presets ----

TEST_F(CarUiTest, AidButtonsFlipTheCarsStabilityAidsAndDrawThemToMatch) {
  CarParts car = Drive();
  ASSERT_NE(car.stability, nullptr);
  // Each press is a flip, so the expected results below hold only if all three aids start on.
  ASSERT_TRUE(car.stability->ESP && car.stability->ABS && car.stability->TCS);
  CarUiTest::Press(ui->espImage.Get());
  CarUiTest::Press(ui->tcsImage.Get());
  EXPECT_FALSE(car.stability->ESP);
  // ABS is left unpressed as the control: its flag and its sprite must not move when its
  // neighbours change.
  EXPECT_TRUE(car.stability->ABS);
  EXPECT_FALSE(car.stability->TCS);
  EXPECT_EQ(ui->espImage->sprite(), ui->inactiveSprite);
  EXPECT_EQ(ui->espText->color(), Color::white());
  EXPECT_EQ(ui->absImage->sprite(), ui->activeSprite);
  CarUiTest::Press(ui->espImage.Get());
  // A second press brings ESP back, with the active sprite and black text where the inactive look
  // has white.
  EXPECT_TRUE(car.stability->ESP);
  EXPECT_EQ(ui->espImage->sprite(), ui->activeSprite);
  EXPECT_EQ(ui->espText->color(), Color::black());
}

TEST_F(CarUiTest, PresetButtonsSwitchTheKitsBehaviourAndShowWhichPresetIsOn) {
  Drive();
  struct Case {
    const char* press;  // "drift" or "arcade"
    int behaviour;
    bool driftOn, arcadeOn;
  };
  // The rows run in order on one bar, each starting from the behaviour the row before left. A
  // preset pressed while off selects its own number, 1 for drift and 3 for arcade; pressed while
  // on it falls back to 2, where neither is drawn active. Rows four and five go straight from one
  // preset to the other without passing through 2.
  const std::vector<Case> cases{{"drift", 1, true, false},  {"drift", 2, false, false},
                                {"arcade", 3, false, true}, {"drift", 1, true, false},
                                {"arcade", 3, false, true}, {"arcade", 2, false, false}};
  for (const Case& c : cases) {
    CarUiTest::Press(std::string(c.press) == "drift" ? ui->driftImage.Get() : ui->arcadeImage.Get());
    SCOPED_TRACE(std::string(c.press) + " to " + std::to_string(c.behaviour));
    EXPECT_EQ(Kestro_Settings::Instance()->behaviorSelectedIndex, c.behaviour);
    // Both fields follow the selected behaviour whichever button was pressed, so
    // currentBehaviorArcade is 1 after a drift press, not only set by the arcade button.
    EXPECT_EQ(ui->currentBehavior, c.behaviour);
    EXPECT_EQ(ui->currentBehaviorArcade, c.behaviour);
    EXPECT_EQ(ui->driftImage->sprite(), c.driftOn ? ui->activeSprite : ui->inactiveSprite);
    EXPECT_EQ(ui->arcadeImage->sprite(), c.arcadeOn ? ui->activeSprite : ui->inactiveSprite);
  }
}

// ---- hiding the HUD ----

TEST_F(CarUiTest, HideAllFadesTheHudSkippingEmptyEntriesAndShowAllPutsEverythingBack) {
  // A default-made entry refers to nothing. Hiding and showing walk these lists and have to pass
  // over such entries; the loops below skip them for the same reason.
  ui->allCanvasDataAlpha.emplace_back();
  ui->canvasBtn.emplace_back();
  const glm::vec2 start = ui->topSliderBtn->anchoredPosition();
  auto* sliderGroup = ui->topSliderBtn->GetComponent<engine::ui::CanvasGroup>();

  CarUiTest::Press(ui->canvasHideImage.Get());
  EXPECT_TRUE(ui->_statusCanvas);
  for (const auto& group : ui->allCanvasDataAlpha) {
    if (group) {
      EXPECT_EQ(group->alpha(), 0.0f);
    }
  }
  EXPECT_FALSE(ui->teleportBtn->gameObject()->activeSelf());
  EXPECT_EQ(ui->topSliderBtn->anchoredPosition(), ui->fakePosTopSliderBtn->anchoredPosition());
  // The slider button is moved and dimmed to half, not faded out like the groups in the list.
  EXPECT_EQ(sliderGroup->alpha(), 0.5f);
  EXPECT_EQ(ui->canvasHideImage->sprite(), ui->activeSprite);

  // The same button works both ways, so _statusCanvas decides whether a press hides or shows.
  CarUiTest::Press(ui->canvasHideImage.Get());
  EXPECT_FALSE(ui->_statusCanvas);
  for (const auto& group : ui->allCanvasDataAlpha) {
    if (group) {
      EXPECT_EQ(group->alpha(), 1.0f);
    }
  }
  EXPECT_TRUE(ui->teleportBtn->gameObject()->activeSelf());
  EXPECT_EQ(ui->topSliderBtn->anchoredPosition(), start);
  EXPECT_EQ(sliderGroup->alpha(), 1.0f);
  EXPECT_EQ(ui->canvasHideImage->sprite(), ui->inactiveSprite);
}

TEST_F(CarUiTest, TheDronePanelsHideButtonFadesThePanelsAndNamePlatesAndStaysReachable) {
  ASSERT_TRUE(ui->nickMat);
  // The raw pointer is kept so that the same group can be followed while HideCanvas moves it from
  // one parent to another.
  engine::ui::CanvasGroup* hide = ui->hideBtn.Get();
  ui->HideCanvas();
  EXPECT_TRUE(ui->_hided);
  for (const auto& group : ui->offPanelsDrone) EXPECT_EQ(group->alpha(), 0.0f);
  // Name plates are faded through the alpha of their material's face colour, not through a canvas
  // group.
  EXPECT_EQ(ui->nickMat->GetColor("_FaceColor").a, 0.0f);
  // The button keeps a quarter of its opacity, so it can still be found to bring the panels back.
  EXPECT_EQ(hide->alpha(), 0.25f);
  EXPECT_EQ(hide->transform()->parent(), ui->transform()) << "out from under the faded panels";
  EXPECT_FALSE(ui->topSliderBtn->gameObject()->activeSelf());

  ui->HideCanvas();  // pressed again, it shows them
  EXPECT_FALSE(ui->_hided);
  for (const auto& group : ui->offPanelsDrone) EXPECT_EQ(group->alpha(), 1.0f);
  EXPECT_EQ(ui->nickMat->GetColor("_FaceColor").a, 1.0f);
  EXPECT_EQ(hide->alpha(), 1.0f);
  // Showing has to undo the move as well as the alpha; left under the bar, the button would no
  // longer belong to the drone panel.
  EXPECT_EQ(hide->transform()->parent(), ui->panelDrone->transform());
  EXPECT_TRUE(ui->topSliderBtn->gameObject()->activeSelf());
}

// ---- start ----

TEST_F(CarUiTest, WithoutARoomTheStartStopsAfterTheOnlineAndOfflineButtons) {
  // The bar started in the first frame, before any room.
  EXPECT_TRUE(log().Contains("Some Problem whit room"));
  EXPECT_FALSE(ui->chatBtn->activeSelf());
  EXPECT_FALSE(ui->playerListBtn->activeSelf());
  EXPECT_TRUE(ui->arcadeInput->activeSelf());
  // Green is what the start gives the headlight button once there is a room, so any other colour
  // here shows that the start ended before that step.
  EXPECT_NE(Tint(ui->lightCar), Color::green());
}

// One situation a bar can start in. The test works out its expectations from these fields, so a
// new row needs no code of its own as long as the same rules hold for it.
struct StartCase {
  const char* name;
  bool online;
  ModeType mode;
  const char* password;  // null: no property
  bool drift;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StartCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class CarUiStartTest : public CarUiTest, public ::testing::WithParamInterface<StartCase> {
 protected:
  // The parameters go in before the base SetUp, because that call already builds a bar and runs
  // its first frame.
  void SetUp() override {
    const StartCase& c = GetParam();
    AdditionalParamsService::SetItsOnline(c.online);
    AdditionalParamsService::SetMode(c.mode);
    driftTrace = c.drift;
    CarUiTest::SetUp();
  }
  // A second bar made once the room is there, as a scene loaded in a room has it.
  CarUiManager* BarInRoom() {
    mp::Network::SetOfflineMode(true);
    mp::RoomOptions options;
    // A null password leaves the property out, while an empty string stores it as empty. The two
    // cases reach the bar differently but are both expected to hide the drone button.
    if (GetParam().password != nullptr) options.customRoomProperties.Set("password", GetParam().password);
    mp::Network::CreateRoom("room", options);
    Step();
    engine::GameObject* other = engine::GameObject::Create("OtherUI");
    CarUiManager* bar = CarUiBuilder::Build(other->transform(), nullptr, GetParam().drift);
    // Runs the new bar's start, this time with the room already there.
    Step();
    return bar;
  }
};

TEST_P(CarUiStartTest, TheStartSetsTheBarForTheRoomTheModeAndTheMap) {
  const StartCase& c = GetParam();
  CarUiManager* bar = BarInRoom();
  ASSERT_NE(mp::Network::CurrentRoom(), nullptr);
  EXPECT_EQ(bar->arcadeInput->activeSelf(), !c.online);
  EXPECT_EQ(bar->chatBtn->activeSelf(), c.online);
  EXPECT_EQ(bar->playerListBtn->activeSelf(), c.online);
  EXPECT_EQ(Tint(bar->lightCar), Color::green());
  // Only a room with a password that is not empty shows the drone button; of the cases below that
  // is OnlineWithPassword alone.
  const bool withPassword = c.password != nullptr && !std::string(c.password).empty();
  EXPECT_EQ(bar->droneImage->gameObject()->activeSelf(), withPassword);
  const Kestro_Settings* settings = Kestro_Settings::Instance();
  // A drift map starts in behaviour 1, the drift preset, with ESP drawn as off; other maps start
  // in 2, where no preset is on.
  EXPECT_EQ(settings->behaviorSelectedIndex, c.drift ? 1 : 2);
  EXPECT_EQ(bar->driftImage->sprite(), c.drift ? bar->activeSprite : bar->inactiveSprite);
  EXPECT_EQ(bar->espImage->sprite(), c.drift ? bar->inactiveSprite : bar->activeSprite);
  const bool chase = c.mode == ModeType::Chase;
  // In the chase the button is locked from the start, without a teleport having been made.
  EXPECT_EQ(bar->teleportBtn->interactable(), !chase);
  // Nothing is stored: only the chase switches the rear view on when it is attached.
  Drive();
  EXPECT_EQ(CarUiManager::IsBackSideCameraOn(), chase);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rooms, CarUiStartTest,
    ::testing::Values(StartCase{"OfflineFreeRoam", false, ModeType::Offline, nullptr, false},
                      StartCase{"OnlineWithPassword", true, ModeType::Online, "1234", false},
                      StartCase{"EmptyPassword", true, ModeType::Online, "", false},
                      StartCase{"DriftMap", false, ModeType::Offline, nullptr, true},
                      StartCase{"Chase", false, ModeType::Chase, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- drone ----

// The scene as the drone panel meets it: the game controller with its chase camera and a
// drone (a body without gravity), the vehicle canvas and its touch pad, and the bar.
class CarUiDroneTest : public CarUiTest {
 protected:
  // The base builds the bar last, so the game controller, the vehicle canvas and the drone already
  // exist when it is made.
  void BuildScene() override {
    Kestro_SceneManager::Instance()->registerLastVehicleAsPlayer = false;
    game = engine::GameObject::Create("GameController")->AddComponent<GameController>();
    game->mainCarCamera = CameraRigBuilder::Build();
    game->cameraBtn = engine::GameObject::Create("CameraButton");
    vehicleUi = VehicleCanvasBuilder::Build().manager;
    engine::GameObject* droneObject = engine::GameObject::Create("Drone");
    auto* body = droneObject->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    game->drone = droneObject->AddComponent<DroneController>();
    // The drone waits inactive; Drone() has to switch it on and OffDrone() off again, which is how
    // the tests tell flying from landed.
    droneObject->SetActive(false);
    CarUiTest::BuildScene();
  }
  // The fake client is installed before the analytics start, and the gate is given a good result,
  // all ahead of the scene. Events raised by the bar can then be counted in the fake.
  void SetUp() override {
    fake = std::make_shared<platform::FakeAnalyticsClient>();
    platform::FakeAnalyticsClient::Install(fake);
    FirebaseAnalytic::Start();
    FirebaseGate::OnResult(true, "Available");
    CarUiTest::SetUp();
  }
  // Counts events by exact name, so a launch reported twice shows as 2 and does not pass as merely
  // sent.
  int Sent(const std::string& name) const {
    int count = 0;
    for (const auto& e : fake->events()) count += e.name == name ? 1 : 0;
    return count;
  }
  DroneController* Drone() const { return game->drone.Get(); }

  std::shared_ptr<platform::FakeAnalyticsClient> fake;
  GameController* game = nullptr;
  Kestro_UIManager* vehicleUi = nullptr;
};

TEST_F(CarUiDroneTest, LaunchingAndLandingTheDroneSwapsTheBarsPanelsAndUndoesAHiddenHud) {
  Drive();
  // Drive registers the car with Kestro_SceneManager; the linker's local player is a separate
  // reference and is set here by hand.
  linker->localPlayer = Kestro_SceneManager::Instance()->activePlayerVehicle->GetComponent<CarRoot>();
  ui->Drone();
  EXPECT_TRUE(Drone()->gameObject()->activeSelf());
  EXPECT_EQ(Sent("DroneLaunch"), 1);
  EXPECT_TRUE(ui->panelDrone->activeSelf());
  EXPECT_TRUE(vehicleUi->touchPad->activeSelf());
  EXPECT_FALSE(ui->playerList->activeSelf());
  EXPECT_FALSE(game->cameraBtn->activeSelf());
  EXPECT_EQ(ui->droneImage->sprite(), ui->activeDroneImage);

  CarUiTest::Press(ui->canvasHideImage.Get());  // the HUD hidden while flying
  // This is the second of two independent ways to hide things: the press above sets _statusCanvas,
  // this call sets _hided. Landing has to clear both, or the player would be left with a faded
  // HUD.
  ui->HideCanvas();
  ui->OffDrone();
  EXPECT_FALSE(Drone()->gameObject()->activeSelf());
  EXPECT_FALSE(ui->_statusCanvas);
  EXPECT_FALSE(ui->_hided);
  EXPECT_EQ(ui->allCanvasDataAlpha.front()->alpha(), 1.0f);
  EXPECT_FALSE(ui->panelDrone->activeSelf());
  EXPECT_FALSE(vehicleUi->touchPad->activeSelf());
  EXPECT_FALSE(ui->playerList->activeSelf()) << "offline there is no players list";
  EXPECT_TRUE(game->cameraBtn->activeSelf());
  EXPECT_EQ(ui->droneImage->sprite(), ui->inactiveDroneImage);
  // Still one: landing reports no launch of its own.
  EXPECT_EQ(Sent("DroneLaunch"), 1);

  ui->OffDrone();  // landed already: nothing to do
  EXPECT_FALSE(Drone()->gameObject()->activeSelf());
}

TEST_F(CarUiDroneTest, TheDronePanelsControlsSetTheDronesSpeedResetTheSlidersAndLiftTheBody) {
  // Each call switches between two speeds, 3 and 1, and the button's sprite shows which is on.
  ui->ChangeSpeedDrone();
  EXPECT_EQ(Drone()->speed, 3.0f);
  EXPECT_EQ(ui->droneSpeedImage->sprite(), ui->activeDroneImage);
  ui->ChangeSpeedDrone();
  EXPECT_EQ(Drone()->speed, 1.0f);
  EXPECT_EQ(ui->droneSpeedImage->sprite(), ui->inactiveDroneImage);

  int fovChanges = 0;
  ui->fovSliderNew->onValueChanged.AddListener([&] { ++fovChanges; });
  // These values all differ from the ones a reset gives (0, 60, 5 and 6), so a slider the reset
  // missed would show.
  ui->rotSlider->SetValue(90.0f);
  ui->fovSlider->SetValue(30.0f);
  ui->speedSlider->SetValue(9.0f);
  ui->sensSlider->SetValue(2.0f);
  // Here value is a plain field and assigning it raises no event. The single change counted below
  // therefore comes from the reset.
  ui->fovSliderNew->value = 25.0f;
  ui->ResetSliderValue();
  EXPECT_EQ(ui->rotSlider->value(), 0.0f);
  EXPECT_EQ(ui->fovSlider->value(), 60.0f);
  EXPECT_EQ(ui->speedSlider->value(), 5.0f);
  EXPECT_EQ(ui->sensSlider->value(), 6.0f);
  EXPECT_EQ(Drone()->speed, 5.0f) << "the speed slider's binding passes the value on";
  EXPECT_EQ(Drone()->sensitivity, 6.0f);
  EXPECT_EQ(ui->fovSliderNew->value, 60.0f);
  EXPECT_EQ(fovChanges, 1);

  // The drone was made inactive, so it is switched on before the frame in which its body is to
  // move.
  Drone()->gameObject()->SetActive(true);
  ui->heightSliderNew->value = 2.0f;
  ui->ChangeHeight(ui->heightSliderNew.Get());
  Step();
  // The body has no gravity, so after the step the upward speed is just the slider's 2.0.
  EXPECT_NEAR(Drone()->GetComponent<engine::Rigidbody>()->velocity().y, 2.0f, 1e-4f)
      << "a change of velocity, whatever the mass";
}

TEST_F(CarUiDroneTest, CarControlsWhileFlyingSwapWithTheDronesStickAndSliders) {
  // The first call hands the controls to the car and hides the drone's stick and both sliders; the
  // second gives them back.
  ui->OnCarInput();
  EXPECT_TRUE(ui->_statusCarInput);
  EXPECT_FALSE(ui->droneJoystick->activeSelf());
  EXPECT_FALSE(ui->fovSliderNew->gameObject()->activeSelf());
  EXPECT_FALSE(ui->heightSliderNew->gameObject()->activeSelf());
  EXPECT_EQ(ui->carInputImage->sprite(), ui->activeDroneImage);
  ui->OnCarInput();
  EXPECT_TRUE(ui->droneJoystick->activeSelf());
  EXPECT_TRUE(ui->fovSliderNew->gameObject()->activeSelf());
  EXPECT_TRUE(ui->heightSliderNew->gameObject()->activeSelf());
  EXPECT_EQ(ui->carInputImage->sprite(), ui->inactiveDroneImage);
}

// Runs on the plain fixture, whose scene has no game controller and no drone. The calls must cope
// with that and leave the panel closed and the target state unset.
TEST_F(CarUiTest, WithoutADroneTheDroneButtonsDoNothing) {
  Drive();
  ui->Drone();
  ui->OffDrone();
  ui->LookTarget();
  EXPECT_FALSE(ui->panelDrone->activeSelf());
  EXPECT_FALSE(ui->_statusTarget);
}

}  // namespace
}  // namespace tarn
