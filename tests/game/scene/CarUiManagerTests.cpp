// The driving HUD's button bar as the scene builder lays it out: each button pressed
// through its binding, on the authored car registered as the player's.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/AdditionalParamsService.h"
#include "game/scene/BackSideCamera.h"
#include "game/scene/CarUiBuilder.h"
#include "game/scene/CarUiManager.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/Kestro_Stability.h"
#include "platform/multiplayer/Network.h"
#include "support/DrivingScene.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using engine::Color;

// Frame length for the tests that depend on time: half a second is 30 of these frames.
constexpr float kFrame = 1.0f / 60.0f;

// Holds a scene with the button bar but no player car; a test that needs one calls Drive. The bar
// and the cars belong to the scene, and the fixture only points to them.
class CarUiTest : public test::DrivingSceneTest {
 protected:
  void SetUp() override {
    // The preferences are wiped before the base class builds the scene, because the bar reads the
    // stored rear view choice when it is made. The Step afterwards lets the bar start, at a time
    // when there is no room yet.
    engine::PlayerPrefs::DeleteAll();
    DrivingSceneTest::SetUp();
    Step();
  }
  void BuildScene() override {
    // Only the test makes a car the player's.
    Kestro_SceneManager::Instance()->registerLastVehicleAsPlayer = false;
    engine::GameObject* mainUi = engine::GameObject::Create("MainUI");
    ui = CarUiBuilder::Build(mainUi->transform(), nullptr, driftTrace);
  }
  // The authored car as the player's, and a frame for the kit to announce it.
  CarParts Drive(const glm::vec3& at = {0.0f, 0.6f, 0.0f},
                 const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    CarParts car = SpawnCar(at, test::CarOwner::Local, rotation);
    Kestro_SceneManager::Instance()->RegisterPlayer(car.controller);
    Step();
    return car;
  }
  void JoinOfflineRoom() {
    // Offline mode is switched on first, so that joining needs no connection.
    mp::Network::SetOfflineMode(true);
    mp::Network::JoinRandomRoom();
  }
  // Raises the button's click event itself, so a test covers the binding made by the builder and
  // not just the method behind it.
  static void Press(const engine::Component* on) { on->GetComponent<engine::ui::Button>()->onClick.Invoke(); }
  static void Press(const engine::GameObject* on) {
    on->GetComponent<engine::ui::Button>()->onClick.Invoke();
  }
  static Color Tint(const engine::Ref<engine::ui::Image>& image) { return image->color(); }
  BackSideCamera* Rear() const { return engine::FindObjectOfType<BackSideCamera>(true); }

  // BuildScene hands this to the builder, so a derived fixture has to set it before it calls
  // CarUiTest::SetUp.
  bool driftTrace = false;
  CarUiManager* ui = nullptr;
};

// ---- headlights ----

TEST_F(CarUiTest, HeadlightPressesFromTheStartGoHighBeamOffLowBeamAndRoundAgain) {
  JoinOfflineRoom();
  CarParts car = Drive();
  // This local type hides the fixture's Press function, which is why the call below is written as
  // CarUiTest::Press.
  struct Press {
    bool low, high;
    Color icon;
  };
  // The cycle has three states: both beams with a blue icon, none with white, low beam alone with
  // green. It is entered at high beam, so rows four and five repeat rows one and two.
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
  // The index must not move on a press that reached no car, or the first press with a car would
  // enter the cycle at the wrong state.
  EXPECT_EQ(ui->_indexLight, 1);
  EXPECT_FALSE(CarUiManager::IsBackSideCameraOn());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("BackSideCamera"));
}

// ---- rear view ----

TEST_F(CarUiTest, TogglingTheRearViewStoresTheChoiceAndSwitchesTheCameraAndPicture) {
  Drive();
  BackSideCamera* rear = Rear();
  ASSERT_NE(rear, nullptr);
  engine::Camera* camera = rear->_camera.Get();
  ASSERT_NE(camera, nullptr);
  // Nothing is stored after SetUp, so the camera starts switched off even though a player car is
  // there.
  EXPECT_FALSE(camera->enabled());

  CarUiTest::Press(ui->backSidecameraBtn.Get());
  EXPECT_TRUE(CarUiManager::IsBackSideCameraOn());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BackSideCamera"), 1);
  EXPECT_TRUE(camera->enabled());
  EXPECT_TRUE(ui->_rawImage->activeSelf());
  EXPECT_EQ(ui->backSidecameraBtn->GetComponent<engine::ui::Image>()->color(), CarUiManager::Yellow());

  CarUiTest::Press(ui->backSidecameraBtn.Get());
  EXPECT_FALSE(CarUiManager::IsBackSideCameraOn());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BackSideCamera"), 0);
  EXPECT_FALSE(camera->enabled());
  EXPECT_FALSE(ui->_rawImage->activeSelf());
  EXPECT_EQ(ui->backSidecameraBtn->GetComponent<engine::ui::Image>()->color(), Color::white());

  // Called directly, without the button. The 0 that the second press stored has to survive it, so
  // the view can be on while the stored choice says off.
  ui->EnableBacksideCamera();
  EXPECT_TRUE(camera->enabled());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BackSideCamera"), 0)
      << "switching on without a press stores nothing";
}

// The car's rearmost point, measured in its own frame from a marker collider put
// behind everything else it has.
TEST_F(CarUiTest, TheRearCameraHangsBehindTheRearmostColliderOfEachNewPlayerCar) {
  // The car is moved and turned by 90 degrees so that its own axes differ from the world's; a rear
  // point measured in world axes would fail the checks below.
  CarParts first = Drive({10.0f, 0.6f, 5.0f}, engine::Euler(0.0f, 90.0f, 0.0f));
  engine::GameObject* tail = engine::GameObject::Create("Tail");
  tail->transform()->SetParent(first.root->transform(), false);
  // The box is 1.0 long around z = -3.5, so its rear face lies at -4.0. Its sideways shift of 0.3
  // must not pull the camera off the car's middle line.
  tail->transform()->SetLocalPosition({0.3f, 0.5f, -3.5f});
  tail->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.4f, 1.0f});
  CarParts second = SpawnCar({-20.0f, 0.6f, 40.0f});
  Step();

  // A change of player car is what moves the camera.
  int raised = 0;
  auto sub = BackSideCamera::OnBackSideCamera().Subscribe([&] { ++raised; });
  // The tail was added after the first car had become the player's, so the camera has not been
  // placed by it yet. Going to the second car and back makes the first one new again and raises
  // the event twice.
  Kestro_SceneManager::Instance()->RegisterPlayer(second.controller);
  Step();
  Kestro_SceneManager::Instance()->RegisterPlayer(first.controller);
  Step();
  EXPECT_EQ(raised, 2);
  engine::Transform* camera = Rear()->_camera->transform();
  EXPECT_EQ(camera->parent(), first.root->transform());
  EXPECT_NEAR(camera->localPosition().x, 0.0f, 1e-4f);
  EXPECT_NEAR(camera->localPosition().y, 0.8f, 1e-4f);
  // The rear face at -3.5 - 0.5 = -4.0, and 0.1 behind it so that the camera stays outside the
  // collider.
  EXPECT_NEAR(camera->localPosition().z, -4.0f - 0.1f, 1e-3f);
  EXPECT_EQ(Rear()->activePlayerVehicle.Get(), first.controller);

  // A car without colliders leaves the camera where it was; the event still comes.
  for (engine::Collider* collider : second.root->GetComponentsInChildren<engine::Collider>(true))
    collider->SetEnabled(false);
  Kestro_SceneManager::Instance()->RegisterPlayer(second.controller);
  Step();
  EXPECT_EQ(raised, 3);
  EXPECT_EQ(camera->parent(), first.root->transform());
  // The camera's parent and the remembered vehicle now differ: the new car is noted even though it
  // gave no rear point to hang the camera on.
  EXPECT_EQ(Rear()->activePlayerVehicle.Get(), second.controller);
}

TEST_F(CarUiTest, AStoredRearViewChoiceSwitchesTheRearViewOnWhenTheCameraIsAttached) {
  engine::PlayerPrefs::SetInt("BackSideCamera", 1);
  // The fixture's bar was made before the choice was stored, so a second bar is needed to read it.
  // The view itself comes on only when Drive brings a car for the camera.
  engine::GameObject* other = engine::GameObject::Create("OtherUI");
  CarUiManager* bar = CarUiBuilder::Build(other->transform(), nullptr);
  ASSERT_TRUE(bar->backSideCameraSaves);
  EXPECT_FALSE(ui->backSideCameraSaves) << "read when the bar is made";
  Drive();
  EXPECT_TRUE(CarUiManager::IsBackSideCameraOn());
  EXPECT_TRUE(bar->_rawImage->activeSelf());
}

// ---- indicators ----

TEST_F(CarUiTest, OnlyOneOfLeftRightAndHazardIsOnAndOnlyItsButtonBlinks) {
  CarParts car = Drive();
  CarUiTest::Press(ui->leftIndicator.Get());
  CarUiTest::Press(ui->rightIndicator.Get());
  // The second press both lights the right side and puts out the left; no press on the left button
  // is needed for that.
  EXPECT_FALSE(car.lights->indicatorsLeft);
  EXPECT_TRUE(car.lights->indicatorsRight);
  EXPECT_EQ(Tint(ui->leftIndicator), Color::white());
  // The blink starts red and changes every half second of game time.
  std::vector<Color> right;
  // Each colour is read before time moves on, so the samples fall at 0, 0.5, 1.0 and 1.5 s after
  // the press, and the loop ends at 2.0 s.
  for (int i = 0; i < 4; ++i) {
    right.push_back(Tint(ui->rightIndicator));
    Seconds(0.5f, kFrame);
  }
  EXPECT_EQ(right, (std::vector<Color>{Color::red(), Color::white(), Color::red(), Color::white()}));
  EXPECT_EQ(Tint(ui->leftIndicator), Color::white()) << "the left routine was stopped";

  CarUiTest::Press(ui->emergencyIndicator.Get());
  EXPECT_TRUE(car.lights->indicatorsAll);
  EXPECT_FALSE(car.lights->indicatorsLeft);
  EXPECT_FALSE(car.lights->indicatorsRight);
  Tick(kFrame);
  EXPECT_EQ(Tint(ui->emergencyIndicator), CarUiManager::Yellow());
  // By the pattern above the right button would be red at this point, so white shows that stopping
  // its blink also puts the colour back.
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
  engine::Time::SetTimeScale(0.5f);
  Seconds(4.0f, kFrame);
  EXPECT_FALSE(ui->teleportBtn->interactable()) << "four seconds of wall time are two of game time";
  // The first 4 s of wall time gave 2 s of game time and these 4.1 s give 2.05, together 4.05,
  // just past the lock.
  Seconds(4.1f, kFrame);
  EXPECT_TRUE(ui->teleportBtn->interactable());
}

// ---- driving aids and handling presets ----

TEST_F(CarUiTest, AidButtonsFlipTheCarsStabilityAidsAndDrawThemToMatch) {
  CarParts car = Drive();
  ASSERT_NE(car.stability, nullptr);
  // All three aids have to be on at the start, so that a single press means off below. ABS is
  // never pressed and shows that the buttons do not affect each other.
  ASSERT_TRUE(car.stability->ESP && car.stability->ABS && car.stability->TCS);
  CarUiTest::Press(ui->espImage.Get());
  CarUiTest::Press(ui->tcsImage.Get());
  EXPECT_FALSE(car.stability->ESP);
  EXPECT_TRUE(car.stability->ABS);
  EXPECT_FALSE(car.stability->TCS);
  // An aid that is on has the active sprite and black text, one that is off the inactive sprite
  // and white text.
  EXPECT_EQ(ui->espImage->sprite(), ui->inactiveSprite);
  EXPECT_EQ(ui->espText->color(), Color::white());
  EXPECT_EQ(ui->absImage->sprite(), ui->activeSprite);
  CarUiTest::Press(ui->espImage.Get());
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
  // The rows run on one scene, each from the state the last one left. Preset 1 is drift, 3 is
  // arcade and 2 is neither: pressing the preset that is on goes back to 2, pressing the other one
  // switches straight to it.
  const std::vector<Case> cases{{"drift", 1, true, false},  {"drift", 2, false, false},
                                {"arcade", 3, false, true}, {"drift", 1, true, false},
                                {"arcade", 3, false, true}, {"arcade", 2, false, false}};
  for (const Case& c : cases) {
    CarUiTest::Press(std::string(c.press) == "drift" ? ui->driftImage.Get() : ui->arcadeImage.Get());
    SCOPED_TRACE(std::string(c.press) + " to " + std::to_string(c.behaviour));
    EXPECT_EQ(Kestro_Settings::Instance()->behaviorSelectedIndex, c.behaviour);
    // The bar keeps the index in two fields of its own; both have to follow the settings whichever
    // button was pressed.
    EXPECT_EQ(ui->currentBehavior, c.behaviour);
    EXPECT_EQ(ui->currentBehaviorArcade, c.behaviour);
    EXPECT_EQ(ui->driftImage->sprite(), c.driftOn ? ui->activeSprite : ui->inactiveSprite);
    EXPECT_EQ(ui->arcadeImage->sprite(), c.arcadeOn ? ui->activeSprite : ui->inactiveSprite);
  }
}

// ---- hiding the HUD ----

TEST_F(CarUiTest, HideAllFadesTheHudSkippingEmptyEntriesAndShowAllPutsEverythingBack) {
  // Empty references are added to both lists; hiding and showing have to step over them, and so do
  // the loops below.
  ui->allCanvasDataAlpha.emplace_back();
  ui->canvasBtn.emplace_back();
  // Taken before the press, because hiding moves the slider button to the place of
  // fakePosTopSliderBtn and showing has to bring it back here.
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
  // The slider button is only dimmed to half, while the groups in the list go to 0.
  EXPECT_EQ(sliderGroup->alpha(), 0.5f);
  EXPECT_EQ(ui->canvasHideImage->sprite(), ui->activeSprite);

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
  // The name plates fade through the alpha of this material's face colour and not through a canvas
  // group, so the checks below need the material to exist.
  ASSERT_TRUE(ui->nickMat);
  engine::ui::CanvasGroup* hide = ui->hideBtn.Get();
  ui->HideCanvas();
  EXPECT_TRUE(ui->_hided);
  for (const auto& group : ui->offPanelsDrone) EXPECT_EQ(group->alpha(), 0.0f);
  EXPECT_EQ(ui->nickMat->GetColor("_FaceColor").a, 0.0f);
  // The button that undoes the hiding keeps a quarter of its alpha and moves out of the drone
  // panel, so that it can still be seen and pressed; the second call puts it back under the panel.
  EXPECT_EQ(hide->alpha(), 0.25f);
  EXPECT_EQ(hide->transform()->parent(), ui->transform()) << "out from under the faded panels";
  // Here the slider button is switched off altogether, whereas the hide-all button only moves and
  // dims it.
  EXPECT_FALSE(ui->topSliderBtn->gameObject()->activeSelf());

  ui->HideCanvas();  // pressed again, it shows them
  EXPECT_FALSE(ui->_hided);
  for (const auto& group : ui->offPanelsDrone) EXPECT_EQ(group->alpha(), 1.0f);
  EXPECT_EQ(ui->nickMat->GetColor("_FaceColor").a, 1.0f);
  EXPECT_EQ(hide->alpha(), 1.0f);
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
  // The green icon belongs to the part of the start that needs a room; a bar started inside one
  // does show it.
  EXPECT_NE(Tint(ui->lightCar), Color::green());
}

// One way of entering the scene. The online flag and the mode are separate inputs: the flag picks
// the input, chat and player list buttons, while Chase is the mode with effects of its own.
struct StartCase {
  const char* name;
  bool online;
  ModeType mode;
  const char* password;  // null: no property
  bool drift;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class CarUiStartTest : public CarUiTest, public ::testing::WithParamInterface<StartCase> {
 protected:
  void SetUp() override {
    const StartCase& c = GetParam();
    // The mode, the online flag and the drift choice must all be set before CarUiTest::SetUp,
    // which builds a bar and lets it start.
    AdditionalParamsService::SetItsOnline(c.online);
    AdditionalParamsService::SetMode(c.mode);
    driftTrace = c.drift;
    CarUiTest::SetUp();
  }
  // A second bar made once the room is there, as a scene loaded in a room has it.
  CarUiManager* BarInRoom() {
    mp::Network::SetOfflineMode(true);
    mp::RoomOptions options;
    // A null password leaves the property out, while an empty one sets it to "". The bar must
    // treat both as a room without a password.
    if (GetParam().password != nullptr) options.customRoomProperties.Set("password", GetParam().password);
    mp::Network::CreateRoom("room", options);
    // The room is given a frame to settle before the new bar is built, and the bar then gets one
    // of its own to start in.
    Step();
    engine::GameObject* other = engine::GameObject::Create("OtherUI");
    CarUiManager* bar = CarUiBuilder::Build(other->transform(), nullptr, GetParam().drift);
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
  // Only a property with text in it brings up the drone button, so "1234" shows it and "" does
  // not.
  const bool withPassword = c.password != nullptr && std::string(c.password).size() > 0;
  EXPECT_EQ(bar->droneImage->gameObject()->activeSelf(), withPassword);
  const Kestro_Settings* settings = Kestro_Settings::Instance();
  // A drift map starts on preset 1 and any other on 2, the preset with neither button lit. The
  // drift start also shows ESP as off.
  EXPECT_EQ(settings->behaviorSelectedIndex, c.drift ? 1 : 2);
  EXPECT_EQ(bar->driftImage->sprite(), c.drift ? bar->activeSprite : bar->inactiveSprite);
  EXPECT_EQ(bar->espImage->sprite(), c.drift ? bar->inactiveSprite : bar->activeSprite);
  const bool chase = c.mode == ModeType::Chase;
  EXPECT_EQ(bar->teleportBtn->interactable(), !chase);
  // Nothing is stored: only the chase switches the rear view on when it is attached.
  Drive();
  EXPECT_EQ(CarUiManager::IsBackSideCameraOn(), chase);
}

// The first row is the plain case, and the others vary the password, the map or the mode. The last
// argument names each test after its row; GoogleTest requires such names to be unique and without
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Rooms, CarUiStartTest,
    ::testing::Values(StartCase{"OfflineFreeRoam", false, ModeType::Offline, nullptr, false},
                      StartCase{"OnlineWithPassword", true, ModeType::Online, "1234", false},
                      StartCase{"EmptyPassword", true, ModeType::Online, "", false},
                      StartCase{"DriftMap", false, ModeType::Offline, nullptr, true},
                      StartCase{"Chase", false, ModeType::Chase, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarn
