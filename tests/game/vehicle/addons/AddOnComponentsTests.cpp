/*
 * Checks three car add-ons against small hand-built scenes: wheels hidden in the interior view, a
 * brake caliper that follows the fitted disc, and a map from tuning kind to property. The first
 * two read the fitted rims from CarRimsTuning's _rimsOnWheels, which the tests fill directly, and
 * take up new rims when OnRimsUpdated is invoked. So a test changes the state first, then raises
 * the event, then looks at the result. Their nodes are kept inactive until the references are set,
 * because a component added to an active node wakes at once. The map needs no scene, and the test
 * calls its OnEnable by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/math/Math.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Renderer.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/tuning/parts/CarRims.h"
#include "game/tuning/parts/CarRimsTuning.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/parts/WheelSetter.h"
#include "game/vehicle/assembly/CarPropertiesByTuningType.h"
#include "game/vehicle/camera/HideWheelsOnInteriorCamera.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/drivetrain/BrakeSupportRotation.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

// The local position is set after parenting, so `at` is in the parent's space and is stretched by
// the parent's scale.
engine::GameObject* Child(engine::GameObject* parent, const std::string& name,
                          glm::vec3 at = glm::vec3(0.0f)) {
  engine::GameObject* go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(at);
  return go;
}

// ---- wheels hidden in the interior view ----

enum class Owner { Local, Remote, None };
// With None no event is raised, which lets a case show what enabling the component does by itself.
enum class Trigger { None, CameraMode, Rims };

// A scene registry with its game controller and main car camera, and a car whose
// rims tuning knows four wheels, each with a visible rim and a rim on an inactive node.
class HideWheelsTest : public test::VehicleFixture {
 protected:
  // The camera mode event and the camera both hang on this one game controller, so a test changes
  // the camera and then raises the event from `game`.
  HideWheelsTest() {
    engine::GameObject::Create("Linker")->AddComponent<Linker>();
    game = engine::GameObject::Create("GameController")->AddComponent<GameController>();
    camera = engine::GameObject::Create("Camera")->AddComponent<Kestro_Camera>();
    game->mainCarCamera = camera;
  }

  // These are plain pointers into the car's node tree. They dangle once root is destroyed, so a
  // Car must not be used after that.
  struct Car {
    engine::GameObject* root = nullptr;
    CarRimsTuning* rims = nullptr;
    HideWheelsOnInteriorCamera* hider = nullptr;
    std::vector<engine::MeshRenderer*> shown, hiddenNodes;
  };

  Car MakeCar(Owner owner) {
    Car car;
    car.root = CarTemplateBuilder::Build(nullptr, test::TestCarShape()).root;
    // The view is bound before the hider is added and woken, so it is already settled whose car
    // this is. With Owner::None there is no view at all.
    if (owner != Owner::None) {
      auto* view = car.root->AddComponent<mp::NetworkView>();
      const bool mine = owner == Owner::Local;
      view->Bind(mp::Network::client(), 2001, mine ? 1 : 2, mine);
    }
    car.rims = car.root->AddComponent<CarRimsTuning>();
    for (int i = 0; i < 4; ++i) {
      engine::GameObject* wheel = Child(car.root, "Wheel" + std::to_string(i));
      engine::GameObject* rims = Child(wheel, "Rims");
      car.shown.push_back(rims->AddComponent<engine::MeshRenderer>());
      engine::GameObject* spare = Child(wheel, "Spare");
      // The spare rim's renderer stays enabled while its node is inactive. It shows whether hiding
      // reaches past the active nodes.
      car.hiddenNodes.push_back(spare->AddComponent<engine::MeshRenderer>());
      spare->SetActive(false);
      // The pair names the wheel and the part fitted to it. Only Rims is listed, never Spare.
      car.rims->_rimsOnWheels.emplace_back(wheel->AddComponent<WheelSetter>(),
                                           rims->AddComponent<TuningPart>());
    }
    // Added last and woken with both references set, as authoring leaves it.
    car.root->SetActive(false);
    car.hider = car.root->AddComponent<HideWheelsOnInteriorCamera>();
    car.hider->InitializeReferences();
    car.root->SetActive(true);
    return car;
  }

  // Invokes the event directly, so listeners have run by the time this returns and the tests need
  // no step before checking.
  void Fire(const Car& car, Trigger trigger) {
    if (trigger == Trigger::CameraMode) game->OnCameraModeChanged.Invoke();
    if (trigger == Trigger::Rims) car.rims->OnRimsUpdated.Invoke();
  }
  // True only if each of the four fitted rims has the given state. A half-hidden car therefore
  // fails both AllShown(car, true) and AllShown(car, false).
  static bool AllShown(const Car& car, bool enabled) {
    for (const engine::MeshRenderer* r : car.shown)
      if (r->enabled() != enabled) return false;
    return true;
  }

  GameController* game = nullptr;
  Kestro_Camera* camera = nullptr;
};

TEST_F(HideWheelsTest, TheLocalCarsWheelsHideOnlyInTheInteriorViewAndOnlyAfterAChange) {
  struct Case {
    const char* name;
    Owner owner;
    CameraMode mode;
    bool cameraActive;
    Trigger trigger;
    bool hidden;
  };
  // Hiding needs four things together: a car that is not another player's, the FPS mode, an active
  // camera object and an event. Each row that expects visible wheels breaks exactly one of them.
  const Case cases[] = {
      {"enabling alone applies nothing", Owner::Local, CameraMode::FPS, true, Trigger::None, false},
      {"camera mode change to the interior", Owner::Local, CameraMode::FPS, true, Trigger::CameraMode, true},
      {"new rims in the interior", Owner::Local, CameraMode::FPS, true, Trigger::Rims, true},
      {"a car without a view is local", Owner::None, CameraMode::FPS, true, Trigger::CameraMode, true},
      {"outside view", Owner::Local, CameraMode::TPS, true, Trigger::CameraMode, false},
      {"camera object inactive", Owner::Local, CameraMode::FPS, false, Trigger::CameraMode, false},
      {"another player's car", Owner::Remote, CameraMode::FPS, true, Trigger::CameraMode, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier row may have left the camera inactive. It is on and in the row's mode while the
    // car is made, so the first row shows that waking up in the interior view hides nothing.
    camera->gameObject()->SetActive(true);
    camera->cameraMode = c.mode;
    Car car = MakeCar(c.owner);
    // Switched only after the car has woken, so what counts is the camera's state when the event
    // arrives.
    camera->gameObject()->SetActive(c.cameraActive);
    Fire(car, c.trigger);
    EXPECT_TRUE(AllShown(car, !c.hidden));
    for (const engine::MeshRenderer* r : car.hiddenNodes)
      EXPECT_TRUE(r->enabled()) << "inactive nodes are left alone";
    // Destroyed at once, since all rows share one game controller and this car's hider would
    // otherwise still hear the next row's event.
    engine::DestroyImmediate(car.root);
  }
}

TEST_F(HideWheelsTest, LeavingTheInteriorShowsTheWheelsAndADisabledComponentStopsListening) {
  camera->cameraMode = CameraMode::FPS;
  Car car = MakeCar(Owner::Local);
  Fire(car, Trigger::CameraMode);
  ASSERT_TRUE(AllShown(car, false));
  camera->cameraMode = CameraMode::TPS;
  // The mode was changed without its own event. The rims event must still apply the current view
  // in full, which includes showing wheels that were hidden.
  Fire(car, Trigger::Rims);
  EXPECT_TRUE(AllShown(car, true));

  // The wheels are visible at this point and the mode goes back to FPS, so a component that still
  // listened to either event would hide them.
  car.hider->SetEnabled(false);
  camera->cameraMode = CameraMode::FPS;
  Fire(car, Trigger::CameraMode);
  Fire(car, Trigger::Rims);
  EXPECT_TRUE(AllShown(car, true));
}

// ---- brake caliper ----

// A wheel node (stretched along z) carrying rims with a brake disc, and the caliper
// holder beside it under the car's body node.
class BrakeSupportTest : public test::VehicleFixture {
 protected:
  BrakeSupportTest() {
    body = engine::GameObject::Create("Body");
    // Away from the origin, so a mix-up of local and world positions would show in the distances.
    body->transform()->SetPosition({2.0f, 0.0f, 0.0f});
    rimsTuning = body->AddComponent<CarRimsTuning>();
    engine::GameObject* wheelNode = Child(body, "Wheel", {0.8f, 0.3f, 1.3f});
    wheelNode->transform()->SetLocalScale({1.0f, 1.0f, 1.25f});
    wheel = wheelNode->AddComponent<WheelSetter>();
    // MakeRims hangs the rims under `wheel`, so that member has to be set first.
    rimsTuning->_rimsOnWheels.emplace_back(wheel, MakeRims(0.15f, 2.0f));

    engine::GameObject* holderNode = Child(body, "CaliperHolder", {0.7f, 0.3f, 1.3f});
    // Kept inactive until the three references are set, so the component does not wake without
    // them.
    holderNode->SetActive(false);
    // This pitch is the holder's own; the steering test expects to find it unchanged beside the
    // wheel's angles.
    holderNode->transform()->SetLocalEulerAngles({10.0f, 0.0f, 0.0f});
    support = Child(holderNode, "Caliper")->transform();
    holder = holderNode->AddComponent<BrakeSupportRotation>();
    holder->_support = support;
    holder->_rimsTuning = rimsTuning;
    holder->_targetWheel = wheel;
    holderNode->SetActive(true);
  }

  // Rims under the wheel whose disc sits off the hub and is scaled along z.
  TuningPart* MakeRims(float radius, float discScale) {
    // Earlier rims stay under the wheel when new ones are made. A part counts as fitted only once
    // the caller puts it in _rimsOnWheels.
    engine::GameObject* rims = Child(wheel->gameObject(), "Rims");
    rims->AddComponent<CarRims>();
    engine::GameObject* disc = Child(rims, "Disc", {0.05f, 0.0f, 0.02f});
    disc->transform()->SetLocalScale({1.0f, 1.0f, discScale});
    disc->AddComponent<BrakeDisk>()->Radius = radius;
    discs.push_back(disc->transform());
    return rims->AddComponent<TuningPart>();
  }

  // Two things are checked: the holder sits at the disc's world position, and the caliper sits one
  // scaled disc radius back along the holder's own z axis.
  void ExpectOnDisc(engine::Transform* disc, float rimRadius) {
    EXPECT_NEAR(glm::distance(holder->transform()->position(), disc->position()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(support->localPosition(), glm::vec3(0.0f, 0.0f, -rimRadius)), 0.0f, 1e-6f);
  }

  engine::GameObject* body = nullptr;
  CarRimsTuning* rimsTuning = nullptr;
  WheelSetter* wheel = nullptr;
  BrakeSupportRotation* holder = nullptr;
  engine::Transform* support = nullptr;
  // In order of creation, fitted or not: discs[0] comes from the constructor.
  std::vector<engine::Transform*> discs;
};

TEST_F(BrakeSupportTest, TheCaliperFollowsTheFittedDiscAndTheNewRimsOnceTheyAreReported) {
  Step();
  // The disc's radius is multiplied by the z scales above it: 0.15 * 2.0 for the disc * 1.25 for
  // the wheel = 0.375.
  ExpectOnDisc(discs[0], 0.15f * 2.0f * 1.25f);

  // New rims are only looked up when the tuning reports them.
  TuningPart* next = MakeRims(0.2f, 1.0f);
  // Moved away from the first disc's place, so the two discs cannot be confused by position.
  discs[1]->SetLocalPosition({-0.03f, 0.01f, 0.0f});
  // The list changes but no event is raised, so the next step must still find the caliper on the
  // first disc.
  rimsTuning->_rimsOnWheels[0].second = next;
  Step();
  ExpectOnDisc(discs[0], 0.15f * 2.0f * 1.25f);
  rimsTuning->OnRimsUpdated.Invoke();
  Step();
  // The new disc is not stretched itself, which leaves 0.2 * 1.25 = 0.25.
  ExpectOnDisc(discs[1], 0.2f * 1.25f);

  // No rims on the wheel: the caliper stays where it was.
  const glm::vec3 at = holder->transform()->position();
  rimsTuning->_rimsOnWheels.clear();
  rimsTuning->OnRimsUpdated.Invoke();
  // The disc is moved after the list was emptied and reported, so a holder that still followed it
  // would move too.
  discs[1]->SetLocalPosition({0.3f, 0.0f, 0.0f});
  Step();
  EXPECT_EQ(holder->_targetRims.Get(), nullptr);
  EXPECT_NEAR(glm::distance(holder->transform()->position(), at), 0.0f, 1e-6f);
}

TEST_F(BrakeSupportTest, TheHolderSteersAndCambersWithTheWheelButKeepsItsOwnPitch) {
  // A wheel of its own, with no car to drive it, so its angles stay as set.
  engine::GameObject* wheelNode = Child(body, "Collider", {0.8f, 0.3f, 1.3f});
  auto* collider = wheelNode->AddComponent<engine::WheelCollider>();
  auto* kestroWheel = wheelNode->AddComponent<Kestro_WheelCollider>();
  // Set while the holder is already awake; the steps below must pick it up without a new wake-up.
  holder->_colliderForRotation = kestroWheel;
  struct Case {
    float steer, camber;
  };
  // The last case returns to zero after -20 and -1.5, so angles that added up from step to step
  // would be caught.
  for (const Case c : {Case{12.0f, 3.0f}, Case{-20.0f, -1.5f}, Case{0.0f, 0.0f}}) {
    collider->steerAngle = c.steer;
    kestroWheel->camber = c.camber;
    Step();
    // Pitch 10 comes from the fixture, yaw from the wheel's steering and roll from its camber.
    const glm::quat expected = engine::Euler(10.0f, c.steer, c.camber);
    EXPECT_NEAR(std::abs(glm::dot(holder->transform()->localRotation(), expected)), 1.0f, 1e-5f)
        << "steer " << c.steer << ", camber " << c.camber;
  }
}

// ---- property map ----

TEST(CarPropertiesByTuningTypeTest, TheLaterPairForAKindWinsAndUnknownKindsAreNotFound) {
  auto first = std::make_shared<IntPropertyDefinition>("wheelTuningSelected");
  auto later = std::make_shared<IntPropertyDefinition>("wheelTuningSelected2");
  auto spoiler = std::make_shared<IntPropertyDefinition>("spoilerTuningSelected");
  CarPropertiesByTuningType asset;
  // The wheel kind is listed twice with another kind in between, so the repeat is not simply the
  // neighbouring entry.
  asset._availableProperties = {
      {TuningType::wheel, first}, {TuningType::spoiler, spoiler}, {TuningType::wheel, later}};
  PropertyDefinitionPtr found;
  EXPECT_FALSE(asset.TryGetProperty(TuningType::wheel, found))
      << "the map is built when the asset is enabled";
  asset.OnEnable();

  ASSERT_TRUE(asset.TryGetProperty(TuningType::wheel, found));
  EXPECT_EQ(found, later);
  ASSERT_TRUE(asset.TryGetProperty(TuningType::spoiler, found));
  EXPECT_EQ(found, spoiler);
  // `found` still holds the spoiler property from the lookup before. A failed lookup must clear it
  // and not just return false.
  EXPECT_FALSE(asset.TryGetProperty(TuningType::neon, found));
  EXPECT_EQ(found, nullptr);

  // Drops the second wheel pair; after the rebuild the first one counts again.
  asset._availableProperties.pop_back();
  asset.OnEnable();
  ASSERT_TRUE(asset.TryGetProperty(TuningType::wheel, found));
  EXPECT_EQ(found, first) << "a rebuild starts from the list alone";
}

}  // namespace
}  // namespace tarn
