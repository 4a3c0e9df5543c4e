/*
 * Checks the run controller in a scene built in code: camera switching, the drone, the run's
 * clock, the analytics events, the player panel, the money pop-up and the load panel. The fixture
 * lets the base SetUp build the scene, then installs a fake analytics client, selects one car and
 * spawns another. Tests call the controller or raise the static spawn event themselves and read
 * the effect from scene objects, the log or the fake's events. Tests of the start event set the
 * game mode, call Init and then raise the spawn event, in that order. The last test does without
 * the fixture and runs two games in one online room.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/DrivingScene.h"
#include "engine/audio/AudioListener.h"
#include "engine/camera/Camera.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/modes/CareerManagerService.h"
#include "game/network/RoomProtocol.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/drift/MoneyFly.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/OnlineRoomInfoPanel.h"
#include "game/scene/hud/PlayerListItem.h"
#include "game/scene/hud/RoomPanelsBuilder.h"
#include "game/scene/run/GameController.h"
#include "game/scene/world/DroneController.h"
#include "game/scene/world/Tarn_CarCamera.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/camera/CameraRigBuilder.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/hud/Kestro_UIManager.h"
#include "game/vehicle/hud/VehicleCanvasBuilder.h"
#include "platform/multiplayer/Network.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using platform::AnalyticsParameters;
using platform::FakeAnalyticsClient;

// The game controller with its run state readable.
class ObservedGame : public GameController {
 public:
  // These getters pass on inherited run state, so tests can compare it without changing the
  // controller.
  float Playtime() const { return _playtime; }
  int CameraType() const { return _currentCameraType; }
  int CareerLevel() const { return _currentCareerLevel; }
};

// The analytics with the gate open, so each event reaches the fake client at once.
std::shared_ptr<FakeAnalyticsClient> OpenAnalytics() {
  auto fake = std::make_shared<FakeAnalyticsClient>();
  // The fake is installed before the analytics start and before the gate's result arrives, so an
  // event sent from then on finds it.
  FakeAnalyticsClient::Install(fake);
  FirebaseAnalytic::Start();
  FirebaseGate::OnResult(true, "Available");
  return fake;
}

// The parameters of the one event of that name.
AnalyticsParameters Only(const FakeAnalyticsClient& fake, const std::string& name) {
  // Events of that name without parameters are not counted. The count is checked with EXPECT, as
  // ASSERT cannot be used in a function that returns a value. With no match an empty set comes
  // back, and the caller's Text then reports the missing parameter.
  std::vector<AnalyticsParameters> found;
  for (const auto& e : fake.events())
    if (e.name == name && e.parameters) found.push_back(*e.parameters);
  EXPECT_EQ(found.size(), 1u) << name;
  return found.empty() ? AnalyticsParameters{} : found.front();
}
// Integers come back in decimal, so a test compares earnings of 1234 with the text "1234" just as
// it compares names. A missing parameter fails the test here, whatever the caller expects.
std::string Text(const AnalyticsParameters& parameters, const std::string& name) {
  for (const auto& p : parameters)
    if (p.Name == name) return p.IsText() ? p.Text() : std::to_string(p.Integer());
  ADD_FAILURE() << "no parameter " << name;
  return {};
}

// A driving scene on the Sunset map with the player camera, the vehicle canvas, the
// main UI with its room panel, a drone and the local car.
class GameControllerTest : public test::DrivingSceneTest {
 protected:
  void BuildScene() override {
    game = engine::GameObject::Create("GameController")->AddComponent<ObservedGame>();
    game->_traceName = TraceName::Sunset;
    camera = CameraRigBuilder::Build();
    game->mainCarCamera = camera;
    canvas = VehicleCanvasBuilder::Build();
    mainUI = engine::GameObject::Create("MainUI")->AddComponent<MainUIController>();
    panel = engine::GameObject::Create("RoomPanel")->AddComponent<OnlineRoomInfoPanel>();
    // Must come before LoadTemplate, which looks the player row up by its path.
    RoomPanelsBuilder::RegisterTemplates();
    panel->_playerListRoot = panel->transform();
    panel->_playerListItemTemplate = engine::Resources::LoadTemplate(RoomPanelsBuilder::PlayerRowPath);
    mainUI->onlineRoomInfoPanel = panel;
    engine::GameObject* droneObject = engine::GameObject::Create("Drone");
    engine::GameObject* droneView = engine::GameObject::Create("DroneCamera");
    droneView->transform()->SetParent(droneObject->transform(), false);
    droneView->AddComponent<engine::Camera>();
    game->drone = droneObject->AddComponent<DroneController>();
    // The drone starts switched off, with its camera on a child object, so a test sees the
    // controller turn it on.
    droneObject->SetActive(false);
    game->rainScript = engine::GameObject::Create("Rain")->AddComponent<RainScript>();
  }
  void SetUp() override {
    // The base SetUp comes first, because it builds the scene that the car is then spawned into.
    DrivingSceneTest::SetUp();
    fake = OpenAnalytics();
    ServiceLocator::Register<CarSelectedHandlerService>(&selection);
    // The selected Kitten differs from the spawned car, which reports as Rio, so a test can tell
    // which of the two an event names.
    selection.SelectCar("Kitten");
    car = SpawnCar({0.0f, 0.0f, 0.0f});
    // Set before the frame is stepped, so that frame's updates already find the local car.
    linker->localPlayer = car.carRoot;
    Step();
  }

  // A top camera as the scene authors it: a rig with its camera and listener.
  Tarn_CarCamera* AddTopCamera() {
    engine::GameObject* rig = engine::GameObject::Create("TopCamera");
    engine::GameObject* view = engine::GameObject::Create("TopView");
    view->transform()->SetParent(rig->transform(), false);
    view->AddComponent<engine::Camera>();
    view->AddComponent<engine::AudioListener>();
    auto* top = rig->AddComponent<Tarn_CarCamera>();
    // The rig is handed over inactive, so finding it active later proves that the controller
    // switched it on.
    rig->SetActive(false);
    game->topCarCamera = top;
    return top;
  }
  float NearClip() const { return camera->actualCamera->nearClipPlane(); }

  ObservedGame* game = nullptr;
  Kestro_Camera* camera = nullptr;
  VehicleCanvas canvas;
  MainUIController* mainUI = nullptr;
  OnlineRoomInfoPanel* panel = nullptr;
  CarParts car;
  CarSelectedHandlerService selection;
  CareerManagerService career;
  std::shared_ptr<FakeAnalyticsClient> fake;
};

// ---- cameras ----

TEST_F(GameControllerTest, ThreeCameraChangesWithoutATopCameraGoHoodChaseHood) {
  int changes = 0;
  game->OnCameraModeChanged.Add([&] { ++changes; });
  struct Expect {
    int view;
    CameraMode mode;
    float nearClip;
    int analyticsCamera;
  };
  // Without a top camera the view index alternates between 0 and 1, so three changes from 0 give
  // 1, 0, 1. The analytics number runs the other way round: the hood view, index 1, counts as 0
  // and the chase view, index 0, as 1.
  for (const Expect e : {Expect{1, CameraMode::FPS, 0.1f, 0}, Expect{0, CameraMode::TPS, 0.1f, 1},
                         Expect{1, CameraMode::FPS, 0.1f, 0}}) {
    // Switched off before each change, so finding it on afterwards proves that the change turned
    // it on.
    canvas.dashboard->SetActive(false);
    game->ChangeCameraMode();
    EXPECT_EQ(game->currentCamera, e.view);
    EXPECT_EQ(camera->cameraMode, e.mode);
    EXPECT_FLOAT_EQ(NearClip(), e.nearClip);
    EXPECT_EQ(game->CameraType(), e.analyticsCamera);
    EXPECT_TRUE(canvas.dashboard->activeSelf());
  }
  EXPECT_EQ(changes, 3);
}

TEST_F(GameControllerTest, WithATopCameraTheThirdViewFollowsTheCarFromAbove) {
  Tarn_CarCamera* top = AddTopCamera();
  // From view 0 the first change gives the hood view 1 and the second the top view 2; a third
  // wraps round to 0.
  game->ChangeCameraMode();
  game->ChangeCameraMode();
  EXPECT_EQ(game->currentCamera, 2);
  EXPECT_TRUE(top->gameObject()->activeSelf());
  EXPECT_FALSE(camera->gameObject()->activeSelf());
  EXPECT_EQ(top->playerCar.Get(), car.root->transform());
  EXPECT_EQ(top->playerRigid.Get(), car.body);
  // The top view shares analytics camera 1 with the chase view, although its view index is 2.
  EXPECT_EQ(game->CameraType(), 1);
  ASSERT_NE(top->AudioListener.Get(), nullptr);
  EXPECT_TRUE(top->AudioListener->enabled()) << "the kit drives the car";

  game->ChangeCameraMode();
  EXPECT_EQ(game->currentCamera, 0);
  EXPECT_FALSE(top->gameObject()->activeSelf());
  EXPECT_TRUE(camera->gameObject()->activeSelf());
  EXPECT_EQ(camera->cameraMode, CameraMode::TPS);
  // Coming back from the top view, the chase view has a near clip of 0.5, unlike the 0.1 it has in
  // the cycle without a top camera.
  EXPECT_FLOAT_EQ(NearClip(), 0.5f);

  // Without a player vehicle in the kit the top camera's listener is muted.
  Kestro_SceneManager::Instance()->DeRegisterPlayer();
  // This change leads from view 0 to view 1, so the listener's flag is read while the top view is
  // not the current one.
  game->ChangeCameraMode();
  EXPECT_FALSE(top->AudioListener->enabled());
}

TEST_F(GameControllerTest, TheDroneTakesOverFromTheCarCamerasAndHandsBack) {
  Tarn_CarCamera* top = AddTopCamera();
  // Both car cameras are on at the start, so the drone has two to switch off, and handing back
  // must restore the main one alone.
  top->gameObject()->SetActive(true);
  car.body->SetPosition({3.0f, 1.0f, 40.0f});
  car.body->SetRotation(engine::Euler(0.0f, 20.0f, 0.0f));
  DroneController* drone = game->drone.Get();

  game->StatusDrone(true);
  EXPECT_TRUE(drone->gameObject()->activeSelf());
  // The drone appears 2 m up and 2 m back along the world's z axis: from (3, 1, 40) to (3, 3, 38).
  // The offset is not turned with the car; turned by the car's 20 degrees it would move x away
  // from 3. The drone's rotation, however, is the car's.
  const glm::vec3 at = drone->transform()->position();
  EXPECT_NEAR(at.x, 3.0f, 1e-5f);
  EXPECT_NEAR(at.y, 3.0f, 1e-5f);
  EXPECT_NEAR(at.z, 38.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(drone->transform()->rotation(), car.root->transform()->rotation()), 1.0f, 1e-5f);
  EXPECT_FALSE(camera->gameObject()->activeSelf());
  EXPECT_FALSE(top->gameObject()->activeSelf());
  EXPECT_FALSE(canvas.dashboard->activeSelf());
  // The rain has to follow the camera in use: the one on the drone's child here, and the main
  // camera's again after the drone is switched off.
  EXPECT_EQ(game->rainScript->Camera(), drone->GetComponentInChildren<engine::Camera>(true));

  game->StatusDrone(false);
  EXPECT_FALSE(drone->gameObject()->activeSelf());
  EXPECT_TRUE(camera->gameObject()->activeSelf());
  EXPECT_FALSE(top->gameObject()->activeSelf());
  EXPECT_TRUE(canvas.dashboard->activeSelf());
  EXPECT_EQ(game->rainScript->Camera(), camera->actualCamera.Get());
}

TEST_F(GameControllerTest, LeavingThroughThePauseShowsTheDroneOrOnTheFreeMapTheExtraCamera) {
  // The fixture's map is Sunset, where the drone is shown. The second half changes the map to Free
  // to get the extra camera.
  game->ActiveMainCamera();
  EXPECT_TRUE(game->drone->gameObject()->activeSelf());
  EXPECT_FALSE(camera->gameObject()->activeSelf());

  auto* extra = engine::GameObject::Create("Extra")->AddComponent<engine::Camera>();
  // Disabled first, so that finding it enabled proves the controller did it.
  extra->SetEnabled(false);
  game->_additionalCamera = extra;
  game->_traceName = TraceName::Free;
  game->ActiveMainCamera();
  EXPECT_TRUE(extra->enabled());
  game->Init();
  EXPECT_FALSE(extra->enabled()) << "a run starts without it";
}

// ---- the run's clock and analytics ----

TEST_F(GameControllerTest, TheClockRunsOnScaledTimeFromInitUntilTheControllerIsSwitchedOff) {
  // Frames of 0.25 s add up in a float without rounding, which allows exact comparison: 8 frames
  // give 2.0, the paused ones add nothing and 2 more give 2.5.
  Frames(4, 0.25f);
  EXPECT_EQ(game->Playtime(), 0.0f) << "not before the run starts";
  game->Init();
  Frames(8, 0.25f);
  EXPECT_EQ(game->Playtime(), 2.0f);
  engine::Time::SetTimeScale(0.0f);
  Frames(8, 0.25f);
  EXPECT_EQ(game->Playtime(), 2.0f) << "paused";
  // Resuming carries on from 2.0; the pause neither resets the clock nor is made up for
  // afterwards.
  engine::Time::SetTimeScale(1.0f);
  Frames(2, 0.25f);
  EXPECT_EQ(game->Playtime(), 2.5f);
  // Switching the controller off stops the clock, and switching it on again does not resume it, so
  // the last 0.5 s are not counted.
  game->SetEnabled(false);
  game->SetEnabled(true);
  Frames(2, 0.25f);
  EXPECT_EQ(game->Playtime(), 2.5f);
}

TEST_F(GameControllerTest, ACareerRunAtLevelTwoStageThreeReportsLevelTwelve) {
  // The save holds level 2 and stage 3 while the list of level data is empty, so the reported
  // level 12 does not need any entry in that list.
  career.ProgressModel =
      std::make_shared<CareerProgressModel>(CareerSaveData{2, 3, false}, std::vector<CareerLevelData>{});
  ServiceLocator::Register<CareerManagerService>(&career);
  AdditionalParamsService::SetMode(ModeType::Career);
  std::vector<ModeType> modes;
  std::vector<Tarn_PlayerHandler*> players;
  // Records each raise of SetMode. The comparisons below allow a single entry, so Init and the
  // spawn together must raise it once.
  auto sub = GameController::SetMode().Subscribe([&](ModeType mode, Tarn_PlayerHandler* player) {
    modes.push_back(mode);
    players.push_back(player);
  });
  game->Init();
  // The spawn is raised by hand with the fixture's car, which supplies the car name in the start
  // event.
  Tarn_GamePlayHandler::OnPlayerSpawned().Invoke(car.playerHandler);

  const AnalyticsParameters start = Only(*fake, "MiniGameStart");
  EXPECT_EQ(Text(start, "Level"), "12");
  EXPECT_EQ(Text(start, "Source"), "Career");
  EXPECT_EQ(Text(start, "ActivityMode"), "Career");
  EXPECT_EQ(Text(start, "NameTrack"), "Sunset");
  EXPECT_EQ(Text(start, "NameCar"), "Rio") << "the spawned car, not the selected one";
  EXPECT_EQ(modes, (std::vector<ModeType>{ModeType::Career}));
  EXPECT_EQ(players, (std::vector<Tarn_PlayerHandler*>{car.playerHandler}));

  // The finish event has to carry the same level as the start event.
  game->SendFinishAnalytic(FinishedType::Completed, 700, mp::DisconnectCause::None, -1);
  EXPECT_EQ(Text(Only(*fake, "MiniGameFinish"), "Level"), "12");
}

TEST_F(GameControllerTest, AnEventRunWithoutItsControllerIsReportedWithSourceZero) {
  AdditionalParamsService::SetMode(ModeType::TLE);
  game->Init();
  Tarn_GamePlayHandler::OnPlayerSpawned().Invoke(car.playerHandler);
  // The missing event controller is logged, yet the start event still goes out, with source 0
  // written as "Create".
  EXPECT_TRUE(log().Contains("Missing tarn::TLEModeController for Sunset trace!"));
  EXPECT_EQ(Text(Only(*fake, "MiniGameStart"), "Source"), "Create");
}

TEST_F(GameControllerTest, APatrolFinishNamesThePoliceCarAndOtherModesTheSelectedOne) {
  struct Case {
    ModeType mode;
    const char* car;
  };
  for (const Case c : {Case{ModeType::Patrol, "PoliceCarPremium"}, Case{ModeType::Offline, "Kitten"}}) {
    SCOPED_TRACE(ToString(c.mode));
    // The helper Only accepts a single event of a name, so the records of the case before have to
    // go first.
    fake->ClearRecords();
    AdditionalParamsService::SetMode(c.mode);
    game->Init();
    std::vector<FinishedType> finishes;
    auto sub = game->FinishType.Subscribe([&](FinishedType type) { finishes.push_back(type); });
    game->ChangeCameraMode();  // the hood view
    // The arguments come back under their own parameters: the type as Source, 1234 as
    // RaceEarnings, the cause as Messenger and 3 as TLEitems.
    game->SendFinishAnalytic(FinishedType::CrashCar, 1234, mp::DisconnectCause::ClientTimeout, 3);
    const AnalyticsParameters finish = Only(*fake, "MiniGameFinish");
    EXPECT_EQ(Text(finish, "NameCar"), c.car);
    EXPECT_EQ(Text(finish, "Source"), "CrashCar");
    EXPECT_EQ(Text(finish, "RaceEarnings"), "1234");
    EXPECT_EQ(Text(finish, "Messenger"), "ClientTimeout");
    EXPECT_EQ(Text(finish, "Camera"), "0");
    EXPECT_EQ(Text(finish, "TLEitems"), "3");
    EXPECT_EQ(Text(finish, "ActivityMode"), ToString(c.mode));
    EXPECT_EQ(finishes, (std::vector<FinishedType>{FinishedType::CrashCar}));
    // Back to view 0, so that the next case's change lands on the hood view and reports camera 0
    // again.
    game->ChangeCameraMode();
  }
}

// ---- the in-room player panel ----

// The actor numbers of the panel's rows, in order.
std::vector<int> RowActors(const OnlineRoomInfoPanel& panel) {
  // Rows whose object is gone and rows without a target player are skipped, so a stale row does
  // not show up as an actor.
  std::vector<int> actors;
  for (const auto& row : panel._playerViews)
    if (const PlayerListItem* item = row.Get(); item != nullptr && item->_targetPlayer)
      actors.push_back(item->_targetPlayer->actorNumber);
  return actors;
}

TEST_F(GameControllerTest, InARoomThePanelListsTheWholeRoomAndFollowsItsChanges) {
  mp::Network::SetOfflineMode(true);
  mp::Network::JoinRandomRoom();
  // One frame is run for the join to be delivered before the room is checked.
  Tick();
  ASSERT_TRUE(mp::Network::InRoom());
  const int self = mp::Network::LocalPlayer().actorNumber;
  EXPECT_EQ(RowActors(*panel), std::vector<int>{self}) << "joining initialised it";

  game->Init();
  EXPECT_EQ(RowActors(*panel), std::vector<int>{self}) << "Init lists the room anew, without doubles";

  // The guest is made by hand and the room callbacks are called directly; no second client joins
  // the offline room.
  mp::Player guest;
  guest.actorNumber = 7;
  guest.nickName = "Guest";
  game->OnPlayerEnteredRoom(guest);
  // Gives the guest a car record, using the fixture's car, so that the departure below has
  // something to remove.
  game->AddPlayer(car.carRoot, &guest);
  EXPECT_EQ(RowActors(*panel), (std::vector<int>{self, 7}));
  game->OnPlayerLeftRoom(guest);
  for (const auto& info : game->Players())
    EXPECT_FALSE(info.player.has_value() && info.player->actorNumber == 7) << "its car record went with it";
}

TEST_F(GameControllerTest, InACompetitiveRoomThePanelGetsTheWholeRoom) {
  mp::Network::SetOfflineMode(true);
  mp::Network::JoinRandomRoom();
  Tick();
  mp::Hashtable props;
  props.Set(mp::Value(std::string(RoomProtocol::IsCompetitiveKey)), mp::Value(true));
  // The property is set and a frame is run before Init, so Init already finds a competitive room.
  mp::Network::CurrentRoom()->SetCustomProperties(props);
  Tick();
  game->Init();
  // The row count is compared with the network's own player list, so no fixed number of players is
  // assumed.
  EXPECT_EQ(RowActors(*panel).size(), mp::Network::PlayerList().size());
}

TEST_F(GameControllerTest, OutsideARoomTheRunControllersSceneLeavesThePanelAlone) {
  // No room has been joined, so Init must add no rows even though the panel is wired up.
  game->Init();
  EXPECT_TRUE(panel->_playerViews.empty());
}

TEST_F(GameControllerTest, AMainUIWithoutThePanelIsReportedAndSkipped) {
  // The main UI stays and just its panel reference is cleared; Init has to log the gap with the
  // mode's name and carry on.
  mainUI->onlineRoomInfoPanel = nullptr;
  AdditionalParamsService::SetMode(ModeType::Offline);
  game->Init();
  EXPECT_TRUE(log().Contains("Missing OnlineRoomInfoPanel for Offline mode."));
}

TEST_F(GameControllerTest, ADisconnectionShowsTheDriftResults) {
  auto* drift = engine::GameObject::Create("DriftResults")->AddComponent<DriftGameOverPanel>();
  // The callback is called directly, and one disconnection must show the results once.
  game->OnDisconnected(mp::DisconnectCause::ServerTimeout);
  EXPECT_EQ(drift->shows, 1);
}

// ---- money pop-up and load panel ----

TEST_F(GameControllerTest, AMoneyPopUpIsMadeUnderTheVehicleCanvasWithItsAmount) {
  // Registered under the same path that the controller is given below, since it finds the pop-up
  // by that path.
  engine::Resources::RegisterTemplate("UI/[MoneyFly]", [] {
    engine::GameObject* made = engine::GameObject::Create("MoneyFly");
    made->AddComponent<MoneyFly>();
    return made;
  });
  game->moneyFly = "UI/[MoneyFly]";
  game->AddMoneyFly(250);
  MoneyFly* fly = engine::FindObjectOfType<MoneyFly>();
  ASSERT_NE(fly, nullptr);
  EXPECT_EQ(fly->moneyCount, 250);
  EXPECT_EQ(fly->transform()->parent(), canvas.manager->transform());

  // A path without a template must end in a log line that names it, not in a crash.
  game->moneyFly = "UI/[Nothing]";
  game->AddMoneyFly(10);
  EXPECT_TRUE(log().Contains("[GameController] No money pop-up template at \"UI/[Nothing]\""));

  auto* loadPanel = engine::GameObject::Create("LoadPanel");
  loadPanel->SetActive(false);
  game->loadPanel = loadPanel;
  game->ShowLoadPanel();
  EXPECT_TRUE(loadPanel->activeSelf());
}

// ---- start sources in an online room ----

// Two games in one online room with a password: the master made it, the guest joined.
TEST(GameControllerRoomTest, APasswordRoomReportsSourceFiveForTheMasterAndOneForTheGuest) {
  constexpr int kScene = 3;
  std::vector<std::shared_ptr<FakeAnalyticsClient>> fakes;
  // The set-up runs for each game and appends its fake, so fakes[0] belongs to the host and
  // fakes[1] to the guest; the checks at the end rely on that order. Scene, analytics and mode are
  // set up in each game separately.
  test::GamesInRoom games({"Host", "Guest"}, [&](std::size_t) {
    fakes.push_back(OpenAnalytics());
    engine::SceneManager::RegisterScene(kScene, "Road", [] {
      engine::GameObject::Create("Linker")->AddComponent<Linker>();
      engine::GameObject::Create("GameController")->AddComponent<GameController>();
    });
    engine::SceneManager::LoadScene(kScene);
    AdditionalParamsService::SetMode(ModeType::Online);
  });
  // Both games have to be connected before a room is made or joined, and stepping the games is
  // what lets the connection come about.
  for (std::size_t i = 0; i < 2; ++i) {
    games.Do(i, [] { return mp::Network::ConnectToRegion("eu"); });
    ASSERT_TRUE(
        games.StepUntil([&] { return games.Do(i, [] { return mp::Network::IsConnectedAndReady(); }); }));
  }
  mp::RoomOptions options;
  options.password = "secret";
  // The guest joins by name and password, so the room has to exist first.
  games.Do(0, [&] { return mp::Network::CreateRoom("Locked", options); });
  ASSERT_TRUE(games.StepUntil([&] { return games.Do(0, [] { return mp::Network::InRoom(); }); }));
  games.Do(1, [] { return mp::Network::JoinRoom("Locked", "secret"); });
  ASSERT_TRUE(games.StepUntil([&] { return games.Do(1, [] { return mp::Network::InRoom(); }); }));

  for (std::size_t i = 0; i < 2; ++i) {
    games.Do(i, [] {
      GameController* game = Linker::Instance()->GameController.Get();
      game->Init();
      // A bare player handler is enough to raise the spawn event; the start event needs no
      // complete car.
      auto* handler = engine::GameObject::Create("Car")->AddComponent<Tarn_PlayerHandler>();
      Tarn_GamePlayHandler::OnPlayerSpawned().Invoke(handler);
      return 0;
    });
  }
  // The password turns the master's source into "CreateLock", while the guest, who gave the same
  // password, reports "Joined".
  EXPECT_EQ(Text(Only(*fakes[0], "MiniGameStart"), "Source"), "CreateLock");
  EXPECT_EQ(Text(Only(*fakes[1], "MiniGameStart"), "Source"), "Joined");
}

}  // namespace
}  // namespace tarn
