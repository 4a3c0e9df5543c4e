/*
 * Checks how the scene's registry is found and how its slots are filled. Each scene's load
 * callback records the registry it creates, or null, in a shared pointer, and the tests compare
 * the static lookup with that pointer. Cameras and cars are then created in a loaded scene to see
 * which of them the registry holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneManager.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

// Scene 0 has a registry, scene 1 one on an inactive object, scene 2 none.
class LinkerTest : public test::AppFixture {
 protected:
  LinkerTest() {
    engine::SceneManager::RegisterScene(
        0, "Active", [this] { made = engine::GameObject::Create("Linker")->AddComponent<Linker>(); });
    engine::SceneManager::RegisterScene(1, "Inactive", [this] {
      engine::GameObject* holder = engine::GameObject::Create("Linker");
      holder->SetActive(false);
      made = holder->AddComponent<Linker>();
    });
    engine::SceneManager::RegisterScene(2, "Without", [this] { made = nullptr; });
  }

  // A car this client owns through its view.
  CarRoot* LocalCar() {
    CarParts car = CarTemplateBuilder::Build(nullptr);
    auto* view = car.root->AddComponent<mp::NetworkView>();
    // The id is raised before use, so the cars get 1001, 1002 and so on and no two views share
    // one. The last argument marks the view as this client's own.
    view->Bind(mp::Network::client(), ++nextViewId, 1, true);
    return car.carRoot;
  }

  Linker* made = nullptr;
  int nextViewId = 1000;
};

TEST_F(LinkerTest, EachSceneLoadFindsThatScenesRegistryAndASceneWithoutOneGivesNull) {
  struct Step {
    int scene;
    bool hasRegistry;
  };
  // The order crosses each kind of change: from one registry to another, to a scene without one,
  // and back, so a result kept from an earlier scene would show.
  for (const Step step : {Step{0, true}, Step{1, true}, Step{2, false}, Step{0, true}, Step{2, false}}) {
    SCOPED_TRACE("scene " + std::to_string(step.scene));
    engine::SceneManager::LoadScene(step.scene);
    EXPECT_EQ(Linker::Instance(), made) << "the first lookup after the load";
    EXPECT_EQ(Linker::Instance(), made) << "and every later one";
    EXPECT_EQ(Linker::Instance() != nullptr, step.hasRegistry);
  }
}

TEST_F(LinkerTest, TheFirstCameraKeepsItsSlotAndEveryLocalCarTakesLocalPlayer) {
  engine::SceneManager::LoadScene(0);
  auto* first = engine::GameObject::Create("Camera")->AddComponent<Kestro_Camera>();
  engine::GameObject::Create("Camera 2")->AddComponent<Kestro_Camera>();
  EXPECT_EQ(made->Kestro_Camera.Get(), first);

  CarRoot* firstCar = LocalCar();
  // The slot is read after a frame has run, which gives the new car time to register.
  Tick();
  EXPECT_EQ(made->localPlayer.Get(), firstCar);
  CarRoot* secondCar = LocalCar();
  Tick();
  EXPECT_EQ(made->localPlayer.Get(), secondCar);
  EXPECT_EQ(made->Kestro_Camera.Get(), first);

  engine::Destroy(secondCar->gameObject());
  Tick();
  EXPECT_EQ(made->localPlayer.Get(), nullptr) << "a destroyed car reads as empty";
}

}  // namespace
}  // namespace tarn
