/*
 * Sets up the road scene that the driving tests share and puts cars into it. SetUp registers a
 * builder and loads it, so the registry, run controller and ground exist before the test's own
 * BuildScene hook runs. SpawnCar then assembles a car in one construction batch, and HoldSpeed
 * fixes the speed it reports.
 */
#include "DrivingScene.h"

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/vehicle/assembly/CarObjectBuilder.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn::test {

namespace mp = platform::mp;

engine::GameObject* BuildGround(float size) {
  engine::GameObject* made = engine::GameObject::Create("Ground");
  // The box is 2 high and centred at -1, so its top lies at -1 + 2 / 2 = 0.
  made->transform()->SetPosition({0.0f, -1.0f, 0.0f});
  made->AddComponent<engine::BoxCollider>()->SetSize({size, 2.0f, size});
  return made;
}

void DrivingSceneTest::SetUp() {
  engine::SceneManager::RegisterScene(kSceneIndex, "Road", [this] {
    linker = engine::GameObject::Create("Linker")->AddComponent<Linker>();
    run = engine::GameObject::Create("GamePlayHandler")->AddComponent<TestRun>();
    ground = BuildGround();
    BuildScene();
  });
  engine::SceneManager::LoadScene(kSceneIndex);
}

CarParts DrivingSceneTest::SpawnCar(const glm::vec3& position, CarOwner owner, const glm::quat& rotation) {
  engine::World& world = app().world();
  world.BeginConstruction();
  engine::GameObject* root = CarObjectBuilder::Build(kCarKey, CarObjectBuilder::Use::Gameplay);
  root->transform()->SetPositionAndRotation(position, rotation);
  if (owner != CarOwner::NoView) {
    const bool mine = owner == CarOwner::Local;
    const int actor = mine ? 1 : 2;
    // One counter serves both owners, so view ids stay distinct within a test: a local car spawned
    // first gets 1 * kViewIdsPerActor + 1, a remote one after it 2 * kViewIdsPerActor + 2.
    root->AddComponent<mp::NetworkView>()->Bind(mp::Network::client(),
                                                actor * mp::kViewIdsPerActor + nextViewId_++, actor, mine);
  }
  world.EndConstruction();
  return CarTemplateBuilder::Parts(root);
}

void DrivingSceneTest::HoldSpeed(const CarParts& car, float speedKmh) {
  car.controller->canControl = false;
  car.controller->speed = speedKmh;
}

}  // namespace tarn::test
