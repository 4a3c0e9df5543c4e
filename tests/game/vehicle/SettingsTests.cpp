/*
 * Exercises the shared settings record, the scene manager that applies it, and the Kestro calls
 * that register, move and spawn cars. Most tests start with UseNeutralSettings and change fields
 * through the reference it returns, because the manager reads the record, for instance the physics
 * step, when it is first asked for. Cars then reach the manager by being enabled or registered,
 * and the manager passes the active one on to the camera. Record, manager and events are reached
 * through static calls, so a test sees the effect of one call through another. Subscriptions are
 * made before the action they count, since past events are not replayed to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/effects/Kestro_SkidmarksManager.h"
#include "support/VehicleFixture.h"

namespace tarn {
namespace {

using test::BuildTestCar;
using test::TestCar;

class SettingsTest : public test::VehicleFixture {};

// ---- the authored record ----

TEST_F(SettingsTest, TheAuthoredRecordHoldsTheGamesPresets) {
  Kestro_Settings* s = Kestro_Settings::Instance();
  ASSERT_NE(s, nullptr);
  // Both calls must give the same object, so that a field written by one caller is seen by the
  // others.
  EXPECT_EQ(s, Kestro_Settings::Instance());
  EXPECT_TRUE(s->useFixedWheelColliders);
  EXPECT_FLOAT_EQ(s->fixedTimeStep, 0.02f);
  // The searches up to begin() + 4 and the indexes 1 and 2 below need these entries, so a shorter
  // list has to stop the test here.
  ASSERT_GE(s->behaviorTypes.size(), 4u);
  EXPECT_TRUE(std::any_of(s->behaviorTypes.begin(), s->behaviorTypes.begin() + 4,
                          [](const auto& p) { return p.driftMode; }));
  // One of the first four presets must peak above the controller's high-grip limit. The larger of
  // the _F and _R values counts, so one of the two is enough.
  EXPECT_TRUE(std::any_of(s->behaviorTypes.begin(), s->behaviorTypes.begin() + 4, [](const auto& p) {
    return std::max(p.sidewaysExtremumValue_F, p.sidewaysExtremumValue_R) >
           Kestro_CarController::HighSidewaysGrip;
  }));
  // The drift button toggles 1 and 2, the arcade button 3 and 2.
  EXPECT_TRUE(s->behaviorTypes[1].driftMode);
  EXPECT_FALSE(s->behaviorTypes[2].driftMode);
  for (const auto& p : s->behaviorTypes) {
    // The wheel collider's scale: slips of a few tenths, coefficients around 1.
    for (float slip : {p.forwardExtremumSlip_F, p.forwardExtremumSlip_R, p.sidewaysExtremumSlip_F,
                       p.sidewaysExtremumSlip_R}) {
      EXPECT_GT(slip, 0.05f) << p.behaviorName;
      EXPECT_LT(slip, 1.0f) << p.behaviorName;
    }
    for (float value : {p.forwardExtremumValue_F, p.forwardExtremumValue_R, p.sidewaysExtremumValue_F,
                        p.sidewaysExtremumValue_R}) {
      EXPECT_GT(value, 0.5f) << p.behaviorName;
      EXPECT_LT(value, 2.5f) << p.behaviorName;
    }
    // Only the two ends are compared: the curve must give more at 0 than at 150, whatever it does
    // in between.
    EXPECT_GT(p.steeringCurve.Evaluate(0.0f), p.steeringCurve.Evaluate(150.0f)) << p.behaviorName;
  }
  EXPECT_EQ(s->KestroLayer, "Kestro_Vehicle");
  EXPECT_EQ(s->KestroWheelColliderLayer, "Kestro_WheelCollider");
}

// With three presets the valid indexes are 0 to 2, so 3 and -1 test just past both ends. Switching
// the override off gives no preset even for a valid index, and logs nothing: the two errors
// counted afterwards belong to 3 and -1.
TEST_F(SettingsTest, TheSelectedPresetIsNoneWhileOverrideIsOffOrTheIndexIsOutOfRange) {
  // A local record, so the resized list and the bad indexes do not reach the shared one.
  Kestro_Settings s;
  s.behaviorTypes.resize(3);
  struct Case {
    bool overrideBehavior;
    int index;
    bool found;
  };
  for (const Case& c : std::vector<Case>{{true, 0, true},
                                         {true, 2, true},
                                         {false, 0, false},
                                         {false, 1, false},
                                         {true, 3, false},
                                         {true, -1, false}}) {
    s.overrideBehavior = c.overrideBehavior;
    s.behaviorSelectedIndex = c.index;
    EXPECT_EQ(s.SelectedBehaviorType() != nullptr, c.found) << c.overrideBehavior << " " << c.index;
    // The result must point into behaviorTypes itself and not at a copy. The guard also keeps -1
    // from being cast to a huge index.
    if (c.found) {
      EXPECT_EQ(s.SelectedBehaviorType(), &s.behaviorTypes[static_cast<std::size_t>(c.index)]);
    }
  }
  // One error per bad index, however often it is asked.
  EXPECT_EQ(log().Errors().size(), 2u);
  // The override is still on from the last case. Index 3 was reported before, but -1 was asked for
  // since, so 3 counts as a new mistake and the total goes from 2 to 3.
  s.behaviorSelectedIndex = 3;
  s.SelectedBehaviorType();
  EXPECT_EQ(log().Errors().size(), 3u);
}

TEST_F(SettingsTest, CheckPlatformAndTheControllerTypeWriteTheRecord) {
  // Neither call below is given a record, so their effect is looked for on the shared instance.
  Kestro_Settings* s = Kestro_Settings::Instance();
  Kestro_Settings::CheckPlatform();
  EXPECT_TRUE(s->mobileControllerEnabled);
  Kestro::SetMobileController(MobileController::Joystick);
  EXPECT_EQ(s->mobileController, MobileController::Joystick);
}

// ---- the scene manager ----

TEST_F(SettingsTest, TheSceneManagerIsMadeOnceAndSetsThePhysicsStep) {
  Kestro_Settings& s = UseNeutralSettings();
  // Written before the manager is first asked for, since the step is applied when the manager is
  // made. The value differs from the authored 0.02, so the check cannot pass on the authored step.
  s.fixedTimeStep = 0.025f;
  Kestro_SceneManager* manager = Kestro_SceneManager::Instance();
  EXPECT_EQ(manager->gameObject()->name(), "Kestro_SceneManager");
  EXPECT_EQ(Kestro_SceneManager::Instance(), manager);
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.025f);

  // After the object is destroyed, Instance() must make a new manager instead of handing back the
  // old pointer, and Existing() must agree with it. Comparing the two addresses would prove
  // little, as a new object may land where the old one was.
  engine::DestroyImmediate(manager->gameObject());
  Kestro_SceneManager* again = Kestro_SceneManager::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->GetInstanceID(), 0);
  EXPECT_EQ(Kestro_SceneManager::Existing(), again);
}

TEST_F(SettingsTest, EveryCarEnabledJoinsTheListOnceAndTheLastOneIsThePlayers) {
  UseNeutralSettings();
  Kestro_SceneManager* manager = Kestro_SceneManager::Instance();
  int changes = 0;
  auto sub = Kestro_SceneManager::OnVehicleChanged().Subscribe([&] { ++changes; });
  TestCar first = BuildTestCar();
  TestCar second = BuildTestCar();
  EXPECT_EQ(manager->allVehicles.size(), 2u);
  // registerLastVehicleAsPlayer is left alone here, while other tests turn it off, so the second
  // car takes the first one's place as soon as it is built.
  EXPECT_EQ(manager->activePlayerVehicle.Get(), second.controller);

  // A repeated registration and a repeated spawn event must both find the car already listed. The
  // size stays 2 after all three calls.
  manager->RegisterPlayer(first.controller);
  manager->RegisterPlayer(first.controller);
  Kestro_Events::Event_OnKestroSpawned(first.controller);  // announced again
  EXPECT_EQ(manager->allVehicles.size(), 2u);
  // Since the subscription the active car has been the second and then the first, yet the count is
  // 1 after this step. The next step brings no change and must raise nothing.
  Step();
  EXPECT_EQ(changes, 1);
  Step();
  EXPECT_EQ(changes, 1);

  // Deactivating the root is enough to take a car off the list; it need not be destroyed.
  second.root->SetActive(false);
  EXPECT_EQ(manager->allVehicles.size(), 1u);
  manager->RegisterPlayer(second.controller);
  second.root->SetActive(false);
  EXPECT_EQ(manager->activePlayerVehicle.Get(), second.controller);  // removal keeps the active car
}

TEST_F(SettingsTest, RegisteringWithControlAndEngineSetsBothAndTellsTheCamera) {
  UseNeutralSettings();
  Kestro_SceneManager* manager = Kestro_SceneManager::Instance();
  // With this off, building a car leaves the manager without an active one, so the state checked
  // below comes from RegisterPlayerVehicle alone.
  manager->registerLastVehicleAsPlayer = false;
  auto* camera = engine::GameObject::Create("Camera")->AddComponent<Kestro_Camera>();
  Kestro_Events::Event_OnKestroCameraSpawned(camera);
  TestCar car = BuildTestCar();
  EXPECT_EQ(manager->activePlayerVehicle.Get(), nullptr);

  // Control and engine are both switched off here and both on a few lines below, so neither result
  // can be a state the car happened to be in.
  Kestro::RegisterPlayerVehicle(car.controller, false, false);
  EXPECT_EQ(manager->activePlayerVehicle.Get(), car.controller);
  EXPECT_FALSE(car.controller->canControl);
  EXPECT_FALSE(car.engine->engineRunning);
  EXPECT_EQ(camera->cameraTarget.playerVehicle.Get(), car.controller);
  Kestro::RegisterPlayerVehicle(car.controller, true, true);
  EXPECT_TRUE(car.controller->canControl);
  EXPECT_TRUE(car.engine->engineRunning);

  // Letting go undoes three things together: the car's control, the manager's active car and the
  // camera's target.
  Kestro::DeRegisterPlayerVehicle();
  EXPECT_FALSE(car.controller->canControl);
  EXPECT_EQ(manager->activePlayerVehicle.Get(), nullptr);
  EXPECT_EQ(camera->cameraTarget.playerVehicle.Get(), nullptr);

  // Control and camera target are set directly, without an active car in the manager. The next
  // call therefore has something to change on each side, and must clear the camera's target but
  // leave the car's control on.
  car.controller->SetCanControl(true);
  camera->SetTarget(car.controller);
  Kestro::DeRegisterPlayerVehicle();  // no active car: only the camera lets go
  EXPECT_TRUE(car.controller->canControl);
  EXPECT_EQ(camera->cameraTarget.playerVehicle.Get(), nullptr);
  Kestro::ChangeCamera();
  EXPECT_EQ(camera->cameraMode, CameraMode::FIXED);  // the test car has no hood or wheel mount
}

TEST_F(SettingsTest, TransportPutsACarAtSpeedAtRestAtThePoseWithNoMotorTorque) {
  UseNeutralSettings();
  TestCar car = BuildTestCar();
  Step(10);
  // Speed, spin and wheel torque all start away from zero, so each check below shows that
  // Transport cleared it.
  car.body->SetVelocity({3, 0, 25});
  car.body->SetAngularVelocity({0, 1, 0});
  for (engine::WheelCollider* w : car.colliders) w->motorTorque = 400.0f;
  const glm::vec3 pose{50, 2, -20};
  const glm::quat heading = engine::Euler(0, 90, 0);
  Kestro::Transport(car.controller, pose, heading);
  // No step runs after Transport, so the velocities are compared exactly; gravity has had no time
  // to act.
  EXPECT_EQ(car.body->velocity(), glm::vec3(0.0f));
  EXPECT_EQ(car.body->angularVelocity(), glm::vec3(0.0f));
  EXPECT_NEAR(glm::distance(car.root->transform()->position(), pose), 0.0f, 1e-4f);
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 when
  // the headings agree.
  EXPECT_NEAR(std::abs(glm::dot(car.root->transform()->rotation(), heading)), 1.0f, 1e-5f);
  for (engine::WheelCollider* w : car.colliders) EXPECT_EQ(w->motorTorque, 0.0f);
}

TEST_F(SettingsTest, SetBehaviorSelectsThePresetAndAnnouncesItEachTime) {
  Kestro_Settings& s = UseNeutralSettings();
  // Four entries make index 3 the last valid one.
  s.behaviorTypes.resize(4);
  int raised = 0;
  auto sub = Kestro_SceneManager::OnBehaviorChanged().Subscribe([&] { ++raised; });
  // The same preset is chosen twice and must be announced twice: the event reports the call, not a
  // change of index. No step runs in between, so it is raised inside SetBehavior.
  Kestro::SetBehavior(3);
  Kestro::SetBehavior(3);
  EXPECT_EQ(raised, 2);
  EXPECT_TRUE(s.overrideBehavior);
  EXPECT_EQ(s.behaviorSelectedIndex, 3);
}

TEST_F(SettingsTest, TheTerrainScanRecordsSplatDataAndReportsMissingData) {
  UseNeutralSettings();
  auto data = std::make_shared<engine::TerrainData>();
  data->alphamapWidth = 4;
  data->alphamapHeight = 2;
  data->alphamapLayers = 3;
  // Width 4 by height 2 by 3 layers gives 24 weights.
  data->alphamaps.assign(std::size_t{4} * 2 * 3, 0.0f);
  // One weight differs from zero, so a record that was merely sized and zero-filled would not
  // match.
  data->alphamaps[5] = 1.0f;
  engine::GameObject* good = engine::GameObject::Create("Hills");
  good->AddComponent<engine::Terrain>()->SetTerrainData(data);
  engine::GameObject::Create("Empty")->AddComponent<engine::Terrain>();

  Kestro_SceneManager* manager = Kestro_SceneManager::Instance();
  manager->terrains.resize(1);  // the scene names terrains, so the scan runs
  Step(5);
  ASSERT_TRUE(manager->terrainsInitialized);
  // The single placeholder entry has been replaced by one entry for each of the two terrains in
  // the scene.
  ASSERT_EQ(manager->terrains.size(), 2u);
  const auto& record = manager->terrains[0];
  EXPECT_EQ(record.terrain.Get(), good->GetComponent<engine::Terrain>());
  EXPECT_EQ(record.alphamapWidth, 4);
  EXPECT_EQ(record.alphamapHeight, 2);
  EXPECT_FLOAT_EQ(record.mNumTextures, 3.0f);
  EXPECT_EQ(record.mSplatmapData, data->alphamaps);
  // The terrain without data keeps its place in the list, so code that walks the list must allow
  // for an entry with no mTerrainData.
  EXPECT_FALSE(manager->terrains[1].mTerrainData);
  EXPECT_TRUE(log().Contains("Terrain data of the Empty is missing! Check the terrain data..."));
}

TEST_F(SettingsTest, WithoutSceneTerrainsTheScanNeverRuns) {
  UseNeutralSettings();
  // A terrain does exist here. It is the manager's empty terrains list that holds the scan back.
  engine::GameObject::Create("Hills")->AddComponent<engine::Terrain>();
  Kestro_SceneManager* manager = Kestro_SceneManager::Instance();
  Step(5);
  EXPECT_FALSE(manager->terrainsInitialized);
  EXPECT_TRUE(manager->allTerrains.empty());
}

TEST_F(SettingsTest, EventsAnnounceCarsAndInformerTexts) {
  UseNeutralSettings();
  std::vector<Kestro_CarController*> spawned, destroyed;
  std::vector<std::string> texts;
  auto a = Kestro_Events::OnKestroSpawned().Subscribe([&](Kestro_CarController* c) { spawned.push_back(c); });
  auto b =
      Kestro_Events::OnKestroDestroyed().Subscribe([&](Kestro_CarController* c) { destroyed.push_back(c); });
  auto c = Kestro_Events::OnKestroUIInformer().Subscribe([&](const std::string& t) { texts.push_back(t); });
  // All three subscriptions are in place by now. Whole lists are compared below, so a car
  // announced twice would fail as well as one not announced.
  TestCar car = BuildTestCar();
  car.root->SetActive(false);
  Kestro_Events::Event_OnKestroUIInformer("Shifted Up");
  EXPECT_EQ(spawned, std::vector<Kestro_CarController*>{car.controller});
  EXPECT_EQ(destroyed, std::vector<Kestro_CarController*>{car.controller});
  EXPECT_EQ(texts, std::vector<std::string>{"Shifted Up"});
}

TEST_F(SettingsTest, SpawnMakesAnActiveCarAndCanMakeItThePlayers) {
  UseNeutralSettings();
  engine::Resources::RegisterTemplate("Test/Car", [] { return BuildTestCar().root; });
  Kestro_SceneManager* manager = Kestro_SceneManager::Instance();
  // Turned off so that the spawned car can only become the active one through the flag passed to
  // SpawnKestra.
  manager->registerLastVehicleAsPlayer = false;
  // The flags are mixed on purpose of the checks below: the true one makes the car the player's,
  // and the two false ones leave its control and engine off.
  Kestro_CarController* car = Kestro::SpawnKestra(*engine::Resources::LoadTemplate("Test/Car"), {10, 0, 0},
                                                  engine::Euler(0, 0, 0), true, false, false);
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(car->gameObject()->activeInHierarchy());
  EXPECT_FALSE(car->canControl);
  EXPECT_FALSE(car->Engine()->engineRunning);
  EXPECT_EQ(manager->activePlayerVehicle.Get(), car);
  Kestro::CleanSkidmarks(2);
  EXPECT_EQ(Kestro_SkidmarksManager::Instance()->lastCleanedLayer, 2);
}

}  // namespace
}  // namespace tarn
