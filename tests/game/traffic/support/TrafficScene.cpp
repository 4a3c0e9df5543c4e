/*
 * Builds the scene that the traffic tests share. SetUp brings the network client into its offline
 * room and creates the objects the scene needs from the start, and BuildTraffic later adds lanes,
 * a pool of cars and the manager that joins them. Player cars and bots are made one at a time and
 * draw their view ids from one counter. Most objects are put together between BeginConstruction
 * and EndConstruction, with their references to each other filled in before the bracket closes.
 */
#include "TrafficScene.h"

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "platform/multiplayer/Network.h"

namespace tarn::test {

namespace mp = platform::mp;
using engine::GameObject;

// Keeps x and y and changes z alone, so the car stays between the lanes and at its floating
// height.
void TestPlayerCar::Place(float z) const {
  const glm::vec3 at = body->position();
  body->SetPosition({at.x, at.y, z});
}

void TrafficSceneTest::SetUp() {
  // Offline mode has to be on before the join, so that the room joined is the local one. The tick
  // comes before the check for the master role, and a failed ASSERT here keeps the test body from
  // running.
  mp::Network::SetOfflineMode(true);
  mp::Network::JoinRandomRoom();
  Tick(kStep);
  ASSERT_TRUE(mp::Network::IsMasterClient());
  AdditionalParamsService::SetItsTrafficMode(true);

  // Zero friction with the Minimum rule gives a contact no friction, whatever the ground's own
  // material says: min(0, 0.6) is 0. The boxes slide along the road, since their wheels are bare
  // transforms that carry nothing.
  slippery = std::make_shared<engine::PhysicMaterial>();
  slippery->name = "TrafficTyres";
  slippery->dynamicFriction = slippery->staticFriction = 0.0f;
  slippery->frictionCombine = engine::PhysicMaterialCombine::Minimum;
  engineClip = engine::AudioClip::Create("TrafficEngine", 44100, 1, 44100);

  engine::World& world = app().world();
  world.BeginConstruction();
  GameObject* scene = GameObject::Create("Scene");
  linker = scene->AddComponent<Linker>();
  origin = GameObject::Create("FloatingOrigin")->AddComponent<Tarn_FixFloatingOrigin>();
  run = GameObject::Create("GamePlayHandler")->AddComponent<TrafficRun>();
  ground = GameObject::Create("Ground");
  // The box is 2 m high round y = -1, which puts its top at 0. Along z it reaches from 1000 - 2000
  // = -1000 to 3000, so cars behind the origin have ground too.
  ground->transform()->SetPosition({0.0f, -1.0f, 1000.0f});
  ground->AddComponent<engine::BoxCollider>()->SetSize({60.0f, 2.0f, 4000.0f});
  world.EndConstruction();
}

// Needs the material and clip from SetUp. BuildTraffic calls this inside its own construction
// bracket, so the two brackets nest.
Tarn_TrafficCar* TrafficSceneTest::MakeTrafficCar(const std::string& name, const glm::vec3& position,
                                                  const TrafficCarShape& shape) {
  engine::World& world = app().world();
  world.BeginConstruction();
  GameObject* root = GameObject::Create(name);
  root->SetLayer(engine::LayerMask::NameToLayer("TrafficCar"));
  root->transform()->SetPosition(position);
  auto* body = root->AddComponent<engine::Rigidbody>();
  body->SetMass(shape.mass);
  body->SetAngularDrag(0.0f);
  auto* collider = root->AddComponent<engine::BoxCollider>();
  collider->SetSize(shape.size);
  // Raised by half its height, so a box 1.5 m high spans 0 to 1.5 above the pivot.
  collider->SetCenter({0.0f, shape.size.y * 0.5f, 0.0f});
  collider->SetSharedMaterial(slippery);
  auto* sound = root->AddComponent<engine::AudioSource>();
  sound->SetClip(engineClip);
  sound->SetLoop(true);
  sound->SetPlayOnAwake(false);
  root->AddComponent<FloatingOriginTracker>()->Rigidbody = body;

  auto* car = root->AddComponent<Tarn_TrafficCar>();
  car->rigid = body;
  car->bodyCollider = collider;
  car->engineSoundSource = sound;
  // For the default shape the wheels sit at x = ±0.9 and z = ±1.47 (4.2 * 0.35), the +z pair first
  // and the -x wheel first in each pair.
  const float halfTrack = shape.size.x * 0.5f;
  const float halfBase = shape.size.z * 0.35f;
  for (const glm::vec3& at :
       {glm::vec3(-halfTrack, 0.35f, halfBase), glm::vec3(halfTrack, 0.35f, halfBase),
        glm::vec3(-halfTrack, 0.35f, -halfBase), glm::vec3(halfTrack, 0.35f, -halfBase)}) {
    GameObject* wheel = GameObject::Create(name + "Wheel");
    wheel->transform()->SetParent(root->transform(), false);
    wheel->transform()->SetLocalPosition(at);
    car->wheelModels.emplace_back(wheel->transform());
  }
  world.EndConstruction();
  return car;
}

void TrafficSceneTest::BuildTraffic(int poolSize) {
  engine::World& world = app().world();
  world.BeginConstruction();
  lanes.clear();
  for (std::size_t i = 0; i < kLaneX.size(); ++i) {
    GameObject* lane = GameObject::Create("Lane" + std::to_string(i));
    lane->transform()->SetPosition({kLaneX[i], 0.0f, 0.0f});
    lanes.push_back(lane->AddComponent<LinesData>());
  }
  // A second pass, because a right neighbour exists only once all lanes are made. Lane 1 gets lane
  // 0 on its left and lane 2 on its right; the outer lanes keep one side unset.
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    if (i > 0) lanes[i]->leftLine = lanes[i - 1];
    if (i + 1 < lanes.size()) lanes[i]->rightLine = lanes[i + 1];
  }
  container = GameObject::Create("TrafficContainer")->AddComponent<TrafficContainer>();
  pool.clear();
  for (int i = 0; i < poolSize; ++i) {
    pool.push_back(MakeTrafficCar("Traffic" + std::to_string(i), LineTrafficManager::ParkingPosition));
    container->_availableCars.emplace_back(pool.back());
  }
  manager = GameObject::Create("LineTrafficManager")->AddComponent<LineTrafficManager>();
  manager->_trafficContainer = container;
  for (LinesData* lane : lanes) manager->lines.emplace_back(lane);
  world.EndConstruction();
}

TestPlayerCar TrafficSceneTest::MakePlayer(float z, float speed, bool addToRun) {
  engine::World& world = app().world();
  world.BeginConstruction();
  TestPlayerCar car;
  car.root = GameObject::Create("PlayerCar" + std::to_string(nextViewId_));
  car.root->SetLayer(engine::LayerMask::NameToLayer("Kestro_Vehicle"));
  car.root->transform()->SetPosition({kPlayerX, 0.1f, z});
  car.body = car.root->AddComponent<engine::Rigidbody>();
  car.body->SetMass(1500.0f);
  car.body->SetUseGravity(false);
  car.body->SetFreezeRotation(true);
  auto* collider = car.root->AddComponent<engine::BoxCollider>();
  // The box covers x from -0.5 to 0.5. A default traffic car centred in the lane at 1.75 starts at
  // 0.85, which leaves 0.35 m between them.
  collider->SetSize({1.0f, 1.2f, 4.4f});
  collider->SetCenter({0.0f, 0.6f, 0.0f});
  const int actor = mp::Network::LocalPlayer().actorNumber;
  car.view = car.root->AddComponent<mp::NetworkView>();
  // The counter moves on here, after the name was made from it, so PlayerCar1 has the actor's base
  // id plus 1. Bots use the same counter, so no id repeats within a test.
  car.view->Bind(mp::Network::client(), actor * mp::kViewIdsPerActor + nextViewId_++, actor, true);
  car.root->AddComponent<FloatingOriginTracker>()->Rigidbody = car.body;
  world.EndConstruction();
  car.Drive(speed);
  if (addToRun) run->AddPlayer(car.view);
  return car;
}

// Has no body, collider or origin tracker, and is not added to the run.
GameObject* TrafficSceneTest::MakeBot(float z) {
  GameObject* bot = GameObject::Create("Bot" + std::to_string(nextViewId_));
  bot->transform()->SetPosition({kPlayerX, 0.1f, z});
  const int actor = mp::Network::LocalPlayer().actorNumber;
  bot->AddComponent<mp::NetworkView>()->Bind(mp::Network::client(),
                                             actor * mp::kViewIdsPerActor + nextViewId_++, actor, true);
  return bot;
}

void TrafficSceneTest::FollowWithFloatingOrigin(const TestPlayerCar& car) {
  GameObject* driver = GameObject::Create("Driver");
  driver->transform()->SetParent(car.root->transform(), false);
  auto* controller = driver->AddComponent<Kestro_CarController>();
  controller->canControl = false;
  Kestro_SceneManager::Instance()->RegisterPlayer(controller, false);
}

// Looks at the pool only: a car made by a direct call to MakeTrafficCar is not listed.
std::vector<Tarn_TrafficCar*> TrafficSceneTest::ActiveCars() const {
  std::vector<Tarn_TrafficCar*> active;
  for (Tarn_TrafficCar* car : pool)
    if (car->gameObject()->activeSelf()) active.push_back(car);
  return active;
}

// Both conditions count: an active car at the parking position is not parked, nor is an inactive
// one elsewhere.
bool TrafficSceneTest::IsParked(const Tarn_TrafficCar* car) {
  return !car->gameObject()->activeSelf() &&
         glm::distance(car->transform()->position(), LineTrafficManager::ParkingPosition) < 1e-4f;
}

}  // namespace tarn::test
