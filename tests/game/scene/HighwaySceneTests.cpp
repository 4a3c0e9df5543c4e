// The straight maps' scenes as the game loads them: free roam starts by itself, the car
// spawns and drives, the world re-centres under it, and a wreck ends the run with the
// game-over panel paid once.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "engine/input/touch/TouchInput.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/base/GameplaySettings.h"
#include "game/base/TraceData.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/NetworkSetup.h"
#include "game/scene/HighwaySceneBuilder.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/scene/world/DroneController.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/TrafficContainer.h"
#include "game/traffic/TrafficPoolBuilder.h"
#include "game/ui/input/ControllerNavigation.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/settings/SliderNew.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/effects/BlobShadowSystem.h"
#include "game/vehicle/effects/CarBlobShadow.h"
#include "game/vehicle/hud/Kestro_UIManager.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

// Seconds per tick. Every frame count below builds on it: 50 frames are one second, and the
// 300-frame wait in Enter is 6 s of game time.
constexpr float kDt = 0.02f;
constexpr int kSunset = 5;

// Shared by the tests below: Enter brings a map up to a started run, and the subscription made in
// the constructor collects the scores of each death. A test may also call LoadScene itself when it
// needs the moments before the run has started.
class HighwaySceneTest : public test::AppFixture {
 protected:
  // The offline set-up comes before a scene loads, and the subscription too, so a death in the
  // first frames of a run would be recorded as well.
  HighwaySceneTest() {
    test::PrepareOfflineHighwayRun(app(), kDt);
    died = Tarn_GamePlayHandler::OnPlayerDied().Subscribe(
        [this](Tarn_PlayerHandler*, const RunScores& scores) { deaths.push_back(scores); });
  }

  // Loads the map's scene and plays until the car is on the road.
  Tarn_PlayerHandler* Enter(int sceneIndex = kSunset) {
    // The Linker is read straight after the load, before a tick, so the scene's objects must
    // already exist when LoadScene returns.
    engine::SceneManager::LoadScene(sceneIndex);
    handler = Linker::Instance()->Tarn_GamePlayHandler.Get();
    // The wait gives up after 300 frames, so a run that does not start makes the caller's check
    // fail instead of hanging the test.
    for (int frame = 0; frame < 300 && handler != nullptr && !handler->IsGameStarted(); ++frame) Tick(kDt);
    Tick(kDt);  // the car's start
    // Null when there is no handler or it has no car, which is why callers assert on the result
    // before using it.
    return handler != nullptr ? handler->Player() : nullptr;
  }

  // Points into the scene that Enter loaded last. Loading another scene without Enter does not
  // refresh it, so tests that do so go through the Linker instead.
  Tarn_GamePlayHandler* handler = nullptr;
  // One entry for each OnPlayerDied call, in order, so its size shows whether a death was reported
  // twice.
  std::vector<RunScores> deaths;
  // Declared after deaths and therefore destroyed before it, while the vector that the callback
  // writes to still exists.
  engine::Subscription died;
};

TEST_F(HighwaySceneTest, EveryStraightAndCircleMapHasItsSceneUnderItsName) {
  // The map table drives the test, so a map added to it is checked without a change to the loop
  // below.
  const auto traces = engine::Resources::Load<TraceData>(TraceData::AssetPath);
  std::vector<std::string> names;
  for (const TraceSettings& trace : traces->Traces)
    if (trace.TraceType == TraceType::Straight)
      names.push_back(HighwaySceneBuilder::SceneName(trace.TraceName));
  // Vectors compare element by element, so this fixes the order of the straight maps in the table
  // as well as their names.
  EXPECT_EQ(names, (std::vector<std::string>{"TarnFree", "TarnNight", "TarnSunset", "TarnMiami"}));
  for (const TraceSettings& trace : traces->Traces) {
    SCOPED_TRACE(ToString(trace.TraceName));
    // An equality, not an implication: a straight or circle map must be registered, and a map of
    // another type must not be registered by this set-up.
    EXPECT_EQ(engine::Application::Require().scenes().IsRegistered(trace.SceneIndex),
              trace.TraceType == TraceType::Straight || trace.TraceType == TraceType::Circle);
    // The drift maps' scenes come from their own builder.
    EXPECT_TRUE(trace.CanUseMap) << "every map has a scene, so every one is open";
  }
}

TEST_F(HighwaySceneTest, FreeRoamStartsByItselfAndTheCarDrivesOffInItsLane) {
  Tarn_PlayerHandler* player = Enter();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(log().Contains("Mode Initialized: Offline"));
  EXPECT_TRUE(log().Contains("[Scene] Loaded TarnSunset (5)"));
  CarRoot* car = player->carRoot.Get();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->key(), "Rio") << "nothing selected yet: the catalogue's first car";
  Linker* linker = Linker::Instance();
  EXPECT_EQ(linker->localPlayer.Get(), car);
  // The scene's own camera is off once the car has spawned, and the vehicle camera checked next
  // has the car as its target.
  EXPECT_FALSE(linker->sceneCamera->activeSelf());
  EXPECT_EQ(linker->Kestro_Camera->cameraTarget.playerVehicle.Get(), car->CarController());
  EXPECT_EQ(Kestro_SceneManager::Instance()->activePlayerVehicle.Get(), car->CarController());
  ASSERT_EQ(linker->GameController->Players().size(), 1u);
  EXPECT_EQ(handler->Players().size(), 1u) << "the car joins both lists";
  const glm::vec3 at = car->transform()->position();
  EXPECT_NEAR(at.x, 1.75f, 0.05f) << "a lane centre";
  // 20 m/s is 72 km/h, so the bound of 60 leaves room for the car to lose a little speed in the
  // first ticks.
  EXPECT_GT(car->CarController()->speed, 60.0f) << "it spawns rolling at 20 m/s";

  std::vector<float> lanes;
  for (const auto& lane : linker->LineTrafficManager->lines) lanes.push_back(lane->Origin().x);
  // Comparing floats exactly works here because multiples of 0.25 have an exact binary form. The
  // lanes lie 3.5 m apart, and the car's 1.75 is the third of them.
  EXPECT_EQ(lanes, (std::vector<float>{-5.25f, -1.75f, 1.75f, 5.25f}));
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list. The same line ends most tests here.
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

// The teleport button is the top menu's, where the R key looks for it while the menu is closed.
TEST_F(HighwaySceneTest, TheTeleportButtonSitsInTheTopMenu) {
  ASSERT_NE(Enter(), nullptr);
  const CarUiManager* hud = engine::FindObjectOfType<CarUiManager>(true);
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(hud->teleportBtn.Get(), nullptr);
  const MainUIController* mainUI = Linker::Instance()->MainUIController.Get();
  ASSERT_NE(mainUI, nullptr);
  ASSERT_NE(mainUI->TopMenuRect(), nullptr);
  EXPECT_TRUE(hud->teleportBtn->transform()->IsChildOf(mainUI->TopMenuRect()->transform()));
  EXPECT_TRUE(hud->teleportBtn->interactable());
  // The parent is what must be active. Nothing is asserted about the menu rectangle's own state,
  // as it may be closed.
  EXPECT_TRUE(mainUI->TopMenuRect()->transform()->parent()->gameObject()->activeInHierarchy());
}

// Every driving scene holds an inactive drone; the HUD's drone button flies it from
// above the car, and the vehicle canvas follows the drone's and its car-input mode's calls.
TEST_F(HighwaySceneTest, TheHudsDroneButtonFliesTheScenesDroneAndTheVehicleCanvasFollows) {
  for (const int scene : {kSunset, 6}) {  // a straight map and a circle map
    SCOPED_TRACE(scene);
    Tarn_PlayerHandler* player = Enter(scene);
    ASSERT_NE(player, nullptr);
    GameController* game = Linker::Instance()->GameController.Get();
    DroneController* drone = game->Drone();
    ASSERT_NE(drone, nullptr);
    EXPECT_FALSE(drone->gameObject()->activeSelf());
    EXPECT_NE(drone->body.Get(), nullptr);
    EXPECT_NE(drone->rotTarget.Get(), nullptr);
    EXPECT_TRUE(drone->lookTarget->IsChildOf(drone->rotTarget.Get()));
    ASSERT_NE(drone->virtualCamera.Get(), nullptr);
    EXPECT_TRUE(drone->mainCamera->transform()->IsChildOf(drone->virtualCamera->transform()));
    // Starting from zero gives the check after landing its meaning: flying must release exactly as
    // many blockers as it took.
    EXPECT_EQ(GameplayInputGate::blockers(), 0);

    CarUiManager* hud = Linker::Instance()->MainUIController->CarUIManager();
    ASSERT_NE(hud, nullptr);
    Kestro_UIManager* canvas = Linker::Instance()->Kestro_UIManager.Get();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->dashboard->activeSelf());
    // Taken before the launch, since the drone's start position is measured from where the car is
    // at that moment.
    const glm::vec3 car = player->carRoot->transform()->position();
    // Drone() is a toggle: this call launches, and the same call further down lands.
    hud->Drone();
    EXPECT_TRUE(drone->gameObject()->activeSelf());
    // 2 m above the car and 2 m back along z. The offset is in world axes and is not turned with
    // the car.
    EXPECT_NEAR(glm::length(drone->transform()->position() - (car + glm::vec3(0.0f, 2.0f, -2.0f))), 0.0f,
                1e-3f);
    EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());
    EXPECT_FALSE(canvas->dashboard->activeSelf());
    EXPECT_FALSE(canvas->mobileControllers->activeSelf());
    EXPECT_TRUE(hud->droneJoystick->GetComponent<engine::TouchStick>() != nullptr);
    EXPECT_TRUE(canvas->touchPad->GetComponent<engine::TouchPad>() != nullptr);

    // Another toggle, used while the drone is in the air. It brings the touch controls back and
    // hides them again, and the dashboard stays hidden after the first switch.
    hud->OnCarInput();  // the car's own controls while flying
    EXPECT_TRUE(canvas->mobileControllers->activeSelf());
    EXPECT_FALSE(canvas->dashboard->activeSelf());
    hud->OnCarInput();
    EXPECT_FALSE(canvas->mobileControllers->activeSelf());

    // The height slider lifts the body, no faster than the drone's speed.
    SliderNew* height = hud->heightSliderNew.Get();
    ASSERT_NE(height, nullptr);
    // The value is set first and the drag started after it, so the drone gets full lift from the
    // first of the 50 frames, and one second is enough to reach its top speed.
    height->slider->SetValue(height->slider->maxValue());
    height->StartDrag();
    Frames(50, kDt);
    EXPECT_NEAR(drone->body->velocity().y, drone->speed, 1e-4f);
    // Ends the drag begun above, so the slider is no longer held when the drone lands.
    height->StopSlider();

    hud->Drone();  // landing
    EXPECT_FALSE(drone->gameObject()->activeSelf());
    EXPECT_TRUE(canvas->dashboard->activeSelf());
    // Also the starting state for the second map: a blocker left over here would fail the zero
    // check at the top of the next round.
    EXPECT_EQ(GameplayInputGate::blockers(), 0);
    EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
  }
}

// With a keyboard the race menu (Tab) holds the drone still and lets go of its height slider.
TEST_F(HighwaySceneTest, TheRaceMenuHoldsTheDroneStill) {
  // The profile comes before the two Bootstrap calls and the scene load, so all of them start with
  // a keyboard present.
  engine::DeviceProfile::Set(engine::DeviceProfileData::PhoneWithKeyboard());
  InputDeviceTracker::Bootstrap();
  ControllerNavigation::Bootstrap();
  // Made before Enter, which loads a scene. An ordinary object would be destroyed by that load,
  // hence the DontDestroyOnLoad below.
  engine::GameObject* events = engine::GameObject::Create("EventSystem");
  events->AddComponent<engine::ui::EventSystem>();
  engine::DontDestroyOnLoad(events);  // the boot scene's, kept
  ASSERT_NE(Enter(), nullptr);
  CarUiManager* hud = Linker::Instance()->MainUIController->CarUIManager();
  DroneController* drone = Linker::Instance()->GameController->Drone();
  hud->Drone();
  ASSERT_TRUE(drone->gameObject()->activeSelf());
  engine::VirtualInput input(app());
  // Press keeps a key down, unlike the Tap used for Tab. Both keys stay held to the end of the
  // test, through the opening and closing of the menu.
  input.Press(engine::KeyCode::UpArrow);
  input.Press(engine::KeyCode::E);
  Frames(2, kDt);
  EXPECT_GT(glm::length(drone->direction), 0.5f);
  EXPECT_EQ(drone->HeightInput(), 1);
  // The held E key also starts the height slider's drag, so there are two things for the menu to
  // let go of: the drone's own input and the slider.
  EXPECT_TRUE(hud->heightSliderNew->_startSlider);

  input.Tap(engine::KeyCode::Tab);
  Frames(2, kDt);
  ASSERT_TRUE(ControllerNavigation::IsHudModeActive());
  // The arrow and E are still down here, so zero means that the menu suppresses the input, not
  // that the keys were released.
  EXPECT_EQ(drone->direction, glm::vec3(0.0f));
  EXPECT_EQ(drone->HeightInput(), 0);
  EXPECT_FALSE(hud->heightSliderNew->_startSlider);

  input.Tap(engine::KeyCode::Tab);
  Frames(2, kDt);
  ASSERT_FALSE(ControllerNavigation::IsHudModeActive());
  // No key was pressed again. Closing the menu alone must bring the held keys back into effect.
  EXPECT_GT(glm::length(drone->direction), 0.5f);
  EXPECT_EQ(drone->HeightInput(), 1);
}

TEST_F(HighwaySceneTest, PastTheChunkLimitTheWorldComesBackAndTheJumpIsNotDriven) {
  Tarn_PlayerHandler* player = Enter();
  ASSERT_NE(player, nullptr);
  Frames(150, kDt);  // distance counting has begun
  Tarn_FixFloatingOrigin* origin = Tarn_FixFloatingOrigin::Instance();
  ASSERT_NE(origin, nullptr);
  engine::Rigidbody* body = player->carRoot->CarController()->Rigid();
  // Only z is changed below. Keeping x and y leaves the car in its lane and at its height on the
  // road.
  const glm::vec3 before = body->position();
  body->SetPosition({before.x, before.y, 499.0f});  // just short of the limit
  // The body and the transform are moved together, so that no stale position is left in one of
  // them for the next tick.
  player->carRoot->transform()->SetPosition(body->position());
  Tick(kDt);
  // The car is 1 m short of the limit and would need more than 50 m/s to cover that in one 0.02 s
  // tick, so the chunk cannot have changed yet.
  ASSERT_EQ(origin->ChunkId, 0);
  // Read after the tick that followed the placement, so the jump made by the test itself stays out
  // of the difference checked below.
  const float distance = player->distance;
  // Stops on the tick in which the chunk changes, so the position checked next is the one right
  // after the shift. The 60 frames allow 1.2 s for the last metre.
  for (int frame = 0; frame < 60 && origin->ChunkId == 0; ++frame) Tick(kDt);
  EXPECT_EQ(origin->ChunkId, 1) << "it drove past z 500 by itself";
  EXPECT_LT(player->carRoot->transform()->position().z, 5.0f) << "and the world came back by a chunk";
  // The bound leaves room for the short stretch really driven, but a whole chunk counted as
  // driving would exceed it.
  EXPECT_LT(player->distance - distance, 0.05f) << "the shift is no distance driven";
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(HighwaySceneTest, AWreckByTrafficEndsTheRunWithItsSumsAndTheGameOverPanelPaysOnce) {
  Tarn_PlayerHandler* player = Enter();
  ASSERT_NE(player, nullptr);
  // Six seconds of driving, so that the distance sum is above zero when the crash comes.
  Frames(300, kDt);
  engine::GameObject* traffic = engine::GameObject::Create("TrafficCar");
  traffic->SetLayer(engine::LayerMask::NameToLayer("TrafficCar"));
  engine::Collision knock;
  // The numbers behind the expected damage: an impulse of 25000 counts as an impact of 25, and the
  // factor 2 makes that 50.
  knock.impulse = {0.0f, 0.0f, -25000.0f};
  knock.SetOther(traffic->AddComponent<engine::BoxCollider>(), nullptr);
  std::array<int, 4> expected{};
  // The sums are taken just before the crash with no tick in between, so the scores reported at
  // death must match them exactly.
  player->FillScore(expected);

  // The handler is called directly and no physics step is involved, so the outcome depends on the
  // knock built above and not on where the cars are.
  player->OnCollisionEnter(knock);
  EXPECT_TRUE(player->crashed) << "impact 25 with factor 2: damage 50";
  // An assertion, because the lines below index deaths[0]. A size of two would mean that one crash
  // was reported twice.
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(deaths[0], expected);
  EXPECT_EQ(deaths[0][0] + deaths[0][1] + deaths[0][2] + deaths[0][3], player->GetTotalMoney());
  EXPECT_GT(deaths[0][0], 0) << "it had driven";
  EXPECT_FALSE(handler->IsGameStarted());
  Tarn_UIGameOverPanel* panel = Linker::Instance()->Tarn_UIGameOver.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsActive());
  // 3.6 s, long enough for the counting to finish, since the texts are then compared with the
  // final sums.
  Frames(180, kDt);  // the results show after a second, slide in and count up
  ASSERT_NE(panel->totalDistanceMoney.Get(), nullptr);
  EXPECT_EQ(panel->totalDistanceMoney->text(), std::to_string(expected[0]));
  EXPECT_EQ(panel->totalNearMissMoney->text(), std::to_string(expected[1]));
  EXPECT_EQ(panel->totalOverspeedMoney->text(), std::to_string(expected[2]));
  const int paid = panel->Score();
  // A lower bound: the panel's score may be more than the four sums together. The exact amount is
  // kept in paid for the comparison after the second exit.
  EXPECT_GE(paid, deaths[0][0] + deaths[0][1] + deaths[0][2] + deaths[0][3]);

  handler->ExitPlayer(player);  // a later exit of the same run
  // Gives a second payment time to appear. Checking straight after ExitPlayer could pass before
  // the panel had reacted.
  Frames(60, kDt);
  EXPECT_EQ(panel->Score(), paid) << "the mode stopped at the crash";
  EXPECT_EQ(panel->totalMoney->text(), std::to_string(paid)) << "paid once";
}

// Where a scene object stands among the scene's objects: creation order.
int PlaceOf(const engine::GameObject* object) {
  // A sibling index orders objects under the same parent, which is how the caller uses it. An
  // object without a parent gives -1, which is less than every index.
  const engine::Transform* parent = object->transform()->parent();
  return parent != nullptr ? object->transform()->GetSiblingIndex() : -1;
}

TEST_F(HighwaySceneTest, EachStraightMapHoldsOneLaneTrafficAfterItsRunControllerAndItsMapsPool) {
  const auto traces = engine::Resources::Load<TraceData>(TraceData::AssetPath);
  for (const TraceSettings& trace : traces->Traces) {
    if (trace.TraceType != TraceType::Straight) continue;
    SCOPED_TRACE(ToString(trace.TraceName));
    // Loaded without Enter, since the test looks at the scene as built, with the traffic still
    // parked, and does not wait for the run to start.
    engine::SceneManager::LoadScene(trace.SceneIndex);
    Tick(kDt);
    const std::vector<LineTrafficManager*> managers = engine::FindObjectsOfType<LineTrafficManager>(true);
    ASSERT_EQ(managers.size(), 1u);
    LineTrafficManager* traffic = managers[0];
    EXPECT_EQ(Linker::Instance()->LineTrafficManager.Get(), traffic);
    const int place = PlaceOf(traffic->gameObject());
    // The element type is written out because the three pointers have different types, from which
    // no common initializer_list type can be deduced.
    for (const engine::Component* before : std::initializer_list<const engine::Component*>{
             Linker::Instance(), Tarn_FixFloatingOrigin::Instance(),
             Linker::Instance()->Tarn_GamePlayHandler.Get()}) {
      ASSERT_NE(before, nullptr);
      EXPECT_LT(PlaceOf(before->gameObject()), place) << before->gameObject()->name() << " comes first";
    }
    std::vector<float> lanes;
    for (const auto& lane : traffic->lines) lanes.push_back(lane->Origin().x);
    EXPECT_EQ(lanes, (std::vector<float>{-5.25f, -1.75f, 1.75f, 5.25f})) << "left to right";

    // Traffic in either mode is enough to require settings and a pool, even if the map has none in
    // the other mode.
    const bool wanted = trace.NeedTraffic || trace.NeedTrafficOnline;
    const auto settings = TrafficSettingsData::Find(trace.TraceName);
    // Checked both ways: a map with traffic must have settings and a map without must not. The
    // pool checks below rely on this when they read settings->poolSize.
    ASSERT_EQ(settings.has_value(), wanted) << "every map with traffic has its settings";
    if (settings) {
      EXPECT_EQ(traffic->minSpeed, settings->minSpeed);
      EXPECT_EQ(traffic->maxSpeed, settings->maxSpeed);
    }
    // Applies to maps without traffic too: their manager still exists and must hold usable speeds.
    EXPECT_GT(traffic->minSpeed, 0.0f);
    // The factor 3.6 turns m/s into km/h, so the fastest traffic must stay under about 22.2 m/s.
    EXPECT_LT(traffic->maxSpeed * 3.6f, 80.0f) << "passing any of them at the near-miss speed";

    TrafficContainer* container = traffic->_trafficContainer.Get();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->transform()->parent(), traffic->transform());
    const auto& cars = container->AvailableCars();
    // A map without traffic keeps its manager and container, but the pool must be empty. The
    // per-car checks are then skipped.
    if (!wanted) {
      EXPECT_TRUE(cars.empty());
      continue;
    }
    ASSERT_GE(cars.size(), 20u);
    EXPECT_EQ(cars.size(), static_cast<std::size_t>(settings->poolSize));
    // A car's place in the pool decides both its name and its network view id, so the order of
    // AvailableCars must be the order in which the pool was built.
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const engine::GameObject* car = cars[i]->gameObject();
      EXPECT_EQ(car->name(), TrafficPoolBuilder::CarName(static_cast<int>(i), static_cast<int>(cars.size())));
      EXPECT_FALSE(car->activeSelf());
      EXPECT_EQ(car->transform()->position(), LineTrafficManager::ParkingPosition);
      const int id = car->GetComponent<platform::mp::NetworkView>()->sceneViewId;
      EXPECT_EQ(id, TrafficPoolBuilder::SceneViewId(static_cast<int>(i)));
      // The run handler has a scene view id of its own, and no pooled car may take it, because a
      // view id has to identify a single object.
      EXPECT_NE(id, HighwaySceneBuilder::GamePlayHandlerViewId);
    }
  }
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(HighwaySceneTest, OnSunsetTheTrafficDrivesItsLanesAroundThePlayersCar) {
  // Set before Enter, so the mode is already in place when the scene loads and its traffic starts.
  AdditionalParamsService::SetItsTrafficMode(true);
  Tarn_PlayerHandler* player = Enter();
  ASSERT_NE(player, nullptr);
  // A collision during the ten seconds below would otherwise be able to end the run and spoil the
  // counts.
  player->canCrash = false;
  Frames(500, kDt);
  LineTrafficManager* traffic = Linker::Instance()->LineTrafficManager.Get();
  ASSERT_NE(traffic, nullptr);
  const float playerZ = player->transform()->position().z;
  int active = 0;
  for (const auto& ref : traffic->_trafficContainer->AvailableCars()) {
    const Tarn_TrafficCar* car = ref.Get();
    // The pool lists parked cars too. They stand at the parking position, so the lane and speed
    // checks would not hold for them.
    if (!car->gameObject()->activeInHierarchy()) continue;
    ++active;
    const glm::vec3 at = car->transform()->position();
    SCOPED_TRACE(car->gameObject()->name());
    bool onALane = false;
    // With lanes 3.5 m apart, a tolerance of 0.2 m allows slight drift but not a car between two
    // lanes.
    for (float x : HighwaySceneBuilder::LaneCentres) onALane = onALane || std::abs(at.x - x) < 0.2f;
    EXPECT_TRUE(onALane) << at.x;
    EXPECT_LT(std::abs(at.z - playerZ), 400.0f);
    EXPECT_GT(car->rigid->velocity().z, 0.0f) << "along +z";
    EXPECT_LE(car->rigid->velocity().z, traffic->maxSpeed + 1.0f);
  }
  // Without this the test would pass with no car on the road, since the loop would have checked
  // nothing.
  EXPECT_GT(active, 0);
  EXPECT_LE(active, traffic->maxCountCar);
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

// One shadow system draws the player's car and every traffic car on the road.
TEST_F(HighwaySceneTest, TheSceneShadowsThePlayersCarAndTheTrafficInOneMesh) {
  AdditionalParamsService::SetItsTrafficMode(true);
  Tarn_PlayerHandler* player = Enter();
  ASSERT_NE(player, nullptr);
  player->canCrash = false;
  Frames(300, kDt);
  const std::vector<BlobShadowSystem*> systems = engine::FindObjectsOfType<BlobShadowSystem>(true);
  // Exactly one system for the whole scene: a second one would split the registered cars and break
  // the count below.
  ASSERT_EQ(systems.size(), 1u);
  BlobShadowSystem* system = systems.front();
  EXPECT_EQ(system->gameObject()->name(), "BlobShadows");
  EXPECT_NE(system->GetComponent<engine::MeshFilter>(), nullptr);
  ASSERT_NE(system->Renderer(), nullptr);
  EXPECT_TRUE(system->Renderer()->enabled());
  EXPECT_EQ(system->Renderer()->sharedMaterial()->name(), "CarBlobShadow");

  const CarBlobShadow* own = player->GetComponent<CarBlobShadow>();
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->HasGround());
  EXPECT_NEAR(own->GroundPoint().y, 0.0f, 0.05f) << "the road under the car";
  // Counted from the pool after the last tick, with no frame before the comparison, so the count
  // and the system describe the same moment.
  int traffic = 0;
  for (const auto& ref : Linker::Instance()->LineTrafficManager->_trafficContainer->AvailableCars())
    if (ref->gameObject()->activeInHierarchy()) ++traffic;
  EXPECT_GT(traffic, 0);
  // The 1 is the player's own car. With four traffic cars on the road, for example, the system
  // must hold five.
  EXPECT_EQ(system->RegisteredCount(), 1 + traffic) << "parked traffic casts nothing";
  // Fewer quads than registered cars are allowed, but there must be at least one and no more than
  // one for each car.
  EXPECT_GE(system->QuadCount(), 1);
  EXPECT_LE(system->QuadCount(), 1 + traffic);
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

// 0.1 s after the car spawns the first traffic stands on the lanes around it, within
// the cap of the state the mode chose before the spawn.
TEST_F(HighwaySceneTest, OnSunsetTheFirstTrafficIsPlacedAroundTheCarWithinTheCapOfItsState) {
  // The calls are made in order when the car spawns, and cap is the most traffic cars that may
  // then be active.
  struct Case {
    const char* name;
    std::vector<TrafficSpawnState> calls;
    int cap;
  };
  // Half works on the current cap and rounds down: 10 becomes 5, and a second Half makes it 2.
  // None brings it to 0.
  const std::vector<Case> cases = {
      {"as the scene has it", {}, 10},
      {"half", {TrafficSpawnState::Half}, 5},
      {"half twice", {TrafficSpawnState::Half, TrafficSpawnState::Half}, 2},
      {"none", {TrafficSpawnState::None}, 0},
  };
  AdditionalParamsService::SetItsTrafficMode(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset in each round, so the wait below cannot end on the car of the previous scene.
    Tarn_PlayerHandler* spawned = nullptr;
    // Local to the round, because the callback refers to spawned and c, which exist only for that
    // round. It is made before the load so the spawn is not missed.
    engine::Subscription onSpawn =
        Tarn_GamePlayHandler::OnPlayerSpawned().Subscribe([&](Tarn_PlayerHandler* car) {
          spawned = car;
          // Changing the state inside the spawn event puts it ahead of the first traffic, which
          // comes 0.1 s later.
          for (TrafficSpawnState state : c.calls)
            Linker::Instance()->LineTrafficManager->SetTrafficSatte(state);
        });
    engine::SceneManager::LoadScene(kSunset);
    // Waits for the spawn event itself and not for the started run, so the frames counted below
    // begin at the tick in which the car appeared.
    for (int frame = 0; frame < 300 && spawned == nullptr; ++frame) Tick(kDt);
    ASSERT_NE(spawned, nullptr);
    spawned->canCrash = false;
    // Five ticks of 0.02 s make the 0.1 s, and the sixth is the frame in which the traffic is
    // placed.
    Frames(6, kDt);  // 0.1 s and the frame that runs the spawn

    LineTrafficManager* traffic = Linker::Instance()->LineTrafficManager.Get();
    const float carZ = spawned->transform()->position().z;
    std::vector<glm::vec3> active;
    for (const auto& ref : traffic->_trafficContainer->AvailableCars()) {
      const Tarn_TrafficCar* car = ref.Get();
      if (!car->gameObject()->activeSelf()) continue;
      const glm::vec3 at = car->transform()->position();
      active.push_back(at);
      const bool onALane =
          std::any_of(HighwaySceneBuilder::LaneCentres.begin(), HighwaySceneBuilder::LaneCentres.end(),
                      [&](float x) { return std::abs(at.x - x) < 0.05f; });
      EXPECT_TRUE(onALane) << at.x;
      EXPECT_GT(glm::dot(car->transform()->forward(), glm::vec3(0, 0, 1)), 0.999f) << "facing +z";
      // The window is uneven: up to 100 m behind the car and 300 m ahead of it.
      EXPECT_GE(at.z - carZ, -100.0f);
      EXPECT_LE(at.z - carZ, 300.0f);
    }
    // The cap is an upper limit, so fewer cars may be placed. For a cap of 0 this line alone
    // demands an empty road.
    EXPECT_LE(static_cast<int>(active.size()), c.cap);
    if (c.cap > 0) {
      EXPECT_GT(active.size(), 0u);
    }
    // The manager keeps its own count, which must agree with the cars found active in the pool.
    EXPECT_EQ(traffic->currentCarOn, static_cast<int>(active.size()));
    for (std::size_t i = 0; i < active.size(); ++i) {
      for (std::size_t j = i + 1; j < active.size(); ++j) {
        // Two cars less than 1 m apart in x share a lane, as the lanes are 3.5 m apart. Such a
        // pair needs at least 10 m between them, while cars in different lanes may stand side by
        // side.
        if (std::abs(active[i].x - active[j].x) < 1.0f) {
          EXPECT_GE(std::abs(active[i].z - active[j].z), 10.0f);
        }
      }
    }
  }
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(HighwaySceneTest, WithoutAModeNothingSpawnsAndTheErrorNamesTheMap) {
  // Overrides the mode chosen by the fixture's set-up, and must come before Enter, since the scene
  // reads it while starting.
  AdditionalParamsService::SetMode(ModeType::None);
  EXPECT_EQ(Enter(), nullptr);
  // Another 1.2 s after Enter, so that a car spawning late would still be caught by the last
  // check.
  Frames(60, kDt);
  EXPECT_TRUE(log().Contains("Missing None mode controller for Sunset map!"));
  EXPECT_EQ(engine::FindObjectOfType<CarRoot>(), nullptr);
}

}  // namespace
}  // namespace tarn
