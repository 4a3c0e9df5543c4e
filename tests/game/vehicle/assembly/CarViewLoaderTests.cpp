/*
 * Checks how a car gets its visible body: CarViewLoader loads a view template by path some frames
 * after it starts, places it under the car, passes its tuning parts to CarTuning and, outside the
 * main menu, wires its wheel and needles to the dashboard. The fixture's template factories record
 * what they built in view and viewsBuilt, so a test can compare the loader's result with the very
 * objects made. Each test loads a scene first, then calls MakeCar, then steps until the load has
 * settled. Failure cases are judged by the log and by what is left in the scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/base/GameplaySettings.h"
#include "game/core/boot/Loading.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/assembly/CarView.h"
#include "game/vehicle/assembly/CarViewLoader.h"
#include "game/vehicle/hud/Kestro_Visual_Dashboard.h"

namespace tarn {
namespace {

using test::BuildFlatGround;
using test::TestCar;

constexpr int kMenuScene = 0;
constexpr int kRoadScene = 2;
constexpr const char* kFullView = "Views/Full";
constexpr const char* kBareView = "Views/Bare";
// No template is registered under this path, which is what makes the load fail.
constexpr const char* kMissingView = "Views/Missing";
constexpr const char* kMissingCarView =
    "[CarTuning]: [CarViewLoader] Spawned car is missing CarView component!";

// What the full view template made last.
struct ViewParts {
  // Plain pointers that own nothing: they are valid only as long as the view lives, and the next
  // build overwrites them.
  engine::GameObject* root = nullptr;
  engine::Transform* steeringWheel = nullptr;
  engine::Transform* speedArrow = nullptr;
  engine::Transform* rpmArrow = nullptr;
  std::vector<TuningPart*> parts;
};

// The position is relative to the parent and defaults to the parent's origin.
engine::GameObject* Child(engine::GameObject* parent, const std::string& name,
                          glm::vec3 at = glm::vec3(0.0f)) {
  engine::GameObject* go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(at);
  return go;
}

// A car with a dashboard in its add-on holder and a view loader; two view templates,
// one with its CarView, steering wheel, needles and two tuning parts, one bare.
class CarViewLoaderTest : public test::VehicleFixture {
 protected:
  CarViewLoaderTest() {
    CommonGameplaySettings::Init({});
    for (int index : {kMenuScene, kRoadScene})
      engine::SceneManager::RegisterScene(index, "Scene" + std::to_string(index), [] {});
    engine::Resources::RegisterTemplate(kFullView, [this] {
      // The count rises when a factory runs, not when a load is requested, so zero proves that no
      // view was instantiated.
      ++viewsBuilt;
      ViewParts v;
      v.root = engine::GameObject::Create("View");
      auto* carView = v.root->AddComponent<CarView>();
      v.steeringWheel = Child(v.root, "SteeringWheel", {-0.4f, 1.0f, 0.5f})->transform();
      v.speedArrow = Child(v.root, "SpeedArrow")->transform();
      v.rpmArrow = Child(v.root, "RpmArrow")->transform();
      for (const char* name : {"Bumper", "Spoiler"})
        v.parts.push_back(Child(v.root, name)->AddComponent<TuningPart>());
      carView->steeringWheel = v.steeringWheel;
      carView->speedArrow = v.speedArrow;
      carView->rpmArrow = v.rpmArrow;
      // The order Bumper, Spoiler is kept, because the test compares the parts that reach
      // CarTuning by index.
      for (TuningPart* part : v.parts) carView->_parts.emplace_back(part);
      view = v;
      return v.root;
    });
    engine::Resources::RegisterTemplate(kBareView, [this] {
      ++viewsBuilt;
      // The record is cleared first, so no pointers to an earlier full view remain beside the bare
      // root.
      view = ViewParts();
      view.root = engine::GameObject::Create("BareView");
      return view.root;
    });
  }

  void Load(int index) {
    engine::SceneManager::LoadScene(index);
    // The registered scenes are empty, so the ground has to be added after each load.
    BuildFlatGround();
  }

  // The car wakes with its loader set up; `withPlayer` false leaves the loader unbound.
  TestCar MakeCar(const std::string& path, bool withPlayer = true, engine::Transform** spawnPoint = nullptr) {
    engine::World& world = app().world();
    // Nothing wakes until EndConstruction, so the path, the player, the spawn point and the
    // dashboard must all be set in between. A loader that woke earlier would start without them.
    world.BeginConstruction();
    CarShape shape;
    shape.position = {10.0f, 0.5f, 0.0f};
    TestCar car = CarTemplateBuilder::Build(nullptr, shape);
    engine::GameObject* dashboardNode = Child(car.otherAddons->gameObject(), "Dashboard");
    dashboard = dashboardNode->AddComponent<Kestro_Visual_Dashboard>();
    // The node sits at z 0.6 while the view's wheel is authored at 0.5. A wheel that jumped to the
    // node when reparented would therefore fail the check that it keeps its place.
    dashboardWheel = Child(dashboardNode, "WheelNode", {-0.4f, 1.0f, 0.6f})->transform();
    dashboard->steeringWheel = dashboardWheel;
    car.otherAddons->Dashboard(dashboard);
    loader = car.root->AddComponent<CarViewLoader>();
    loader->path = path;
    if (withPlayer) loader->player = car.carRoot;
    // The spawn point is optional and handed back through the pointer. It is raised, set back and
    // turned by 90 degrees, so a view left at the car's own placement would differ from it in both
    // position and rotation.
    if (spawnPoint != nullptr) {
      *spawnPoint = Child(car.root, "SpawnPoint", {0.0f, 0.2f, -1.0f})->transform();
      (*spawnPoint)->SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
      loader->_spawnPoint = *spawnPoint;
    }
    world.EndConstruction();
    return car;
  }

  // The load resumes frames after start; a few more make sure everything settled.
  void Settle() { Step(8); }

  int viewsBuilt = 0;
  ViewParts view;
  Kestro_Visual_Dashboard* dashboard = nullptr;
  engine::Transform* dashboardWheel = nullptr;
  CarViewLoader* loader = nullptr;
};

TEST_F(CarViewLoaderTest, TheViewIsPlacedUnderTheCarItsPartsHandedOverAndOnTheRoadWiredToTheDashboard) {
  // The road comes first on purpose: the log is not cleared between rounds, and the menu round
  // leaves one error that would break the road's check for an empty log.
  for (const int scene : {kRoadScene, kMenuScene}) {
    SCOPED_TRACE(scene == kMenuScene ? "main menu" : "road");
    Load(scene);
    ASSERT_EQ(Loading::IsMainMenu(), scene == kMenuScene);
    TestCar car = MakeCar(kFullView);
    Settle();

    ASSERT_NE(loader->spawnedCar.Get(), nullptr);
    EXPECT_EQ(loader->spawnedCar.Get(), view.root);
    EXPECT_EQ(view.root->transform()->parent(), car.root->transform());
    EXPECT_EQ(view.root->transform()->localPosition(), glm::vec3(0.0f)) << "at the template's own placement";
    const CarTuning* tuning = car.carRoot->carTuning.Get();
    ASSERT_EQ(tuning->_parts.size(), 2u);
    EXPECT_EQ(tuning->_parts[0].Get(), view.parts[0]);
    EXPECT_EQ(tuning->_parts[1].Get(), view.parts[1]);

    // The expected place is computed after settling, from where the car is now, so any movement of
    // the car on its suspension does not count as a shift of the wheel.
    const glm::vec3 wheelAt = car.root->transform()->TransformPoint({-0.4f, 1.0f, 0.5f});
    if (scene == kRoadScene) {
      EXPECT_EQ(view.steeringWheel->parent(), dashboardWheel);
      EXPECT_EQ(dashboard->speedDial.dial.Get(), view.speedArrow->gameObject());
      EXPECT_EQ(dashboard->rPMDial.dial.Get(), view.rpmArrow->gameObject());
    } else {
      EXPECT_EQ(view.steeringWheel->parent(), view.root->transform());
      EXPECT_EQ(dashboard->speedDial.dial.Get(), nullptr);
      EXPECT_EQ(dashboard->rPMDial.dial.Get(), nullptr);
    }
    EXPECT_NEAR(glm::distance(view.steeringWheel->position(), wheelAt), 0.0f, 1e-4f)
        << "the wheel keeps its place";
    // A bare car in the menu has no tuning holder to build its values from: one line, and
    // the view stays as authored.
    const std::vector<std::string> errors = log().Errors();
    if (scene == kMenuScene) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("No CarTuningsHelper"), std::string::npos) << errors[0];
    } else {
      EXPECT_TRUE(errors.empty());
    }
  }
}

TEST_F(CarViewLoaderTest, WithASpawnPointTheViewKeepsItsPlacementUnderTheCar) {
  Load(kRoadScene);
  engine::Transform* spawnPoint = nullptr;
  TestCar car = MakeCar(kFullView, true, &spawnPoint);
  Settle();
  ASSERT_NE(view.root, nullptr);
  EXPECT_EQ(view.root->transform()->parent(), car.root->transform());
  EXPECT_NEAR(glm::distance(view.root->transform()->position(), spawnPoint->position()), 0.0f, 1e-4f);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(view.root->transform()->rotation(), spawnPoint->rotation())), 1.0f, 1e-5f);
}

TEST_F(CarViewLoaderTest, ALoaderWithoutItsCarLoadsNothing) {
  Load(kRoadScene);
  // The counter may already include other loads, so the test compares it before and after instead
  // of expecting zero.
  const std::int64_t before = engine::Resources::AsyncLoadsStarted();
  MakeCar(kFullView, false);
  Settle();
  EXPECT_EQ(engine::Resources::AsyncLoadsStarted(), before);
  EXPECT_EQ(viewsBuilt, 0);
  EXPECT_EQ(loader->spawnedCar.Get(), nullptr);
}

TEST_F(CarViewLoaderTest, AViewWithoutCarViewIsKeptUntilTheLoaderGoesAndTheErrorNamesIt) {
  Load(kRoadScene);
  TestCar car = MakeCar(kBareView);
  Settle();
  // The reference is copied while the loader still exists. It turns false once the view is
  // destroyed, so it can be tested after the loader is gone.
  const engine::Ref<engine::GameObject> spawned = loader->spawnedCar;
  ASSERT_NE(spawned.Get(), nullptr);
  EXPECT_EQ(spawned->transform()->parent(), car.root->transform());
  EXPECT_EQ(log().Count(kMissingCarView), 1u);
  EXPECT_TRUE(car.carRoot->carTuning->_parts.empty());

  // Destroy takes effect during the following step, not at the call.
  engine::Destroy(loader);
  Step();
  EXPECT_FALSE(spawned) << "the loader takes its view with it";
  EXPECT_NE(car.root->GetComponent<CarRoot>(), nullptr) << "the car itself stays";
}

TEST_F(CarViewLoaderTest, AMissingViewTemplateIsLoggedWithItsPath) {
  Load(kRoadScene);
  MakeCar(kMissingView);
  Settle();
  EXPECT_EQ(log().Count("[CarTuning]: CarViewLoader: can't load car view at: Views/Missing!"), 1u);
  EXPECT_EQ(loader->spawnedCar.Get(), nullptr);
}

TEST_F(CarViewLoaderTest, DestroyingTheCarCancelsAPendingLoadSilently) {
  Load(kRoadScene);
  struct Case {
    const char* name;
    int framesBeforeDestroy;
    bool immediate;
  };
  // While the request is queued, and once it has loaded but before the loader resumed.
  for (const Case c : {Case{"queued", 0, false}, Case{"loaded, not resumed", 1, true}}) {
    SCOPED_TRACE(c.name);
    log().Clear();
    viewsBuilt = 0;
    TestCar car = MakeCar(kFullView);
    Step();  // the loader starts
    Step(c.framesBeforeDestroy);
    if (c.immediate) {
      engine::DestroyImmediate(car.root);
    } else {
      engine::Destroy(car.root);
    }
    Settle();
    // Even when the template had finished loading, no view may be built from it after the car has
    // gone.
    EXPECT_EQ(viewsBuilt, 0);
    EXPECT_EQ(engine::GameObject::Find("View"), nullptr);
    EXPECT_TRUE(log().Errors().empty());
  }
}

}  // namespace
}  // namespace tarn
