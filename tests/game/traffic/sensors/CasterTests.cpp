/*
 * Runs raycast, boxcast and spherecast components against real colliders in a fresh application
 * and checks what their hit buffers hold afterwards. A caster is built on its own object and given
 * an update type, which decides the updater list it joins. Stepping a frame then lets the updater
 * cast it, while casters of type None are cast by hand. Later tests cover casters that leave a
 * list during a pass, the single updater of each application, and the ordered checks a caster
 * calls on its hits. Objects made in a test stay in its world, so walls placed first are seen by
 * the casters created after them.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Text.h"
#include "game/traffic/sensors/Casters.h"
#include "game/traffic/sensors/PhysicsUpdater.h"
#include "game/traffic/sensors/RaycastText.h"
#include "tarn_test/AppFixture.h"

namespace tarn::Vistel {
namespace {

using engine::GameObject;

class CasterTest : public test::AppFixture {
 protected:
  static constexpr float kStep = 0.02f;  // s, one physics step per frame

  // A thin wall across the +z axis, its near face `z` m ahead of the origin.
  engine::BoxCollider* Wall(const std::string& name, float z, const glm::vec3& centre = {0, 0, 0},
                            const glm::vec3& size = {4, 4, 0.2f}) {
    GameObject* go = GameObject::Create(name);
    // A box is positioned by its middle, so half the depth is added to bring the near face to z.
    // With z = 1 and a depth of 0.2 the middle sits at 1.1 and a ray from the origin meets the
    // wall at exactly 1.0, the distance the tests compare with.
    go->transform()->SetPosition({centre.x, centre.y, z + size.z * 0.5f});
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    return box;
  }
  template <class C, class S>
  C* MakeCaster(const S& settings, Shared::UpdateType type = Shared::UpdateType::PerPhysicsStep,
                const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
    GameObject* go = GameObject::Create("caster");
    go->transform()->SetRotation(rotation);
    auto* caster = go->AddComponent<C>(settings);
    // The default type puts the caster in the physics pass, so one Step() casts it. Tests that
    // call Cast() themselves pass None to keep the updater out.
    caster->SetCastOptions(type);
    return caster;
  }
  void Step(int frames = 1) { Frames(frames, kStep); }
  static std::vector<std::string> Names(const Caster& c) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(c.hitCount()));
    // The loop stops at hitCount() because a slot past the hits has a null collider, which must
    // not be dereferenced here.
    for (int i = 0; i < c.hitCount(); ++i) out.push_back(c.GetHit(i).collider()->gameObject()->name());
    return out;
  }
};

TEST_F(CasterTest, ASortingRaycasterReportsNearestFirstAndEmptyPastItsHits) {
  // The walls are created out of distance order, so near, middle, far can't come from creation
  // order alone.
  Wall("far", 3.0f);
  Wall("near", 1.0f);
  Wall("middle", 2.0f);
  RaycastSettings settings;
  settings.maxHits = 4;
  auto* caster = MakeCaster<Raycaster>(settings);
  caster->SetSortedByDistance(true);
  Step();
  EXPECT_EQ(Names(*caster), (std::vector<std::string>{"near", "middle", "far"}));
  EXPECT_NEAR(caster->GetHit(0).distance, 1.0f, 1e-3f);
  EXPECT_NEAR(caster->GetHit(2).distance, 3.0f, 1e-3f);
  // Three walls fill three of the four slots. GetHit answers with an empty hit for any index
  // outside the hits, here 3 and -1. GetHitUnsafe is bounded by the buffer instead: slot 3 is
  // readable though it holds no hit, and 4 is past the end and throws.
  EXPECT_EQ(caster->GetHit(3).collider(), nullptr);
  EXPECT_EQ(caster->GetHit(-1).collider(), nullptr);
  EXPECT_NO_THROW((void)caster->GetHitUnsafe(3));
  EXPECT_THROW((void)caster->GetHitUnsafe(4), std::out_of_range);
  EXPECT_TRUE(caster->isCastedThisFrame());
}

TEST_F(CasterTest, TheBufferCapsTheHitsAndANegativeCountIsNone) {
  Wall("a", 1.0f);
  Wall("b", 2.0f);
  struct Case {
    int maxHits;
    int hits;
  };
  // Two walls stand in the way, so one slot gives one hit and two slots give two. A count of -2
  // behaves as 0: no hits, and even slot 0 is outside the buffer, which is why the index below is
  // clamped with max.
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{0, 0}, Case{-2, 0}}) {
    RaycastSettings settings;
    settings.maxHits = c.maxHits;
    auto* caster = MakeCaster<Raycaster>(settings);
    caster->Cast();
    EXPECT_EQ(caster->hitCount(), c.hits) << c.maxHits;
    EXPECT_THROW((void)caster->GetHitUnsafe(std::max(c.maxHits, 0)), std::out_of_range);
  }
}

TEST_F(CasterTest, TheUpdaterCastsEachListInItsOwnPass) {
  Wall("wall", 1.0f);
  RaycastSettings settings;
  auto* none = MakeCaster<Raycaster>(settings, Shared::UpdateType::None);
  auto* perFrame = MakeCaster<Raycaster>(settings, Shared::UpdateType::PerFrame);
  auto* late = MakeCaster<Raycaster>(settings, Shared::UpdateType::AfterFrame);
  auto* physics = MakeCaster<Raycaster>(settings, Shared::UpdateType::PerPhysicsStep);
  // The value 3 ends up in none of the three lists: it gets no hit from the step, and the list
  // counts below stay at one each.
  auto* combined = MakeCaster<Raycaster>(settings, static_cast<Shared::UpdateType>(3));
  Step();
  EXPECT_EQ(none->hitCount(), 0);
  EXPECT_EQ(combined->hitCount(), 0);
  EXPECT_EQ(perFrame->hitCount(), 1);
  EXPECT_EQ(late->hitCount(), 1);
  EXPECT_EQ(physics->hitCount(), 1);
  EXPECT_FALSE(none->isCastedThisFrame());
  none->Cast();  // by hand it still casts
  EXPECT_EQ(none->hitCount(), 1);

  const PhysicsUpdater& updater = PhysicsUpdater::Instance();
  EXPECT_EQ(updater.updateCasters().Count(), 1);
  EXPECT_EQ(updater.lateUpdateCasters().Count(), 1);
  EXPECT_EQ(updater.fixedUpdateCasters().Count(), 1);
  // Disabling takes this caster out of the physics list and the next line moves another one in, so
  // the count goes 1 - 1 + 1 and stays 1, while the late list drops to 0.
  physics->SetEnabled(false);
  late->SetCastOptions(Shared::UpdateType::PerPhysicsStep);  // moves while enabled
  EXPECT_EQ(updater.fixedUpdateCasters().Count(), 1);
  EXPECT_EQ(updater.lateUpdateCasters().Count(), 0);
  // Destroying the object must take its caster off the list at once, before another frame runs.
  // The closing Step() then makes a pass with that list empty.
  engine::DestroyImmediate(late->gameObject());
  EXPECT_EQ(updater.fixedUpdateCasters().Count(), 0);
  Step();
}

// Disables the next caster of the pass when cast: the pass must skip the emptied slot.
class DisablingRaycaster final : public Caster {
 public:
  explicit DisablingRaycaster(std::vector<Caster*>* victims) : victims_(victims) {}
  float castDistance() const override { return 1; }
  void SetCastDistance(float) override {}
  glm::vec3 castOrigin() const override { return {}; }
  void SetCastOrigin(const glm::vec3&) override {}
  glm::vec3 castOriginWorldSpace() const override { return {}; }
  glm::vec3 castDirection() const override { return {0, 0, 1}; }
  void SetCastDirection(const glm::vec3&) override {}
  glm::vec3 castDirectionWorldSpace() const override { return {0, 0, 1}; }
  int maxHitCount() const override { return 1; }
  int casts = 0;

 protected:
  int CastCommand(const glm::mat4&) override {
    ++casts;
    // The victims are disabled from inside the cast, so the updater's list shrinks while the
    // updater is still walking it. Clearing the vector afterwards keeps a later cast from
    // disabling them again.
    for (Caster* c : *victims_) c->SetEnabled(false);
    victims_->clear();
    return 0;
  }

 private:
  // Not owned. The three casters point at the same vector in the test, which can therefore be
  // filled after they have been created.
  std::vector<Caster*>* victims_;
};

TEST_F(CasterTest, ACasterRemovedDuringThePassIsSkipped) {
  std::vector<Caster*> victims;
  auto* first = GameObject::Create("first")->AddComponent<DisablingRaycaster>(&victims);
  auto* second = GameObject::Create("second")->AddComponent<DisablingRaycaster>(&victims);
  auto* third = GameObject::Create("third")->AddComponent<DisablingRaycaster>(&victims);
  victims = {second, third};  // the pass started with three; two leave at the first cast
  Step();
  EXPECT_EQ(first->casts, 1);
  EXPECT_EQ(second->casts, 0);
  EXPECT_EQ(third->casts, 0);
  EXPECT_EQ(PhysicsUpdater::Instance().fixedUpdateCasters().Count(), 1);
}

TEST_F(CasterTest, DirectionsAndShapes) {
  Wall("ahead", 2.0f);
  // Only a box as wide as the settings say, kept to the world's axes, meets this one.
  Wall("aside", 5.0f, {1.5f, 0, 0}, {0.2f, 0.2f, 0.2f});

  RaycastSettings tiny;
  // The direction points at the wall but is too short to normalise. The caster then reports a zero
  // world direction and finds nothing, instead of casting along a blown-up vector.
  tiny.direction = {0, 0, 1e-6f};
  auto* ray = MakeCaster<Raycaster>(tiny, Shared::UpdateType::None);
  ray->Cast();
  EXPECT_EQ(ray->castDirectionWorldSpace(), glm::vec3(0.0f));
  EXPECT_EQ(ray->hitCount(), 0);

  BoxcastSettings wide;
  // The extents are half sizes, as halfExtents() shows below. The box reaches from -2 to 2 in x
  // and so covers "aside", which spans 1.4 to 1.6.
  wide.extents = {2.0f, 0.2f};
  wide.maxHits = 4;
  wide.from = {0, 0, 3.0f};  // past the first wall
  // Rolled a quarter turn, a rotated box would be 0.2 wide across x and miss "aside".
  auto* box = MakeCaster<BoxCaster>(wide, Shared::UpdateType::None, engine::Euler(0, 0, 90));
  EXPECT_EQ(box->halfExtents(), glm::vec3(2.0f, 0.2f, 1.1f));
  box->Cast();
  EXPECT_EQ(Names(*box), std::vector<std::string>{"aside"});

  SpherecastSettings sphere;
  auto* sweep = MakeCaster<SphereCaster>(sphere, Shared::UpdateType::None);
  // A zero radius is raised to the physics contact offset, so the sphere keeps some size.
  sweep->SetCastRadius(0.0f);
  EXPECT_EQ(sweep->castRadius(), engine::Physics::defaultContactOffset());
  sweep->SetCastRadius(0.3f);
  EXPECT_EQ(sweep->castRadius(), 0.3f);
  sweep->Cast();
  ASSERT_EQ(sweep->hitCount(), 1);
  // The distance is how far the sphere's centre travels before its surface touches: the wall's
  // face at 2.0 less the radius 0.3 gives 1.7.
  EXPECT_NEAR(sweep->GetHit(0).distance, 1.7f, 1e-2f);
  EXPECT_EQ(sweep->settings().Clone(), sweep->settings());
}

TEST_F(CasterTest, OneUpdaterPerApplication) {
  EXPECT_FALSE(PhysicsUpdater::HasInstance());
  // HasInstance() only looks, while Instance() creates the updater on first use, so the order of
  // these calls matters.
  PhysicsUpdater& updater = PhysicsUpdater::Instance();
  EXPECT_TRUE(PhysicsUpdater::HasInstance());
  EXPECT_EQ(updater.gameObject()->name(), "Vistel Physics Updater");
  GameObject* second = GameObject::Create("another");
  // A second updater gives way to the first: after one frame its whole object is gone and
  // Instance() still returns the original.
  second->AddComponent<PhysicsUpdater>();
  Step();
  EXPECT_EQ(GameObject::Find("another"), nullptr);
  EXPECT_EQ(&PhysicsUpdater::Instance(), &updater);

  // Another application has its own.
  engine::Application other;
  {
    // The instance is looked up through the current application, so inside this scope the first
    // updater is out of view. The other application is shut down while it is still the current
    // one.
    engine::Application::Scope scope(other);
    EXPECT_FALSE(PhysicsUpdater::HasInstance());
    EXPECT_NE(&PhysicsUpdater::Instance(), &updater);
    other.Shutdown();
  }
  engine::DestroyImmediate(updater.gameObject());
  EXPECT_FALSE(PhysicsUpdater::HasInstance());
}

// A check of a given order that counts its runs and says whether to go on.
class CountingCheck final : public IRaycastCheck {
 public:
  CountingCheck(int order, bool goOn) : order_(order), goOn_(goOn) {}
  int order() const override { return order_; }
  bool Execute(const engine::RaycastHit&) override { return goOn_; }
  bool Execute(std::span<const engine::RaycastHit>) override { return goOn_; }
  bool Execute(int, std::span<const engine::RaycastHit>) override {
    // Only this overload counts, since it is the one CallChecks() reaches.
    ++runs;
    return goOn_;
  }
  int runs = 0;

 private:
  int order_;
  bool goOn_;
};

TEST_F(CasterTest, ChecksRunInOrderUntilOneStopsAndTheLabelShowsTheFirstHit) {
  Wall("wall", 1.5f);
  auto* caster = MakeCaster<Raycaster>(RaycastSettings{}, Shared::UpdateType::None);
  CountingCheck first(-5, true), stopper(0, false), sameOrder(0, true), after(9, true);
  // The checks are added out of order on purpose: the caster has to run them as -5, 0, 9. The
  // stopper at 0 returns false, so the check at 9 is not reached until the stopper has been
  // removed.
  caster->AddCheck(&after);
  caster->AddCheck(&stopper);
  caster->AddCheck(&sameOrder);  // equal order: not added
  caster->AddCheck(&first);
  caster->RemoveCheck(&sameOrder);  // not the entry of its order: nothing leaves
  caster->CallChecks();
  EXPECT_EQ(first.runs, 1);
  EXPECT_EQ(stopper.runs, 1);
  EXPECT_EQ(sameOrder.runs, 0);
  EXPECT_EQ(after.runs, 0);
  caster->RemoveCheck(&stopper);
  caster->CallChecks();
  EXPECT_EQ(after.runs, 1);

  auto* label = GameObject::Create("label")->AddComponent<engine::ui::Text>();
  auto* text = GameObject::Create("reader")->AddComponent<RaycastText>();
  text->m_text = label;
  // Setting the target adds the text to the caster's checks. Its order of -128 places it before
  // the others.
  text->SetTarget(caster);
  EXPECT_EQ(text->order(), -128);
  caster->CallChecks();
  EXPECT_EQ(label->text(), "");  // no cast yet
  caster->Cast();
  caster->CallChecks();
  EXPECT_EQ(label->text(), "wall, dist:1.50");
  // The label is overwritten by hand so that any rewrite by the check would show up.
  label->SetText("kept");
  caster->CallChecks();  // the same hit again changes nothing
  EXPECT_EQ(label->text(), "kept");
  text->SetTarget(nullptr);
  engine::DestroyImmediate(text->gameObject());
  caster->CallChecks();  // the label's check left with it
  EXPECT_EQ(label->text(), "kept");
}

}  // namespace
}  // namespace tarn::Vistel
