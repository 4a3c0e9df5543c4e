// The traffic's content: the car templates made from the authored models, and the pool
// a driving scene holds.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Renderer.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/scene/run/Tarn_TarnrunnerProperties.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/TrafficContainer.h"
#include "game/traffic/TrafficPoolBuilder.h"
#include "game/traffic/TrafficTemplateBuilder.h"
#include "game/traffic/ai/PhotonTrafficRigidbodyView.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/effects/CarBlobShadow.h"
#include "platform/multiplayer/NetworkView.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;
using engine::LayerMask;

// Seconds per Tick. The 100 ticks of the sliding test make 2 s, in which a car at 20 m/s covers 40
// m.
constexpr float kStep = 0.02f;
constexpr float kTolerance = 1e-3f;

class TrafficContentTest : public test::AppFixture {
 protected:
  // Matches any part of a line, whatever its level, and stops at the first. It tells that
  // something was said, not how often; where the number matters the tests count Errors() as well.
  bool Logged(const std::string& part) {
    for (const test::LogLine& line : log().lines())
      if (line.text.find(part) != std::string::npos) return true;
    return false;
  }
  // Returns a copy, so a model taken from it stays valid after a test registers other data under
  // the same path. The load is dereferenced unchecked, so the asset has to be there.
  std::vector<TrafficCarModel> Models() {
    return engine::Resources::Load<TrafficCarsData>(TrafficCarsData::AssetPath)->Cars;
  }
  // A car of the template, activated on flat ground with its pivot on the road.
  GameObject* DriveableCar(const std::string& path, glm::vec3 at) {
    // RegisterTemplates must have run before, since the template is dereferenced without a check.
    // The copy comes inactive, and it is activated last so that its components wake at the
    // position given and not at the template's.
    GameObject* car = engine::Instantiate(*engine::Resources::LoadTemplate(path));
    car->transform()->SetPosition(at);
    car->SetActive(true);
    return car;
  }
  void Ground() {
    GameObject* ground = GameObject::Create("Ground");
    // The box is 1 m thick and centred half a metre down, which puts its top at y = 0, the height
    // of a car's pivot. It reaches from z = -1000 to z = 1000.
    ground->transform()->SetPosition({0.0f, -0.5f, 0.0f});
    auto* box = ground->AddComponent<engine::BoxCollider>();
    box->SetSize({40.0f, 1.0f, 2000.0f});
    box->SetSharedMaterial(engine::Resources::Load<engine::PhysicMaterial>("Physics/Materials/Asphalt"));
  }
};

TEST_F(TrafficContentTest, EveryAuthoredModelIsAPlainTrafficBodyWithItsPartsWired) {
  const std::vector<TrafficCarModel> models = Models();
  ASSERT_GE(models.size(), 6u);
  // The return value counts the templates made, so equality with the authored list means that no
  // model was refused.
  ASSERT_EQ(TrafficTemplateBuilder::RegisterTemplates(), static_cast<int>(models.size()));
  ASSERT_EQ(TrafficTemplateBuilder::TemplatePaths().size(), models.size());
  const int carLayer = LayerMask::NameToLayer("TrafficCar");
  const int volumeLayer = LayerMask::NameToLayer("TrafficCarVolume");
  ASSERT_GE(volumeLayer, 0);
  // A set keeps equal lengths once, so its size after the loop is the number of different lengths.
  std::set<float> lengths;
  for (std::size_t i = 0; i < models.size(); ++i) {
    const TrafficCarModel& model = models[i];
    SCOPED_TRACE(model.name);
    EXPECT_EQ(TrafficTemplateBuilder::TemplatePaths()[i], "Traffic/" + model.name) << "authored order";
    lengths.insert(model.bodySize.z);
    const engine::Template* source = engine::Resources::LoadTemplate("Traffic/" + model.name);
    ASSERT_NE(source, nullptr);
    GameObject* root = engine::Instantiate(*source);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->activeSelf()) << "a template comes parked";
    EXPECT_EQ(root->layer(), carLayer);

    auto* car = root->GetComponent<Tarn_TrafficCar>();
    ASSERT_NE(car, nullptr);
    auto* body = root->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(car->rigid.Get(), body);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FLOAT_EQ(body->mass(), model.mass);

    engine::BoxCollider* solid = car->bodyCollider.Get();
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->gameObject(), root) << "the body collider is on the traffic layer with the body";
    EXPECT_FALSE(solid->isTrigger());
    // The bottom of the box is its centre less half its height: a body 1.4 m high needs its centre
    // at 0.7. A lower one would start inside the road and be pushed out, a higher one would sink
    // until it touched.
    EXPECT_NEAR(solid->center().y - solid->size().y * 0.5f, 0.0f, kTolerance) << "from the pivot up";
    // The top has to clear the height of the look-ahead by more than 0.1 m, or the car behind
    // could look over this one and not slow for it.
    EXPECT_GT(solid->center().y + solid->size().y * 0.5f, Tarn_TrafficCar::LookAheadHeight + 0.1f);
    ASSERT_NE(solid->sharedMaterial(), nullptr);
    EXPECT_EQ(solid->sharedMaterial()->dynamicFriction, 0.0f);
    // Minimum takes the smaller friction of two touching surfaces, so the zero here wins over
    // whatever the road has. With an average the asphalt would still brake the car.
    EXPECT_EQ(solid->sharedMaterial()->frictionCombine, engine::PhysicMaterialCombine::Minimum);

    // An object has one layer, so the volume needs a child object of its own to be on another
    // layer than the body.
    engine::BoxCollider* volume = car->triggerCollider.Get();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger());
    EXPECT_EQ(volume->gameObject()->name(), "TriggerVolume");
    EXPECT_EQ(volume->gameObject()->layer(), volumeLayer);
    EXPECT_EQ(volume->transform()->parent(), root->transform());

    ASSERT_EQ(car->wheelModels.size(), 4u);
    for (const auto& wheel : car->wheelModels) {
      ASSERT_NE(wheel.Get(), nullptr);
      EXPECT_EQ(wheel->parent(), root->transform());
      EXPECT_NE(wheel->gameObject()->GetComponent<engine::MeshFilter>(), nullptr);
      EXPECT_NE(wheel->gameObject()->GetComponent<engine::MeshRenderer>(), nullptr);
      // The height is measured from the root's pivot, which is on the road: a wheel of radius 0.33
      // with its centre at 0.33 just touches it.
      EXPECT_NEAR(wheel->localPosition().y, model.wheelRadius, kTolerance) << "standing on the road";
    }
    engine::AudioSource* sound = car->engineSoundSource.Get();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->clip(), nullptr);
    // The car's own pointer and the source's clip must be the same object, not two clips that
    // sound alike.
    EXPECT_EQ(car->engineSound, sound->clip().get());
    EXPECT_TRUE(sound->loop());
    EXPECT_FALSE(sound->playOnAwake()) << "the car plays it while it drives";

    auto* tracker = root->GetComponent<FloatingOriginTracker>();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->Rigidbody.Get(), body);
    EXPECT_TRUE(tracker->IsTraffic);
    auto* view = root->GetComponent<platform::mp::NetworkView>();
    ASSERT_NE(view, nullptr);
    auto* sync = root->GetComponent<PhotonTrafficRigidbodyView>();
    ASSERT_NE(sync, nullptr);
    // Exactly one: a second observed component would be written into the view's stream as well.
    ASSERT_EQ(view->ObservedComponents.size(), 1u);
    EXPECT_EQ(view->ObservedComponents[0].Get(), sync);
    EXPECT_EQ(sync->m_Body.Get(), body);

    // The shadow every car casts, a little larger than the body.
    auto* shadow = root->GetComponent<CarBlobShadow>();
    ASSERT_NE(shadow, nullptr);
    // The shadow lies flat, so its x is the car's width and its y the car's length. A body of 1.8
    // by 4.5 m gets a shadow of 2.2 by 4.9 m.
    EXPECT_FLOAT_EQ(shadow->Size().x, model.bodySize.x + 0.4f);
    EXPECT_FLOAT_EQ(shadow->Size().y, model.bodySize.z + 0.4f);

    // The argument true includes inactive objects. The root is still parked, so without it these
    // searches could come back empty even if the parts were there.
    EXPECT_EQ(root->GetComponentInChildren<CarRoot>(true), nullptr) << "no vehicle kit";
    EXPECT_EQ(root->GetComponentInChildren<Kestro_CarController>(true), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<engine::WheelCollider>(true), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Tarn_PlayerHandler>(true), nullptr);
  }
  EXPECT_GE(lengths.size(), 6u) << "models of differing sizes";
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

// The side probes (the road scorer's traffic mask) and the traffic's own look-ahead see
// the body; nothing of theirs sees the trigger volume around it.
TEST_F(TrafficContentTest, TheProbesAndTheLookAheadMeetTheBodyAndNeverTheTriggerVolume) {
  TrafficTemplateBuilder::RegisterTemplates();
  const TrafficCarModel model = Models()[1];
  GameObject* root = DriveableCar("Traffic/" + model.name, {0.0f, 0.0f, 0.0f});
  auto* body = root->GetComponent<engine::Rigidbody>();
  // This test lays no ground, so a body left to gravity would drop during the tick and the heights
  // below would be off.
  body->SetIsKinematic(true);  // held where it is
  Tick(kStep);
  const auto properties = Tarn_TarnrunnerProperties::Instance();
  ASSERT_NE(properties, nullptr);
  // The mask comes from the game's own properties rather than from layer names, so a change to
  // that setting is tested here too.
  const int probeMask = properties->trafficCarsLayer.value;
  const int lookAheadMask = LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle", "BotCar"});
  const float side = model.bodySize.x * 0.5f;

  struct Case {
    const char* what;
    int mask;
    engine::QueryTriggerInteraction triggers;
  };
  // With Collide a trigger on a masked layer would be hit, so in those two cases the layers alone
  // keep the volume out. The first case is the query with the global trigger setting.
  const Case cases[] = {
      {"side probe", probeMask, engine::QueryTriggerInteraction::UseGlobal},
      {"side probe, triggers asked for", probeMask, engine::QueryTriggerInteraction::Collide},
      {"look-ahead layers, triggers asked for", lookAheadMask, engine::QueryTriggerInteraction::Collide},
  };
  // The first ray is 2 m long and starts 1.9 m from the side, so it ends 0.1 m inside the body.
  // The second ends half a VolumeMargin short of the side: it crosses the volume but not the body,
  // so a hit there could only be the volume.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A probe from 1.9 m beside the body, as from a passing car's centre of mass.
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({-side - 1.9f, 0.8f, 0.0f}, {1.0f, 0.0f, 0.0f}, hit, 2.0f, c.mask,
                                         c.triggers));
    EXPECT_FALSE(hit.collider()->isTrigger());
    EXPECT_EQ(hit.transform(), root->transform()) << "the near miss is named after the car";
    EXPECT_NEAR(hit.point.x, -side, 0.01f);
    // Through the volume's margin alone.
    EXPECT_FALSE(engine::Physics::Raycast({-side - 1.0f, 0.8f, 0.0f}, {1.0f, 0.0f, 0.0f}, hit,
                                          1.0f - TrafficTemplateBuilder::VolumeMargin * 0.5f, c.mask,
                                          c.triggers));
  }
  // The look-ahead of a car 8 m behind: 1 m up, a metre's box, along +z.
  engine::RaycastHit hit;
  // The half extent of 0.5 around y = 1 makes the box reach from 0.5 to 1.5 m, clear of the road
  // and across the upper part of the body.
  ASSERT_TRUE(engine::Physics::BoxCast({0.0f, 1.0f, -8.0f}, glm::vec3(0.5f), {0.0f, 0.0f, 1.0f}, hit,
                                       engine::QuaternionIdentity(), Tarn_TrafficCar::LookAheadDistance,
                                       lookAheadMask));
  EXPECT_EQ(hit.collider(), root->GetComponent<Tarn_TrafficCar>()->bodyCollider.Get());
  EXPECT_EQ(hit.collider()->attachedRigidbody(), body) << "a hit counts only on a body";
}

// Each model drives alone for 2 s on asphalt. The zero friction of its body has to hold the speed,
// and the body must neither sink, hop nor turn while it slides.
TEST_F(TrafficContentTest, ACarGivenItsSpeedSlidesOnTheRoadWithoutLosingIt) {
  TrafficTemplateBuilder::RegisterTemplates();
  Ground();
  for (const TrafficCarModel& model : Models()) {
    SCOPED_TRACE(model.name);
    // The start at z = -500 leaves room on both sides: after 40 m the car is near -460, far from
    // either end of the ground.
    GameObject* root = DriveableCar("Traffic/" + model.name, {0.0f, 0.0f, -500.0f});
    auto* body = root->GetComponent<engine::Rigidbody>();
    auto* car = root->GetComponent<Tarn_TrafficCar>();
    Tick(kStep);
    car->ChangeSpeed(20.0f);
    car->speed = 20.0f;  // cruising already: no smoothing from a standstill
    body->SetVelocity({0.0f, 0.0f, 20.0f});
    for (int i = 0; i < 100; ++i) Tick(kStep);
    EXPECT_GT(body->velocity().z, 19.5f) << "the road's friction does not brake the drive";
    EXPECT_NEAR(body->position().y, 0.0f, 0.05f) << "it rests on the road, not in it";
    EXPECT_NEAR(glm::length(body->angularVelocity()), 0.0f, 0.05f);
    // Destroyed at once, not at the end of a frame, because the next model starts on the same spot
    // and would otherwise overlap this one.
    engine::DestroyImmediate(root);
  }
}

TEST_F(TrafficContentTest, AModelThatCannotBeBuiltIsLoggedAndLeftOut) {
  const TrafficCarModel good = Models()[0];
  // Changes one thing in a copy of a model known to be good, so each refusal has a single cause.
  auto bad = [&good](auto change) {
    TrafficCarModel model = good;
    change(model);
    return model;
  };
  auto data = std::make_shared<TrafficCarsData>();
  // Eight entries: the good model, six with one fault each, and the good model again, which is
  // refused because its name is already taken. The first of two equal names wins.
  data->Cars = {
      good,
      bad([](TrafficCarModel& m) { m.name.clear(); }),
      bad([](TrafficCarModel& m) { m.name = "Flat", m.bodySize.y = 1.0f; }),
      bad([](TrafficCarModel& m) { m.name = "Ghost", m.mass = 0.0f; }),
      bad([](TrafficCarModel& m) { m.name = "Odd", m.bodySize.x = std::numeric_limits<float>::quiet_NaN(); }),
      bad([](TrafficCarModel& m) { m.name = "Long", m.wheelBase = m.bodySize.z + 1.0f; }),
      bad([](TrafficCarModel& m) { m.name = "Tall", m.wheelRadius = m.bodySize.y; }),
      good,
  };
  engine::Resources::Register<TrafficCarsData>(std::string(TrafficCarsData::AssetPath), data);
  EXPECT_EQ(TrafficTemplateBuilder::RegisterTemplates(), 1);
  EXPECT_EQ(TrafficTemplateBuilder::TemplatePaths(), (std::vector<std::string>{"Traffic/" + good.name}));
  // Six faulty models and one duplicate, each with one error. The nameless model can only be seen
  // in this count, as it has no name to look for in the log.
  EXPECT_EQ(log().Errors().size(), 7u);
  for (const char* name : {"Flat", "Ghost", "Odd", "Long", "Tall"}) EXPECT_TRUE(Logged(name)) << name;
  EXPECT_TRUE(Logged("authored twice"));

  engine::Resources::Register<TrafficCarsData>(std::string(TrafficCarsData::AssetPath),
                                               std::make_shared<TrafficCarsData>());
  // The template made from the earlier data must not survive an empty list, or the pool below
  // would be filled with it.
  EXPECT_EQ(TrafficTemplateBuilder::RegisterTemplates(), 0);
  GameObject* parent = GameObject::Create("Traffic");
  // Having no templates is no failure of the build: the container comes back all the same, without
  // cars, and callers need not handle null for this case.
  TrafficContainer* container = TrafficPoolBuilder::Build(parent, 5);
  ASSERT_NE(container, nullptr);
  EXPECT_TRUE(container->AvailableCars().empty());
  EXPECT_TRUE(Logged("no traffic car templates: the pool stays empty"));
}

// Traffic events name a car by its index alone, so every game in a room has to build its pool in
// the same order, with the same view id at each place.
TEST_F(TrafficContentTest, APoolHoldsItsCarsParkedInOneFixedOrderNamedAndNumberedByPlace) {
  GameObject* parent = GameObject::Create("LineTrafficManager");
  constexpr int kCount = 40;
  TrafficContainer* container = TrafficPoolBuilder::Build(parent, kCount);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->gameObject()->name(), "TrafficContainer");
  EXPECT_EQ(container->transform()->parent(), parent->transform());
  const std::vector<TrafficCarModel> models = Models();
  ASSERT_EQ(container->AvailableCars().size(), static_cast<std::size_t>(kCount))
      << "templates registered on demand";
  std::set<int> viewIds;
  for (int i = 0; i < kCount; ++i) {
    Tarn_TrafficCar* car = container->AvailableCars()[static_cast<std::size_t>(i)].Get();
    ASSERT_NE(car, nullptr);
    GameObject* root = car->gameObject();
    char name[32];
    std::snprintf(name, sizeof name, "Traffic_%02d", i + 1);
    EXPECT_EQ(root->name(), name);
    EXPECT_EQ(root->transform()->parent(), container->transform());
    EXPECT_EQ(container->IndexOf(car), i);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(root->transform()->position(), LineTrafficManager::ParkingPosition);
    // The model is the index modulo the number of models: with six models, car 6 is the first
    // model again and car 39 is the fourth.
    EXPECT_EQ(car->bodyCollider->size(), models[static_cast<std::size_t>(i) % models.size()].bodySize)
        << name << ": the models in their authored order, again and again";
    const int id = root->GetComponent<platform::mp::NetworkView>()->sceneViewId;
    EXPECT_EQ(id, TrafficPoolBuilder::SceneViewId(i));
    // View ids of the pool lie from 2 to 999 and must differ from each other, which the set checks
    // after the loop.
    EXPECT_GT(id, 1) << "the run controller's view is 1";
    EXPECT_LT(id, 1000);
    viewIds.insert(id);
  }
  EXPECT_EQ(viewIds.size(), static_cast<std::size_t>(kCount));
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();

  // Nothing of a parked car has woken: the traffic manager's activation does that.
  EXPECT_EQ(container->AvailableCars()[0]->GetComponent<platform::mp::NetworkView>()->ViewID(), 0);
  // No pool, and no parent.
  EXPECT_TRUE(TrafficPoolBuilder::Build(parent, 0)->AvailableCars().empty());
  EXPECT_EQ(TrafficPoolBuilder::Build(nullptr, 3), nullptr);
  EXPECT_TRUE(Logged("no parent for the traffic pool"));
}

// The number is padded to the digits of the pool size, with two at least: a pool of 99 gives
// Traffic_99, one of 100 gives Traffic_001. Unpadded, a search for Traffic_1 would also find
// Traffic_10.
TEST_F(TrafficContentTest, CarNamesKeepOneLengthSoNoNameIsPartOfAnother) {
  struct Case {
    int index, poolSize;
    const char* name;
  };
  const Case cases[] = {{0, 20, "Traffic_01"},    {9, 20, "Traffic_10"},   {19, 20, "Traffic_20"},
                        {98, 99, "Traffic_99"},   {0, 100, "Traffic_001"}, {99, 100, "Traffic_100"},
                        {0, 1000, "Traffic_0001"}};
  for (const Case& c : cases) EXPECT_EQ(TrafficPoolBuilder::CarName(c.index, c.poolSize), c.name);
}

TEST_F(TrafficContentTest, AMapsTrafficSettingsThatCannotBeUsedFallBackToTheDefaults) {
  auto data = std::make_shared<TrafficSettingsData>();
  auto map = [](TraceName name, float lowest, float highest, int pool) {
    TrafficMapSettings s;
    s.TraceName = name;
    s.minSpeed = lowest;
    s.maxSpeed = highest;
    s.poolSize = pool;
    return s;
  };
  // Night is usable. Sunset has its lowest speed above its highest, Miami a negative speed and
  // Free a negative pool.
  data->Maps = {map(TraceName::Night, 12.0f, 18.0f, 30), map(TraceName::Sunset, 20.0f, 15.0f, 24),
                map(TraceName::Miami, -1.0f, 15.0f, 24), map(TraceName::Free, 10.0f, 12.0f, -2)};
  engine::Resources::Register<TrafficSettingsData>(std::string(TrafficSettingsData::AssetPath), data);
  const auto night = TrafficSettingsData::Find(TraceName::Night);
  ASSERT_TRUE(night.has_value());
  EXPECT_EQ(night->poolSize, 30);
  EXPECT_EQ(night->maxSpeed, 18.0f);
  const TrafficMapSettings defaults;
  for (TraceName name : {TraceName::Sunset, TraceName::Miami, TraceName::Free}) {
    SCOPED_TRACE(ToString(name));
    const auto found = TrafficSettingsData::Find(name);
    ASSERT_TRUE(found.has_value());
    // The settings fall back as a whole: Free's speeds of 10 and 12 are in order, yet they are
    // replaced along with its pool size.
    EXPECT_EQ(found->minSpeed, defaults.minSpeed);
    EXPECT_EQ(found->maxSpeed, defaults.maxSpeed);
    EXPECT_EQ(found->poolSize, defaults.poolSize);
  }
  EXPECT_EQ(log().Errors().size(), 3u);
  // A map that is not listed gives no value at all, unlike a listed one that cannot be used, which
  // gives the defaults.
  EXPECT_FALSE(TrafficSettingsData::Find(TraceName::Snow).has_value());
}

}  // namespace
}  // namespace tarn
