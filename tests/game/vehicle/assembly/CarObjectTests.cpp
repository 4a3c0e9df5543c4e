// The catalogue's cars as whole car objects: spawned through the room client into a
// scene with the registry and the camera rig, as showroom models in the main menu, and
// as replicas of another player's car.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/EngineSound.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/json/JsonUtility.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/base/GameplaySettings.h"
#include "game/core/boot/Loading.h"
#include "game/network/NetworkSetup.h"
#include "game/network/PhotonPlayerSync.h"
#include "game/player/cars/CarData.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/assembly/CarObjectBuilder.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/assembly/CarView.h"
#include "game/vehicle/assembly/CarViewLoader.h"
#include "game/vehicle/camera/CameraRigBuilder.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/camera/Kestro_Exterior_Cameras.h"
#include "game/vehicle/effects/Kestro_Exhaust.h"
#include "game/vehicle/effects/Kestro_Exhausts.h"
#include "game/vehicle/effects/Kestro_Light.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/effects/Kestro_PoliceSiren.h"
#include "game/vehicle/effects/Kestro_Rumble2.h"
#include "game/vehicle/effects/PoliceSignalHandler.h"
#include "game/vehicle/hud/Kestro_Visual_Dashboard.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using test::TestCar;

constexpr int kMenuScene = 0;  // the main menu while no scene service says otherwise
constexpr int kRoadScene = 3;

// The scene pieces every driving scene has: the registry with its stand-by camera,
// the player camera rig (idle until a local car arrives) and a scene manager that
// lets every car announce itself without taking the player's slot.
void BuildDrivingScene() {
  // Later code reads everything through this one Linker. EnterRoad fetches the player camera from
  // its Kestro_Camera field, and the tests compare sceneCamera, which starts active here, with the
  // state after a car has arrived.
  auto* linker = engine::GameObject::Create("Linker")->AddComponent<Linker>();
  linker->sceneCamera = engine::GameObject::Create("SceneCamera");
  Kestro_SceneManager::Instance()->registerLastVehicleAsPlayer = false;
  CameraRigBuilder::Build();
  test::BuildFlatGround();
}

// ASSERT_NE needs a function returning void and ends only that function, so the check lives in
// this helper and not in the fixture's constructor, where it could not be used. If the settings
// asset is absent, the failure is recorded and Init is not called.
void UseAuthoredCameraPlacements() {
  const auto settings = engine::Resources::Load<GameplaySettingsData>(CommonGameplaySettings::ResourcePath);
  ASSERT_NE(settings, nullptr);
  CommonGameplaySettings::Init(*settings);
}

// Offline mode is switched on before the join, so the random join needs no room server. The caller
// still has to tick before it relies on being in the room, as EnterRoad does.
void JoinOfflineRoom() {
  NetworkSetup::Apply();
  mp::Network::SetOfflineMode(true);
  mp::Network::JoinRandomRoom();
}

// Holds a replica still: its inputs come from the network, not from this device.
void Neutral(const TestCar& car) {
  // A car without an input component is left alone. The override is a fresh Kestro_Inputs with no
  // field set; the catalogue test uses it on locally owned cars too, so that device input cannot
  // move them.
  if (car.input != nullptr) car.input->OverrideInputs(std::make_shared<Kestro_Inputs>());
}

// Scenes and car templates are registered before a test body runs, but no scene is loaded yet. A
// driving test calls EnterRoad, while the showroom test loads kMenuScene itself and joins no room.
class CarObjectTest : public test::VehicleFixture {
 protected:
  CarObjectTest() {
    UseAuthoredCameraPlacements();
    TuningSceneObjects::AddCarTuningsHelper();  // the boot scene's, which every car's tuning reads
    // The menu has a registry and ground but neither a camera rig nor a sceneCamera, so a showroom
    // car finds no player camera there.
    engine::SceneManager::RegisterScene(kMenuScene, "Menu", [] {
      engine::GameObject::Create("Linker")->AddComponent<Linker>();
      test::BuildFlatGround();
    });
    engine::SceneManager::RegisterScene(kRoadScene, "Road", BuildDrivingScene);
    CarTemplateBuilder::RegisterTemplates();
  }

  // The road scene with the player in an offline room.
  void EnterRoad() {
    // The scene is loaded before the join, so the registry and the rig already exist when a car is
    // spawned. A test may call this again after leaving the room; linker and camera are therefore
    // read anew on each call, since the earlier ones belonged to the previous load of the scene.
    engine::SceneManager::LoadScene(kRoadScene);
    JoinOfflineRoom();
    Tick();
    ASSERT_TRUE(mp::Network::InRoom());
    linker = Linker::Instance();
    camera = linker->Kestro_Camera.Get();
    ASSERT_NE(camera, nullptr);
  }

  // The car appears 0.6 above the origin without rotation, as glm::quat takes w first. A failed
  // spawn is recorded without stopping the test, so a caller that loops over cars has to look at
  // the root before using the other parts.
  TestCar Spawn(const std::string& path) {
    engine::GameObject* go = mp::Network::Instantiate(path, {0.0f, 0.6f, 0.0f}, glm::quat(1, 0, 0, 0));
    EXPECT_NE(go, nullptr) << path;
    return CarTemplateBuilder::Parts(go);
  }

  // Both stay null until EnterRoad has run, so the menu test must not use them.
  Linker* linker = nullptr;
  Kestro_Camera* camera = nullptr;
};

TEST_F(CarObjectTest, RioSpawnedInAnOfflineRoomTakesTheCameraAndTheRegistry) {
  EnterRoad();
  TestCar car = Spawn("Cars/Rio/[Rio]");
  Step();

  mp::NetworkView* view = car.carRoot->PhotonView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ViewID(), 1001);
  EXPECT_TRUE(view->IsMine());
  EXPECT_EQ(car.carRoot->key(), "Rio");
  // The two cameras change places: the stand-by camera goes inactive as the rig's camera becomes
  // active and takes this car as its target.
  EXPECT_FALSE(linker->sceneCamera->activeSelf());
  EXPECT_TRUE(camera->gameObject()->activeInHierarchy());
  EXPECT_EQ(camera->cameraTarget.playerVehicle.Get(), car.controller);
  // Distance and height come from the authored settings loaded in the fixture's constructor, not
  // from the fallback constants that a later test provokes.
  EXPECT_FLOAT_EQ(camera->TPSDistance, 5.5f) << "height class Low";
  EXPECT_FLOAT_EQ(camera->TPSHeight, 1.5f);
  EXPECT_EQ(linker->localPlayer.Get(), car.carRoot);
  EXPECT_TRUE(car.lights->lowBeamHeadlights);
  EXPECT_FALSE(car.lights->highBeamHeadlights);
  EXPECT_EQ(car.rumble->kestroCamera.Get(), camera) << "the engine-sound bridge starts in a driving scene";
  // The text after the stream operator is evaluated only when the check fails, so front() is not
  // called on an empty list.
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

// The Low class height is 1.5, so the larger offset gives 1.5 + 0.5 = 2.0 in both orders. Adding
// the offsets up would give 2.3, and letting the last one win would give 1.8 for 0.5 then 0.3,
// while letting the first one win would give 1.8 for 0.3 then 0.5. Both orders are needed to rule
// these out.
TEST_F(CarObjectTest, TheLargestCameraOffsetWinsInEitherOrder) {
  for (const std::vector<float>& offsets : {std::vector<float>{0.5f, 0.3f}, std::vector<float>{0.3f, 0.5f}}) {
    EnterRoad();
    TestCar car = Spawn("Cars/Rio/[Rio]");
    Step();
    for (float offset : offsets) car.carRoot->SetCameraOffsetHeight(offset);
    EXPECT_FLOAT_EQ(camera->TPSHeight, 2.0f) << offsets[0] << " then " << offsets[1];
    // The room is left and one tick passes before the next round, because EnterRoad joins a room
    // again.
    mp::Network::LeaveRoom();
    Tick();
  }
}

TEST_F(CarObjectTest, WithoutAPlacementForItsClassTheCameraTakesTheConstants) {
  // This replaces the authored settings from the constructor with a list that holds a High entry
  // only. The Rio is of class Low and finds no match. It has to happen before the car is spawned,
  // since the placement is applied when the car takes the camera.
  GameplaySettingsData settings;
  settings.CameraSettings.PositionSettings = {{CarHeights::High, 7.0f, 2.5f}};
  CommonGameplaySettings::Init(settings);
  EnterRoad();
  Spawn("Cars/Rio/[Rio]");
  Step();
  EXPECT_FLOAT_EQ(camera->TPSDistance, CameraSettingsData::CONST_CAMERA_DISTANCE);
  EXPECT_FLOAT_EQ(camera->TPSHeight, CameraSettingsData::CONST_CAMERA_HEIGHT);
}

TEST_F(CarObjectTest, TheViewArrivesOnALaterFrameAndHandsItsNeedlesToTheDashboard) {
  EnterRoad();
  TestCar car = Spawn("Cars/Kitten/[Kitten]");
  Step();
  // One step after the spawn the car is running but has no body yet; three more steps are enough
  // for the view to arrive. Code that touches the view right after spawning must expect null.
  EXPECT_EQ(car.viewLoader->spawnedCar.Get(), nullptr) << "the body loads asynchronously";
  Step(3);
  engine::GameObject* view = car.viewLoader->spawnedCar.Get();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->transform()->parent(), car.viewLoader->transform());
  const CarView* carView = view->GetComponent<CarView>();
  ASSERT_NE(carView, nullptr);
  EXPECT_EQ(car.dashboard->speedDial.dial.Get(), carView->speedArrow->gameObject());
  EXPECT_EQ(car.dashboard->rPMDial.dial.Get(), carView->rpmArrow->gameObject());
  // The needles are handed over as references, but the wheel is moved: it leaves the view's
  // hierarchy and becomes a child of the dashboard's own wheel node.
  EXPECT_EQ(carView->steeringWheel->parent(), car.dashboard->steeringWheel.Get())
      << "the dashboard turns the view's steering wheel";
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(CarObjectTest, TheLocalCarFeedsItsOutsideSoundWhileItDrives) {
  EnterRoad();
  TestCar car = Spawn("Cars/Bison/[Bison]");
  auto inputs = std::make_shared<Kestro_Inputs>();
  // The override stands in for the device, so full throttle holds through all 100 steps and the
  // engine speed and road speed checked below have time to build up.
  inputs->throttleInput = 1.0f;
  car.input->OverrideInputs(inputs);
  Step(100);
  // The size is a fatal check because the next lines index both sets: 0 is the outside one and 1
  // the interior one, and currentActiveSet uses the same numbers.
  ASSERT_EQ(car.rumble->rumble2.size(), 2u) << "outside and interior sets";
  engine::EngineSound* outside = car.rumble->rumble2[0].Get();
  engine::EngineSound* interior = car.rumble->rumble2[1].Get();
  EXPECT_EQ(car.rumble->currentActiveSet, 0);
  EXPECT_TRUE(outside->gameObject()->activeSelf());
  EXPECT_FALSE(interior->gameObject()->activeSelf());
  EXPECT_TRUE(outside->linked());
  EXPECT_GT(car.controller->engineRPM, 1000.0f);
  EXPECT_FLOAT_EQ(outside->engineRPM, car.controller->engineRPM);
  EXPECT_GT(outside->carSpeed, 10.0f);
  // Changing the camera mode is all it takes; the bridge notices it during the next step and
  // switches from set 0 to set 1.
  camera->cameraMode = CameraMode::FPS;
  Step();
  EXPECT_EQ(car.rumble->currentActiveSet, 1) << "the interior set plays in the interior view";
}

TEST_F(CarObjectTest, TheMenusPoliceCarShowsItsBeamsAndSignalWithoutASound) {
  engine::SceneManager::LoadScene(kMenuScene);
  ASSERT_TRUE(Loading::IsMainMenu());
  const auto catalogue = CarData::Load();
  ASSERT_NE(catalogue, nullptr);
  const std::string path = catalogue->GetInfo("PoliceCarPremium").pathForMenu;
  EXPECT_EQ(path, "Cars/PoliceCarPremium/[PoliceCarPremiumMenu]");
  const engine::Template* menuModel = engine::Resources::LoadTemplate(path);
  ASSERT_NE(menuModel, nullptr);
  // The showroom model is instantiated directly from its template, not through the room client, as
  // the menu has no room. Its parts are collected in the same way as those of a spawned car.
  TestCar car = CarTemplateBuilder::Parts(engine::Instantiate(*menuModel));
  Step(5);

  EXPECT_TRUE(car.lights->lowBeamHeadlights);
  // The showroom lights both beams, whereas a car spawned on the road starts with the low beams
  // only.
  EXPECT_TRUE(car.lights->highBeamHeadlights);
  ASSERT_NE(car.policeSignal, nullptr);
  // The glow is the material in the second slot of the signal's renderer. The lookup with at()
  // throws if the renderer has fewer than two materials.
  const engine::MaterialPtr glow = car.policeSignal->lightRenderer->sharedMaterials().at(1);
  EXPECT_TRUE(glow->IsKeywordEnabled(PoliceSignalHandler::EmissionKeyword)) << "the signal lights are lit";
  for (const auto& system : car.policeSignal->particles) EXPECT_TRUE(system->isPlaying());
  for (engine::AudioSource* source : engine::FindObjectsOfType<engine::AudioSource>(true))
    EXPECT_FALSE(source->isPlaying()) << source->gameObject()->name();
  EXPECT_EQ(car.rumble->kestroCamera.Get(), nullptr) << "the bridge is never started in the menu";
  for (const auto& set : car.rumble->rumble2) EXPECT_FALSE(set->linked());
  EXPECT_FALSE(car.exhausts->gameObject()->activeSelf()) << "the pipes stay still in the showroom";
  // A kinematic body is not moved by forces or gravity, so the model stands still even though the
  // menu scene has ground beneath it.
  EXPECT_TRUE(car.body->isKinematic());
  EXPECT_EQ(car.playerHandler, nullptr);
  ASSERT_NE(car.viewLoader->spawnedCar.Get(), nullptr);
  EXPECT_EQ(car.dashboard->speedDial.dial.Get(), nullptr) << "the menu leaves the dashboard alone";
}

// Every car the catalogue sells is a whole car object in both of its templates.
TEST_F(CarObjectTest, EveryCatalogueCarIsAWholeCarObject) {
  EnterRoad();
  const auto catalogue = CarData::Load();
  ASSERT_NE(catalogue, nullptr);
  // Every car is spawned at the same point and then moved to its own place, at x = 0, 10, 20 and
  // so on, so that the cars already present do not collide with the next one. The counter advances
  // only for cars that did spawn.
  int x = 0;
  for (const auto& entry : catalogue->AllCars()) {
    const CarInfo& info = entry->Info();
    const std::string key = info.CarRootKey();
    SCOPED_TRACE(key);
    TestCar car = Spawn(info.path);
    // Spawn has already recorded the failure, so the loop goes on and the remaining cars are still
    // checked.
    if (car.root == nullptr) continue;
    car.root->transform()->SetPosition({static_cast<float>(x), 0.6f, 0.0f});
    x += 10;
    Neutral(car);
    Step(3);

    EXPECT_EQ(car.carRoot->key(), key);
    // The key is part of the resource path: for Rio it is Cars/Rio/Tuning. The height class in
    // that resource must equal the one the spawned car carries, since it selects the camera
    // placement.
    const auto tuning = engine::Resources::Load<TuningData>("Cars/" + key + "/Tuning");
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(car.carRoot->_tuningData.CarHeightKey, tuning->CarHeightKey);
    EXPECT_EQ(car.carRoot->carTuning.Get(), car.carTuning);
    ASSERT_NE(car.playerHandler, nullptr);
    EXPECT_EQ(car.playerHandler->carRoot.Get(), car.carRoot);

    std::set<LightType> kinds;
    // The set drops repeated kinds, so several lamps of one kind count once and a size of 7 needs
    // seven different kinds.
    for (const auto& lamp : car.lights->lights) kinds.insert(lamp->lightType);
    EXPECT_EQ(kinds.size(), 7u) << "a lamp of every kind";
    EXPECT_TRUE(car.lights->tailLightFound);
    ASSERT_NE(car.exhausts, nullptr);
    EXPECT_FALSE(car.exhausts->Exhaust.empty());
    ASSERT_NE(car.exteriorCameras, nullptr);
    EXPECT_NE(car.exteriorCameras->HoodCamera.Get(), nullptr);
    EXPECT_NE(car.exteriorCameras->WheelCamera(), nullptr);
    ASSERT_NE(car.dashboard, nullptr);
    EXPECT_EQ(car.controller->OtherAddonsManager()->Dashboard(), car.dashboard);
    ASSERT_NE(car.rumble, nullptr);
    EXPECT_GE(car.rumble->rumble2.size(), 1u);
    EXPECT_LE(car.rumble->rumble2.size(), 2u);
    EXPECT_NE(car.viewLoader->spawnedCar.Get(), nullptr) << "its view template exists";
    // Comparing the two truth values checks both directions: the police car must have the part and
    // every other car must be without it.
    EXPECT_EQ(car.policeSignal != nullptr, key == "PoliceCarPremium");
    EXPECT_EQ(car.siren != nullptr, key == "PoliceCarPremium");
    // The menu template is only looked up here, not instantiated, so this proves that it is
    // registered under the catalogue's path and nothing about its parts.
    EXPECT_NE(engine::Resources::LoadTemplate(info.pathForMenu), nullptr) << info.pathForMenu;
  }
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

// ---- two players ---------------------------------------------------------------------

// Two complete games on one room server, each in the road scene.
test::GamesInRoom TwoPlayersOnTheRoad() {
  // The setup runs once in each game, so both have the same scene, car templates and network
  // settings before either joins. The index is ignored because the two games do not differ.
  return test::GamesInRoom({"Ann", "Bo"}, [](std::size_t) {
    UseAuthoredCameraPlacements();
    engine::SceneManager::RegisterScene(kRoadScene, "Road", BuildDrivingScene);
    engine::SceneManager::LoadScene(kRoadScene);
    CarTemplateBuilder::RegisterTemplates();
    NetworkSetup::Apply();
  });
}

TEST(CarObjectRoomTest, AnotherPlayersCarChangesNeitherTheCameraNorTheLocalPlayer) {
  test::GamesInRoom room = TwoPlayersOnTheRoad();
  ASSERT_TRUE(room.Join(0, "road"));
  ASSERT_TRUE(room.Join(1, "road"));
  room.Do(0, [] { return mp::Network::Instantiate("Cars/Rio/[Rio]", {0, 0.6f, 0}, glm::quat(1, 0, 0, 0)); });
  // The replica reaches the second game only after some steps, so the test steps both games until
  // a CarRoot turns up there.
  ASSERT_TRUE(room.StepUntil(
      [&] { return room.Do(1, [] { return engine::FindObjectOfType<CarRoot>() != nullptr; }); }));
  room.Do(1, [] {
    Neutral(CarTemplateBuilder::Parts(engine::FindObjectOfType<CarRoot>()->gameObject()));
    return 0;
  });
  for (int i = 0; i < 5; ++i) room.Step();

  room.Do(1, [] {
    Linker* linker = Linker::Instance();
    // The second player never spawns a car, so the only CarRoot in this game is the replica, and
    // the registry must still look as it did before any car arrived: no local player, the stand-by
    // camera active and no camera target.
    CarRoot* replica = engine::FindObjectOfType<CarRoot>();
    EXPECT_FALSE(replica->IsLocalPlayer());
    // The first game joined first and owns the car, hence actor number 1.
    EXPECT_EQ(replica->PhotonView()->OwnerActorNr(), 1);
    EXPECT_EQ(linker->localPlayer.Get(), nullptr);
    EXPECT_TRUE(linker->sceneCamera->activeSelf());
    EXPECT_EQ(linker->Kestro_Camera->cameraTarget.playerVehicle.Get(), nullptr);
    EXPECT_TRUE(replica->CarController()->Lights()->lowBeamHeadlights) << "its lights are on all the same";
    return 0;
  });
  room.Do(0, [] {
    EXPECT_NE(Linker::Instance()->localPlayer.Get(), nullptr) << "the owner's own car is its local player";
    return 0;
  });
}

TEST(CarObjectRoomTest, AnotherPlayersCarFollowsItsOwnersStreamWithItsInputs) {
  test::GamesInRoom room = TwoPlayersOnTheRoad();
  ASSERT_TRUE(room.Join(0, "road"));
  ASSERT_TRUE(room.Join(1, "road"));
  room.Do(0, [] {
    TestCar car = CarTemplateBuilder::Parts(
        mp::Network::Instantiate("Cars/Rio/[Rio]", {0, 0.6f, 0}, glm::quat(1, 0, 0, 0)));
    auto inputs = std::make_shared<Kestro_Inputs>();
    inputs->throttleInput = 1.0f;
    car.input->OverrideInputs(inputs);
    return 0;
  });
  ASSERT_TRUE(room.StepUntil(
      [&] { return room.Do(1, [] { return engine::FindObjectOfType<CarRoot>() != nullptr; }); }));
  for (int i = 0; i < 300; ++i) room.Step();  // five seconds of driving away

  // The position is read inside the owner's game and carried over as a plain value, because each
  // game finds only its own objects.
  const glm::vec3 owner =
      room.Do(0, [] { return engine::FindObjectOfType<CarRoot>()->transform()->position(); });
  room.Do(1, [&] {
    CarRoot* replica = engine::FindObjectOfType<CarRoot>();
    auto* sync = replica->GetComponent<PhotonPlayerSync>();
    EXPECT_NE(sync, nullptr) << "every gameplay car carries its stream";
    EXPECT_FALSE(sync->isMine);
    EXPECT_GT(owner.z, 20.0f) << "the owner drove off";
    // The replica trails the stream a little, so it need not match the owner exactly; it only has
    // to stay closer than the distance at which it would be snapped into place.
    EXPECT_LT(engine::Distance(replica->transform()->position(), owner), PhotonPlayerSync::SnapDistance);
    EXPECT_FLOAT_EQ(sync->gasInput, 1.0f) << "the owner's throttle";
    EXPECT_GT(sync->engineRPM, 1000.0f);
    // This test does not call Neutral on the replica, so the override found here was put in place
    // by the stream and holds the owner's throttle.
    EXPECT_TRUE(replica->CarController()->Inputs()->overrideInternalInputs);
    EXPECT_FLOAT_EQ(replica->CarController()->Inputs()->inputs->throttleInput, 1.0f);
    return 0;
  });
}

}  // namespace
}  // namespace tarn
