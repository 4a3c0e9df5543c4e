/*
 * Drops, slides and teleports simple bodies through a physics world and checks which contact and
 * trigger messages reach the components on them. A scene is built with Ground and Ball or by hand,
 * a Recorder is attached to the objects of interest, and Steps or Tick moves the simulation on.
 * The messages land in the Recorder's list, which the test then counts or reads, often clearing it
 * first so that the next phase is judged alone. Thrower and Wrecker misbehave inside a handler,
 * while Plain, InheritsRecorder and StaysInPrivate vary which callbacks a class overrides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// Seconds simulated per Tick. The counts below take one Tick as one physics step, so Steps(30)
// must give 30 stays; another value would also shift every fall time and every m·g·dt impulse.
constexpr float kDt = 0.02f;

// Writes down every contact and trigger message its object receives.
class Recorder : public Component {
 public:
  // One message as received. Trigger messages carry no collision data, so their `collision` is
  // default-made and only `other` says anything. The collider pointers are raw: once a test
  // destroys an object, entries naming it must not be followed.
  struct Entry {
    std::string kind;
    Collision collision;
    Collider* other = nullptr;
  };
  std::vector<Entry> entries;
  glm::vec3 velocityBeforeStep{0.0f};  // the body's velocity as the last step began

  void FixedUpdate() override {
    if (auto* rb = GetComponent<Rigidbody>()) velocityBeforeStep = rb->velocity();
  }
  void OnCollisionEnter(const Collision& c) override { entries.push_back({"enter", c, c.collider()}); }
  void OnCollisionStay(const Collision& c) override { entries.push_back({"stay", c, c.collider()}); }
  void OnCollisionExit(const Collision& c) override { entries.push_back({"exit", c, c.collider()}); }
  void OnTriggerEnter(Collider& o) override { entries.push_back({"trigger enter", {}, &o}); }
  void OnTriggerStay(Collider& o) override { entries.push_back({"trigger stay", {}, &o}); }
  void OnTriggerExit(Collider& o) override { entries.push_back({"trigger exit", {}, &o}); }

  // Compares the whole string, so "enter" does not count a "trigger enter"; contacts and triggers
  // can be checked apart on one log.
  int Count(const std::string& kind) const {
    int n = 0;
    for (const Entry& e : entries) n += e.kind == kind ? 1 : 0;
    return n;
  }
  // Gives the oldest entry of that kind, or null if there is none. The pointer goes into
  // `entries`, so a later message or a clear() may leave it dangling: read what is needed before
  // stepping on.
  const Entry* First(const std::string& kind) const {
    for (const Entry& e : entries)
      if (e.kind == kind) return &e;
    return nullptr;
  }
};

// Lets an exception out of a handler in the middle of the dispatch. The test that uses it looks
// for this very text in the log.
class Thrower : public Component {
 public:
  void OnCollisionEnter(const Collision&) override { throw std::runtime_error("handler failed"); }
};

// Breaks whatever body it touches, at once.
class Wrecker : public Component {
 public:
  int hits = 0;
  void OnCollisionEnter(const Collision& c) override {
    ++hits;
    // A static collider such as the ground has no body, so touching it adds to `hits` and destroys
    // nothing.
    if (Rigidbody* rb = c.rigidbody()) {
      // The object is fetched before the body is destroyed, since `rb` cannot be read afterwards.
      // The body goes first and its object second, both while the step's messages are still being
      // handed out.
      GameObject* go = rb->gameObject();
      DestroyImmediate(rb);
      DestroyImmediate(go);
    }
  }
};

// What the dispatch makes of a class by the callbacks it overrides.
class Plain : public Component {};
// Overrides nothing itself, so a check that looked only at what the class itself declares would
// find no callbacks here.
class InheritsRecorder : public Recorder {};
class StaysInPrivate : public Component {
 public:
  int stays = 0;

 private:
  // Being private stops outside code from naming this function, but not a virtual call through
  // Component from reaching it.
  void OnCollisionStay(const Collision&) override { ++stays; }
};

class ContactTest : public test::AppFixture {
 protected:
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Tick(kDt);
  }
  // A static slab 1 thick centred at y -0.5, so its top face is at y 0 and heights in the tests
  // read directly as clearance. It gets no Rigidbody.
  BoxCollider* Ground() {
    GameObject* go = GameObject::Create("ground");
    go->transform()->SetPosition({0, -0.5f, 0});
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({40, 1, 40});
    return box;
  }
  // The sphere has a radius of 0.5, so a ball at rest on the ground has its centre at y 0.5, and
  // one made at y 5 falls 4.5 m.
  Rigidbody* Ball(const glm::vec3& p, float mass = 2.0f) {
    GameObject* go = GameObject::Create("ball");
    go->transform()->SetPosition(p);
    go->AddComponent<SphereCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
};

TEST_F(ContactTest, LandingRaisesEnterOnceThenStayEveryStepThenExit) {
  BoxCollider* ground = Ground();
  auto* groundLog = ground->gameObject()->AddComponent<Recorder>();
  Rigidbody* ball = Ball({0, 5, 0});
  auto* log = ball->gameObject()->AddComponent<Recorder>();

  glm::vec3 impactVelocity(0.0f);
  for (int i = 0; i < 100 && log->Count("enter") == 0; ++i) {
    Tick(kDt);
    // Sampled only after steps without a contact, so when the loop ends it holds the velocity with
    // which the impact step began. Read after the impact it would be near zero. The 4.5 m fall
    // takes about 0.96 s, some 48 of the 100 steps allowed, and ends near 9.4 m/s.
    if (log->Count("enter") == 0) impactVelocity = ball->velocity();
  }
  ASSERT_EQ(log->Count("enter"), 1);
  const Collision& hit = log->First("enter")->collision;
  EXPECT_EQ(hit.collider(), ground);
  // The ground has no body, so the collision's object and transform are the collider's own. On the
  // ground's side they are those of the ball's body.
  EXPECT_EQ(hit.rigidbody(), nullptr);
  EXPECT_EQ(hit.gameObject(), ground->gameObject());
  EXPECT_EQ(hit.transform(), ground->transform());
  EXPECT_LT(impactVelocity.y, -9.0f);
  // Relative velocity: the other side's minus ours, as the step began.
  EXPECT_NEAR(hit.relativeVelocity.y, -impactVelocity.y, 1e-4f);
  EXPECT_NEAR(hit.relativeVelocity.x, 0.0f, 1e-6f);
  // A dead stop (no bounce): the impulse takes the momentum and the step's gravity.
  const float expected = 2.0f * (-impactVelocity.y + 9.81f * kDt);
  // At 9.4 m/s this is 2 * (9.4 + 0.196), about 19.2, with a tolerance of about 1.9.
  EXPECT_NEAR(hit.impulse.y, expected, 0.1f * expected);
  EXPECT_NEAR(hit.impulse.x, 0.0f, 1e-3f);
  ASSERT_GE(hit.contactCount(), 1);
  // The normal points from the other collider towards the receiver: up for the ball, down in the
  // ground's copy of the same contact.
  EXPECT_NEAR(hit.GetContact(0).normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(hit.GetContact(0).point.y, 0.0f, 0.2f);
  EXPECT_EQ(hit.GetContact(0).thisCollider(), ball->GetComponent<SphereCollider>());
  EXPECT_EQ(hit.GetContact(0).otherCollider(), ground);

  // The ground hears the same contact from its side.
  ASSERT_EQ(groundLog->Count("enter"), 1);
  const Collision& seen = groundLog->First("enter")->collision;
  EXPECT_EQ(seen.rigidbody(), ball);
  EXPECT_EQ(seen.transform(), ball->transform());
  EXPECT_NEAR(seen.impulse.y, -hit.impulse.y, 1e-4f);
  EXPECT_NEAR(seen.relativeVelocity.y, impactVelocity.y, 1e-4f);
  EXPECT_NEAR(seen.GetContact(0).normal.y, -1.0f, 1e-3f);

  // Resting: a stay every step, carrying the support impulse m·g·dt.
  log->entries.clear();
  Steps(30);
  EXPECT_EQ(log->Count("stay"), 30);
  EXPECT_EQ(log->Count("enter"), 0);
  // 2 * 9.81 * 0.02 = 0.392, so the tolerance is about an eighth of the value.
  EXPECT_NEAR(log->entries.back().collision.impulse.y, 2.0f * 9.81f * kDt, 0.05f);
  EXPECT_GE(log->entries.back().collision.contactCount(), 1);

  // Lifted away: one exit, then silence.
  log->entries.clear();
  ball->transform()->SetPosition({0, 3, 0});
  Steps(5);
  EXPECT_EQ(log->Count("exit"), 1);
  EXPECT_EQ(log->Count("stay"), 0);
  EXPECT_EQ(log->First("exit")->other, ground);
  EXPECT_EQ(log->First("exit")->collision.contactCount(), 0);
  EXPECT_EQ(groundLog->Count("exit"), 1);

  // Touching again is a new enter.
  Steps(60);
  // The log was cleared before the lift, so this counts the new landing alone. Falling 2.5 m takes
  // about 36 steps, 5 of them already spent, which leaves the 60 above ample.
  EXPECT_EQ(log->Count("enter"), 1);
}

// Many pairs at rest step after step (the dispatch reuses its lists between steps):
// every pair reports once a step, in the same order, with all its points, and a pair
// that parts exits in its place among the others, which carry on.
TEST_F(ContactTest, RestingPairsReportEveryStepInOrderAndOneLeavingExitsAmongThem) {
  BoxCollider* ground = Ground();
  auto* groundLog = ground->gameObject()->AddComponent<Recorder>();
  std::vector<Rigidbody*> boxes;
  std::vector<Recorder*> logs;
  // The boxes stand 6 apart, so each touches the ground and never a neighbour. Their creation
  // order is the order in which the ground is later expected to hear of them.
  for (float x : {-6.0f, 0.0f, 6.0f}) {
    GameObject* go = GameObject::Create("box");
    go->transform()->SetPosition({x, 0.6f, 0});
    go->AddComponent<BoxCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(5.0f);
    boxes.push_back(rb);
    logs.push_back(go->AddComponent<Recorder>());
  }
  Steps(60);  // settled flat
  std::vector<int> points;
  for (Recorder* log : logs) {
    ASSERT_FALSE(log->entries.empty());
    ASSERT_EQ(log->entries.back().kind, "stay");
    // The settled number of contact points becomes the yardstick: each later stay must carry as
    // many, so a list reused between steps may neither lose points nor keep old ones.
    points.push_back(log->entries.back().collision.contactCount());
    EXPECT_GE(points.back(), 1);
    log->entries.clear();
  }
  groundLog->entries.clear();

  constexpr int kSteps = 25;
  Steps(kSteps);
  for (std::size_t i = 0; i < logs.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(logs[i]->entries.size(), static_cast<std::size_t>(kSteps));
    for (const auto& e : logs[i]->entries) {
      EXPECT_EQ(e.kind, "stay");
      EXPECT_EQ(e.other, ground);
      EXPECT_EQ(e.collision.contactCount(), points[i]);
      for (int k = 0; k < e.collision.contactCount(); ++k)
        EXPECT_EQ(e.collision.GetContact(k).otherCollider(), ground);
      EXPECT_NEAR(e.collision.impulse.y, 5.0f * 9.81f * kDt, 0.1f);
    }
  }
  // Three boxes over 25 steps give 75 entries. Entry k must come from box k % 3: entry 4, for
  // instance, is box 1 in the second step.
  ASSERT_EQ(groundLog->entries.size(), static_cast<std::size_t>(3 * kSteps));
  for (std::size_t k = 0; k < groundLog->entries.size(); ++k)
    EXPECT_EQ(groundLog->entries[k].collision.rigidbody(), boxes[k % 3]) << "entry " << k;

  // The middle box is lifted away: it exits once, between the two that stay.
  for (Recorder* log : logs) log->entries.clear();
  groundLog->entries.clear();
  boxes[1]->transform()->SetPosition({0, 5, 0});
  // Kinematic, the box hangs at y 5 instead of falling back towards the ground.
  boxes[1]->SetIsKinematic(true);
  Tick(kDt);
  std::vector<std::string> heard;
  for (const auto& e : groundLog->entries) {
    // Turns the body into its index in `boxes`, so that order and kind can be compared as text
    // such as "exit 1". A body not in the list would show as 3.
    const auto box = std::find(boxes.begin(), boxes.end(), e.collision.rigidbody()) - boxes.begin();
    heard.push_back(e.kind + " " + std::to_string(box));
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"stay 0", "exit 1", "stay 2"}));
  EXPECT_EQ(logs[1]->Count("exit"), 1);
  Steps(10);
  // The single Tick that carried the exit plus these 10 steps make 11.
  EXPECT_EQ(logs[0]->Count("stay"), 11);
  EXPECT_EQ(logs[2]->Count("stay"), 11);
  EXPECT_EQ(logs[1]->entries.size(), 1u) << "silent once gone";
}

TEST_F(ContactTest, ATriggerReportsEnterStayExitAndDoesNotPush) {
  GameObject* zone = GameObject::Create("finish");
  zone->transform()->SetPosition({0, 2, 0});
  auto* trigger = zone->AddComponent<BoxCollider>();
  trigger->SetSize({4, 1, 4});
  trigger->SetIsTrigger(true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  Rigidbody* ball = Ball({0, 5, 0});
  // With no gravity the ball covers 2 * 0.02 = 0.04 m every step, so the slightest push from the
  // zone would show in the final velocity or position.
  ball->SetUseGravity(false);
  ball->SetVelocity({0, -2, 0});
  auto* log = ball->gameObject()->AddComponent<Recorder>();

  Steps(150);  // from y 5 to -1: through the zone at 1.5..2.5 with its radius 0.5
  EXPECT_NEAR(ball->velocity().y, -2.0f, 1e-5f);
  EXPECT_NEAR(ball->transform()->position().y, 5.0f - 2.0f * 150 * kDt, 1e-3f);
  EXPECT_EQ(log->Count("trigger enter"), 1);
  EXPECT_EQ(log->Count("trigger exit"), 1);
  // Overlapping while the centre runs from 3.0 to 1.0: about 1 s, 50 steps.
  EXPECT_NEAR(log->Count("trigger stay"), 50, 2);
  EXPECT_EQ(log->First("trigger enter")->other, trigger);
  EXPECT_EQ(zoneLog->Count("trigger enter"), 1);
  EXPECT_EQ(zoneLog->Count("trigger exit"), 1);
  EXPECT_EQ(zoneLog->First("trigger enter")->other, ball->GetComponent<SphereCollider>());
  EXPECT_EQ(log->Count("enter"), 0);
}

TEST_F(ContactTest, IgnoredPairsAndLayersPassThrough) {
  // The first three flags are what the case switches; `fallsThrough` is the outcome. The first
  // case is the control in which ball and ground do meet.
  struct Case {
    std::string name;
    bool ignorePair;
    bool ignoreLayers;
    bool detectCollisions;
    bool fallsThrough;
  };
  const Case cases[] = {
      {"touching", false, false, true, false},
      {"ignored pair", true, false, true, true},
      {"ignored layers", false, true, true, true},
      {"body detects no collisions", false, false, false, true},
  };
  const int vehicle = LayerMask::NameToLayer("Kestro_Vehicle");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts over for each case, so that a pair or layers switched off in one do not carry into
    // the next.
    Recreate(DefaultOptions());
    BoxCollider* ground = Ground();
    Rigidbody* ball = Ball({0, 2, 0});
    ball->gameObject()->SetLayer(vehicle);
    auto* log = ball->gameObject()->AddComponent<Recorder>();
    if (c.ignorePair) Physics::IgnoreCollision(ball->GetComponent<Collider>(), ground);
    if (c.ignoreLayers) Physics::IgnoreLayerCollision(0, vehicle);
    ball->SetDetectCollisions(c.detectCollisions);
    // Asked with the two colliders in the opposite order from the call that set it, and likewise
    // for the layers below: ignoring must hold both ways round.
    EXPECT_EQ(Physics::GetIgnoreCollision(ground, ball->GetComponent<Collider>()), c.ignorePair);
    EXPECT_EQ(Physics::GetIgnoreLayerCollision(vehicle, 0), c.ignoreLayers);
    Steps(60);
    // In 60 steps, 1.2 s, a free ball drops about 7 m from y 2, while a ball that is held stops at
    // 0.5. The limit of -1 lies well clear of both.
    EXPECT_EQ(ball->transform()->position().y < -1.0f, c.fallsThrough);
    EXPECT_EQ(log->entries.empty(), c.fallsThrough);
    // Queries still see the ball.
    EXPECT_TRUE(Physics::CheckSphere(ball->transform()->position(), 0.1f));
  }
}

TEST_F(ContactTest, SwitchingAPairOffWhileTouchingEndsTheContact) {
  BoxCollider* ground = Ground();
  // Placed exactly at rest height, so the contact exists from the start and the pair is switched
  // off under a ball that is being held up.
  Rigidbody* ball = Ball({0, 0.5f, 0});
  auto* log = ball->gameObject()->AddComponent<Recorder>();
  Steps(10);
  ASSERT_EQ(log->Count("enter"), 1);
  Physics::IgnoreCollision(ball->GetComponent<Collider>(), ground);
  // 0.6 s of free fall is about 1.8 m, enough to take the centre from 0.5 to well below 0.
  Steps(30);
  EXPECT_LT(ball->transform()->position().y, 0.0f);  // no stale contact holds it up
  EXPECT_EQ(log->Count("exit"), 1);
}

TEST_F(ContactTest, DisabledColliderAndInactiveObjectMakeNoContacts) {
  BoxCollider* ground = Ground();
  // The collider is added first and disabled afterwards, as the shelf is deactivated after getting
  // its own. The disabled ground also reaches under the shelf, so ball b has to pass both.
  ground->SetEnabled(false);
  GameObject* shelf = GameObject::Create("shelf");
  shelf->transform()->SetPosition({5, -0.5f, 0});
  shelf->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
  shelf->SetActive(false);
  Rigidbody* a = Ball({0, 1, 0});
  Rigidbody* b = Ball({5, 1, 0});
  auto* logA = a->gameObject()->AddComponent<Recorder>();
  auto* logB = b->gameObject()->AddComponent<Recorder>();
  Steps(50);
  EXPECT_LT(a->transform()->position().y, -1.0f);
  EXPECT_LT(b->transform()->position().y, -1.0f);
  EXPECT_TRUE(logA->entries.empty());
  EXPECT_TRUE(logB->entries.empty());
}

TEST_F(ContactTest, AFailingHandlerIsLoggedAndTheOthersStillRun) {
  Ground();
  Rigidbody* ball = Ball({0, 1, 0});
  ball->gameObject()->AddComponent<Thrower>();
  auto* log = ball->gameObject()->AddComponent<Recorder>();
  Steps(40);
  EXPECT_EQ(log->Count("enter"), 1);
  // `this->` is needed because the local `log` hides the fixture's log().
  EXPECT_TRUE(this->log().Contains("handler failed"));
}

TEST_F(ContactTest, HandlersMayDestroyWhatTheyTouch) {
  Ground();
  std::vector<Recorder*> logs;
  for (int i = 0; i < 3; ++i) {
    // Centres 0.6 apart with a radius of 0.5 overlap by 0.4, so the crates are also in contact
    // with one another when the ball comes down.
    Rigidbody* crate = Ball({static_cast<float>(i) * 0.6f, 0.5f, 0});
    logs.push_back(crate->gameObject()->AddComponent<Recorder>());
  }
  Steps(5);
  Rigidbody* ball = Ball({0.6f, 3, 0});
  auto* wrecker = ball->gameObject()->AddComponent<Wrecker>();
  auto* log = ball->gameObject()->AddComponent<Recorder>();
  Steps(60);
  EXPECT_GE(wrecker->hits, 1);
  // The ball's Recorder must hear of the hit even though the Wrecker on the same object may have
  // destroyed the crate. Only the count is read, as the entry's pointers may lead to destroyed
  // objects.
  EXPECT_GE(log->Count("enter"), 1);
  // Three crates and the ball make four bodies, so fewer than four proves that a crate went, not
  // merely that the ground was hit.
  EXPECT_LT(PhysicsWorld::Get().bodies().size(), 4u);
}

TEST_F(ContactTest, StaticAndKinematicThingsMeetOnlyThroughTriggers) {
  GameObject* wall = GameObject::Create("wall");
  wall->AddComponent<BoxCollider>()->SetSize({1, 4, 4});
  auto* wallLog = wall->AddComponent<Recorder>();
  GameObject* gate = GameObject::Create("gate");
  gate->transform()->SetPosition({0, 0, 10});
  auto* gateTrigger = gate->AddComponent<BoxCollider>();
  gateTrigger->SetIsTrigger(true);
  auto* gateLog = gate->AddComponent<Recorder>();

  // Carries a new kinematic box from `from` to `to` in 50 equal moves, here 0.2 m a step, so it
  // spends several steps inside whatever stands midway. The mover stays at its end point; the
  // second run is 10 m away in z, clear of the first.
  auto run = [&](const glm::vec3& from, const glm::vec3& to) {
    GameObject* mover = GameObject::Create("mover");
    mover->transform()->SetPosition(from);
    mover->AddComponent<BoxCollider>();
    auto* rb = mover->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    for (int i = 1; i <= 50; ++i) {
      rb->MovePosition(from + (to - from) * (static_cast<float>(i) / 50.0f));
      Tick(kDt);
    }
  };
  run({-5, 0, 0}, {5, 0, 0});  // straight through the wall
  EXPECT_TRUE(wallLog->entries.empty());
  run({-5, 0, 10}, {5, 0, 10});  // through the gate
  EXPECT_EQ(gateLog->Count("trigger enter"), 1);
  EXPECT_EQ(gateLog->Count("trigger exit"), 1);
}

TEST_F(ContactTest, EachColliderOfABodyMakesItsOwnContact) {
  BoxCollider* ground = Ground();
  GameObject* rig = GameObject::Create("rig");
  rig->transform()->SetPosition({0, 3, 0});
  auto* box = rig->AddComponent<BoxCollider>();
  GameObject* foot = GameObject::Create("foot");
  foot->transform()->SetParent(rig->transform(), false);
  foot->transform()->SetLocalPosition({3, -1, 0});
  auto* sphere = foot->AddComponent<SphereCollider>();
  // Added after both colliders, one of them on a child, so the body has to take up shapes that
  // already exist.
  auto* rb = rig->AddComponent<Rigidbody>();
  // The foot holds the rig up from 3 m to one side. Free to turn, the rig would tip over and bring
  // the box down too.
  rb->SetFreezeRotation(true);
  auto* log = rig->AddComponent<Recorder>();
  for (int i = 0; i < 100 && log->Count("enter") == 0; ++i) Tick(kDt);
  ASSERT_EQ(log->Count("enter"), 1);
  const Collision& first = log->First("enter")->collision;
  EXPECT_EQ(first.collider(), ground);
  ASSERT_GE(first.contactCount(), 1);
  EXPECT_EQ(first.GetContact(0).thisCollider(), sphere);  // the foot reaches the ground first
  // Held up on the foot with the box clear of the ground, it stays one contact.
  log->entries.clear();
  Steps(20);
  EXPECT_EQ(log->Count("enter"), 0);
  EXPECT_EQ(log->Count("stay"), 20);
  for (const auto& e : log->entries) EXPECT_EQ(e.collision.GetContact(0).thisCollider(), sphere);
  // Shorter foot: the rig drops until the box lands as well, a contact of its own
  // (the foot, lifted off for the drop, touches down again).
  log->entries.clear();
  // Raises the foot by 1 m, level with the box, so the rig has to drop from about y 1.5 to 0.5
  // before both touch. That takes some 23 of the 40 steps.
  foot->transform()->SetLocalPosition({3, 0, 0});
  Steps(40);
  int boxEnters = 0, footEnters = 0;
  for (const auto& e : log->entries) {
    // Exits have no contact points, so GetContact(0) may be asked only after other kinds are
    // passed over.
    if (e.kind != "enter") continue;
    boxEnters += e.collision.GetContact(0).thisCollider() == box ? 1 : 0;
    footEnters += e.collision.GetContact(0).thisCollider() == sphere ? 1 : 0;
  }
  EXPECT_EQ(boxEnters, 1);
  EXPECT_EQ(footEnters, 1);
  EXPECT_EQ(log->entries.back().kind, "stay");
  EXPECT_EQ(box->attachedRigidbody(), rb);
}

TEST_F(ContactTest, ATriggerCarriedByABodyMeetsStaticColliders) {
  GameObject* post = GameObject::Create("post");
  post->transform()->SetPosition({0, 0, 5});
  post->AddComponent<BoxCollider>();
  auto* postLog = post->AddComponent<Recorder>();
  Rigidbody* car = Ball({0, 0, 0});
  car->SetUseGravity(false);
  GameObject* sensor = GameObject::Create("sensor");
  sensor->transform()->SetParent(car->transform(), false);
  sensor->transform()->SetLocalPosition({3, 0, 0});
  auto* zone = sensor->AddComponent<BoxCollider>();
  zone->SetIsTrigger(true);
  auto* carLog = car->gameObject()->AddComponent<Recorder>();
  car->SetVelocity({0, 0, 2});
  Steps(10);
  // After 10 steps the car has moved 0.4 m along z, with the post still far ahead, so the enter
  // counted later can only come from the jump.
  EXPECT_TRUE(carLog->entries.empty());
  car->transform()->SetPosition({-3, 0, 5});  // the sensor now sits on the post
  Steps(3);
  EXPECT_EQ(carLog->Count("trigger enter"), 1);
  EXPECT_EQ(postLog->Count("trigger enter"), 1);
  // The post is told of the trigger collider itself, not of the body that carries it; the car's
  // object hears of it although the trigger sits on a child.
  EXPECT_EQ(postLog->First("trigger enter")->other, zone);
  EXPECT_EQ(zone->attachedRigidbody(), car);
}

// A trigger added after its body's solid shapes still takes its place from its own
// object and centre, not the body's origin.
TEST_F(ContactTest, ATriggerAddedAfterTheBodysShapesSitsWhereItsObjectAndCentrePutIt) {
  struct Case {
    const char* name;
    glm::vec3 local;
    glm::vec3 centre;
  };
  // All three cases put the trigger's centre at x 3, on the post: 3 + 0, 0 + 3 and 1.5 + 1.5.
  // Placed at the body's origin it would miss the post.
  for (const Case& c : {Case{"child offset", {3, 0, 0}, {0, 0, 0}}, Case{"centre", {0, 0, 0}, {3, 0, 0}},
                        Case{"both", {1.5f, 0, 0}, {1.5f, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    GameObject* post = GameObject::Create("post");
    post->transform()->SetPosition({3, 0, 0});
    post->AddComponent<BoxCollider>();
    GameObject* car = GameObject::Create("car");
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    car->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    GameObject* sensor = GameObject::Create("sensor");
    sensor->transform()->SetParent(car->transform(), false);
    sensor->transform()->SetLocalPosition(c.local);
    auto* zone = sensor->AddComponent<BoxCollider>();
    zone->SetCenter(c.centre);
    zone->SetIsTrigger(true);
    auto* carLog = car->AddComponent<Recorder>();
    Steps(2);
    EXPECT_EQ(carLog->Count("trigger enter"), 1);
    DestroyImmediate(car);
    DestroyImmediate(post);
    // A step with both objects gone, before the next case builds new ones in the same places.
    Steps(1);
  }
}

// Layers a collider excludes never pair with it, for triggers and contacts alike, and
// lifting the exclusion lets them meet again.
TEST_F(ContactTest, ACollidersExcludedLayersNeverPairWithIt) {
  const int water = LayerMask::NameToLayer("Water");
  GameObject* post = GameObject::Create("post");
  post->SetLayer(water);
  post->AddComponent<BoxCollider>();
  // Ball and post share the same centre, so if they paired at all the ball would be pushed out at
  // once.
  Rigidbody* car = Ball({0, 0, 0});
  car->SetUseGravity(false);
  auto* zone = car->gameObject()->AddComponent<BoxCollider>();
  zone->SetSize({3, 3, 3});
  zone->SetIsTrigger(true);
  zone->SetExcludeLayers(LayerMask::GetMask({"Water"}));
  car->GetComponent<SphereCollider>()->SetExcludeLayers(LayerMask::GetMask({"Water"}));
  auto* carLog = car->gameObject()->AddComponent<Recorder>();
  Steps(3);
  EXPECT_TRUE(carLog->entries.empty()) << "the post's layer is excluded";
  EXPECT_NEAR(car->transform()->position().x, 0.0f, 1e-4f) << "not pushed out of the post";
  // Sets a new mask in place of the old one, so Water is no longer excluded for the trigger. The
  // sphere keeps its own mask.
  zone->SetExcludeLayers(LayerMask::GetMask({"UI"}));
  Steps(2);
  EXPECT_EQ(carLog->Count("trigger enter"), 1);
  EXPECT_EQ(carLog->Count("enter"), 0) << "the ball still excludes it";
}

TEST_F(ContactTest, MessagesReachTheBodysObjectWhenTheColliderIsOnAChild) {
  Ground();
  GameObject* car = GameObject::Create("car");
  car->transform()->SetPosition({0, 1, 0});
  auto* rb = car->AddComponent<Rigidbody>();
  auto* carLog = car->AddComponent<Recorder>();
  GameObject* bodyShell = GameObject::Create("shell");
  bodyShell->transform()->SetParent(car->transform(), false);
  // The body already exists when this collider is added to the child, so it has to join that body
  // later; the size check at the end confirms it did.
  bodyShell->AddComponent<BoxCollider>();
  auto* shellLog = bodyShell->AddComponent<Recorder>();
  Steps(40);
  EXPECT_EQ(carLog->Count("enter"), 1);
  EXPECT_EQ(shellLog->Count("enter"), 1);
  EXPECT_EQ(rb->colliders().size(), 1u);
}

// Only the callbacks a class overrides are called, the others being Component's empty ones;
// an inherited override counts, and so does one the test cannot see.
TEST_F(ContactTest, OnlyOverriddenCallbacksAreCalledAndInheritedOrHiddenOnesCount) {
  struct Case {
    const char* what;
    std::uint8_t bits;
    std::uint8_t expected;
  };
  // Six bits, 0x3f = 63, one for each callback: enter, stay and exit for collisions and the same
  // three for triggers.
  constexpr std::uint8_t kAll = 0x3f;
  for (const Case c :
       {Case{"Component's own", detail::ContactCallbacksOf<Plain>(), 0},
        Case{"all six overridden", detail::ContactCallbacksOf<Recorder>(), kAll},
        Case{"inherited from a class that overrides", detail::ContactCallbacksOf<InheritsRecorder>(), kAll},
        Case{"a private override", detail::ContactCallbacksOf<StaysInPrivate>(), kCollisionStayCallback},
        Case{"the transform", detail::ContactCallbacksOf<Transform>(), 0}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.bits, c.expected);
  }

  Ground();
  Rigidbody* ball = Ball({0, 0.6f, 0});
  ball->gameObject()->AddComponent<Plain>();
  auto* inherited = ball->gameObject()->AddComponent<InheritsRecorder>();
  auto* hidden = ball->gameObject()->AddComponent<StaysInPrivate>();
  // The mask worked out from the type above must also be the one the live component carries.
  EXPECT_EQ(inherited->contactCallbacks(), kAll);
  EXPECT_EQ(hidden->contactCallbacks(), kCollisionStayCallback);
  Steps(40);
  EXPECT_EQ(inherited->Count("enter"), 1);
  // The 0.1 m drop takes about 8 steps, which leaves some 30 of the 40 for stays.
  EXPECT_GT(inherited->Count("stay"), 20);
  // Both components sit on the same ball and must hear the same stays; had the private override
  // been missed, `stays` would be 0.
  EXPECT_EQ(hidden->stays, inherited->Count("stay")) << "every stay reaches the private override";
}

}  // namespace
}  // namespace tarn::engine
