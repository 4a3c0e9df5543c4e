/*
 * Checks how DriftManager turns a slide into points, a multiplier and money. The first fixture
 * sets the drift flags and speed directly, so scoring, banking, pausing and the displays are
 * tested without a car. The second spawns a car and pushes it sideways, so the flags come from the
 * detection itself. Points grow per frame and the multiplier per second; when the drift ends their
 * product joins the total, and AddMoney carries any payment to the list the fixture keeps. Wall
 * contacts are handed to DriftCollision by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/DrivingScene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scene/drift/DriftManager.h"
#include "game/vehicle/effects/Kestro_Particles.h"

namespace tarn {
namespace {

using engine::GameObject;

// A drift scene's scoring with its displays; the money of every banked drift is kept.
class DriftTest : public test::DrivingSceneTest {
 protected:
  void BuildScene() override {
    app().world().BeginConstruction();
    GameObject* hud = engine::ui::CreateUIObject("DriftHud");
    menu = engine::ui::CreateUIObject("DriftScoreMenu", hud->transform());
    menu->SetActive(false);
    auto text = [&](const char* name, engine::Transform* parent) {
      auto* label = engine::ui::CreateUIObject(name, parent)->AddComponent<engine::ui::TextLabel>();
      // A marker text, so a test can tell a label that was written as empty from one that was
      // never written.
      label->SetText("unset");
      return label;
    };
    drift = GameObject::Create("DriftManager")->AddComponent<DriftManager>();
    drift->driftScoreMenu = menu;
    drift->driftScoreText = text("Score", menu->transform());
    drift->driftFactorText = text("Factor", menu->transform());
    drift->totalDriftScoreText = text("Total", hud->transform());
    app().world().EndConstruction();
    paid = DriftManager::AddMoney().Subscribe([this](int money) { payments.push_back(money); });
  }

  // Holds the manager in a slide at `speedKmh`, as the detection would.
  void Slide(float speedKmh) {
    // isDriftingTemp follows the slide itself, while isDrifting is the drift that outlasts it.
    // Without a car to read, both stay as set here until the test changes them.
    drift->isDrifting = true;
    drift->isDriftingTemp = true;
    drift->speed = speedKmh;
  }

  DriftManager* drift = nullptr;
  GameObject* menu = nullptr;
  std::vector<int> payments;
  engine::Subscription paid;
};

TEST_F(DriftTest, TheFirstFrameBanksAnEmptyDriftThatPaysNothing) {
  Step();
  EXPECT_TRUE(drift->saved);
  EXPECT_TRUE(payments.empty());
  EXPECT_EQ(drift->totalDriftScoreText->text(), "");  // 0 in "###,###" is empty
  EXPECT_FALSE(menu->activeSelf());
}

TEST_F(DriftTest, AnEndedDriftBanksPointsTimesMultiplierAndPaysPerStepRoundedToEven) {
  struct Case {
    const char* name;
    float points, factor;
    float banked;
    std::vector<int> paid;
    const char* total;
  };
  // Every 75 banked points are a step worth 15: 1200 is 16 steps, so 240. Half steps round to
  // even, so 1.5 and 2.5 both become 2 and pay 30. 50 points are under one step and pay nothing,
  // although 0.67 would round up to 1. The label drops the fraction, so 187.5 reads 187.
  const Case cases[] = {
      {"400 at x3", 400.0f, 3.0f, 1200.0f, {240}, "1,200"},
      {"too small to pay", 50.0f, 1.0f, 50.0f, {}, "50"},
      {"exactly one step", 75.0f, 1.0f, 75.0f, {15}, "75"},
      {"1.5 steps go up to 2", 112.5f, 1.0f, 112.5f, {30}, "112"},
      {"2.5 steps go down to 2", 187.5f, 1.0f, 187.5f, {30}, "187"},
  };
  Step();  // the empty first drift
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    payments.clear();
    drift->totalDriftScore = 0.0f;  // each case reads its own total
    drift->driftScore = c.points;
    drift->driftFactor = c.factor;
    // With no drift running, clearing this flag is what makes the next frame bank the points set
    // above.
    drift->saved = false;
    Step();
    EXPECT_EQ(payments, c.paid);
    EXPECT_FLOAT_EQ(drift->totalDriftScore, c.banked);
    EXPECT_EQ(drift->totalDriftScoreText->text(), c.total);
    EXPECT_EQ(drift->driftScore, 0.0f);
    EXPECT_TRUE(drift->saved);
  }
}

TEST_F(DriftTest, At75KmhTheRunningScoreGrowsByOnePerFrameWhateverTheFrameLength) {
  for (float dt : {1.0f / 60.0f, 1.0f / 30.0f}) {
    SCOPED_TRACE(dt);
    drift->driftScore = 0.0f;
    Slide(75.0f);
    // Thirty frames last 0.5 s at the first length and 1 s at the second, yet both must give 30
    // points.
    Frames(30, dt);
    EXPECT_FLOAT_EQ(drift->driftScore, 30.0f);
    EXPECT_EQ(drift->driftScoreText->text(), "30");
    EXPECT_TRUE(menu->activeSelf());
  }
}

TEST_F(DriftTest, TheMultiplierStepsEverySecondUpToTenAndDropsToOneWhenTheDriftEnds) {
  Slide(60.0f);
  // The readings at 0.5 s and 1.5 s fall midway between two steps, so a frame of rounding cannot
  // change them.
  Seconds(0.5f);
  EXPECT_EQ(drift->driftFactor, 1.0f);
  EXPECT_EQ(drift->driftFactorText->text(), "x1");
  Seconds(1.0f);
  EXPECT_EQ(drift->driftFactor, 2.0f);
  EXPECT_EQ(drift->driftFactorText->text(), "x2");
  Seconds(10.5f);  // 12 s in all: 9 steps reach 10, then it stays
  EXPECT_EQ(drift->driftFactor, 10.0f);
  EXPECT_EQ(drift->MaxDriftFactor(), 10.0f);
  EXPECT_EQ(drift->driftFactorText->text(), "x10");
  EXPECT_NEAR(drift->TotalDriftTime(), 12.0f, 0.05f);

  // Kept now because banking sets driftScore back to zero, and the total is checked against it
  // below.
  const float points = drift->driftScore;
  drift->isDrifting = false;
  Step();
  EXPECT_FALSE(menu->activeSelf());
  EXPECT_EQ(drift->driftFactor, 1.0f);
  EXPECT_FLOAT_EQ(drift->totalDriftScore, points * 10.0f);
  ASSERT_EQ(payments.size(), 1U);
  EXPECT_EQ(drift->MaxDriftFactor(), 10.0f);  // the run's best stays
  Seconds(3.0f);
  EXPECT_EQ(drift->driftFactor, 1.0f);  // the stepping stopped with the display
}

TEST_F(DriftTest, APauseStopsTheScoreTheDriftTimeAndTheMultiplier) {
  Slide(75.0f);
  Frames(10, kStep);
  const float score = drift->driftScore, time = drift->TotalDriftTime();
  engine::Time::SetTimeScale(0.0f);
  // Frames keep running with the time scale at zero, so this shows that the score, which grows per
  // frame, also honours the pause.
  Seconds(3.0f, kStep);
  EXPECT_EQ(drift->driftScore, score);
  EXPECT_EQ(drift->TotalDriftTime(), time);
  EXPECT_EQ(drift->driftFactor, 1.0f);
  engine::Time::SetTimeScale(1.0f);
  Frames(5, kStep);
  // A running frame at 75 km/h is worth one point, so only the five frames after the pause were
  // added.
  EXPECT_FLOAT_EQ(drift->driftScore, score + 5.0f);
}

TEST_F(DriftTest, WithScoringOffNothingScoresPaysOrShows) {
  // A non-zero mode switches scoring off. The two seconds at 120 km/h that follow would otherwise
  // earn points and raise the multiplier.
  drift->driftMode = 1;
  Slide(120.0f);
  Seconds(2.0f);
  drift->isDrifting = false;
  Seconds(1.0f);
  EXPECT_EQ(drift->driftScore, 0.0f);
  EXPECT_EQ(drift->totalDriftScore, 0.0f);
  EXPECT_TRUE(payments.empty());
  EXPECT_FALSE(menu->activeSelf());
}

TEST_F(DriftTest, TheSlideNeedsMoreThan10KmhAndASideSlipAboveAQuarter) {
  struct Case {
    float speed, slip;
    bool sliding;
  };
  // Both limits are strict: exactly 10 km/h or a slip of exactly 0.25 does not count. The slip may
  // point to either side, but a negative speed is never a slide.
  const Case cases[] = {
      {10.0f, 0.5f, false}, {10.5f, 0.5f, true},  {50.0f, 0.25f, false},
      {50.0f, 0.26f, true}, {50.0f, -0.3f, true}, {-40.0f, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " km/h, slip " << c.slip);
    EXPECT_EQ(DriftManager::IsSliding(c.speed, c.slip), c.sliding);
  }
}

// ---- the local car's slide ----

class DriftCarTest : public DriftTest {
 protected:
  // A car standing on the ground that reports `speedKmh` and is pushed sideways.
  CarParts SlidingCar(test::CarOwner owner, float speedKmh, float sideways) {
    CarParts car = SpawnCar({0.0f, 0.6f, 0.0f}, owner);
    // Lets the car settle on the ground before its speed is held. The sideways push is only stored
    // below; Push applies it.
    Step(25);
    HoldSpeed(car, speedKmh);
    side = sideways;
    body = car.body;
    return car;
  }
  void Push(int frames) {
    for (int i = 0; i < frames; ++i) {
      glm::vec3 v = body->velocity();
      // Renewed before each step, because the simulation would otherwise wear the sideways speed
      // away. The other two components are left as the physics made them.
      v.x = side;
      body->SetVelocity(v);
      Step();
    }
  }
  float side = 0.0f;
  engine::Rigidbody* body = nullptr;
};

TEST_F(DriftCarTest, TheLocalCarSlidingSidewaysDriftsAndTheDriftEndsASecondAfterTheSlide) {
  CarParts car = SlidingCar(test::CarOwner::Local, 60.0f, 6.0f);
  ASSERT_EQ(linker->localPlayer.Get(), car.carRoot);
  // Longer than driftTime, so the checks started before the slide have all run out.
  Push(60);
  EXPECT_TRUE(drift->isDrifting);
  EXPECT_TRUE(drift->isDriftingTemp);
  EXPECT_EQ(drift->speed, 60.0f);
  EXPECT_GT(drift->driftScore, 0.0f);

  // Both lines are needed: with only the body stopped, Push would bring the 6 m/s back on its next
  // frame.
  side = 0.0f;
  body->SetVelocity(glm::vec3(0.0f));
  Push(20);  // 0.4 s without a slide: the drift goes on
  EXPECT_FALSE(drift->isDriftingTemp);
  EXPECT_TRUE(drift->isDrifting);
  // With the 20 frames before, this makes 60 frames or 1.2 s since the slide ended.
  Push(40);  // past driftTime
  EXPECT_FALSE(drift->isDrifting);
  EXPECT_TRUE(drift->saved);
}

TEST_F(DriftCarTest, NoSlideIsReadFromARemoteCarOrACarWithoutFourWheelEntries) {
  {
    SCOPED_TRACE("remote car");
    CarParts car = SlidingCar(test::CarOwner::Remote, 60.0f, 6.0f);
    // Assigned by hand, so the manager does have a player to look at and the refusal comes from
    // the car being remote. Not even its speed is read.
    linker->localPlayer = car.carRoot;
    Push(20);
    EXPECT_FALSE(drift->isDrifting);
    EXPECT_EQ(drift->speed, 0.0f);
    // Removed so that the second case starts without the remote car in the scene.
    engine::Destroy(car.root);
    Step();
  }
  {
    SCOPED_TRACE("three wheel entries");
    CarParts car = SlidingCar(test::CarOwner::Local, 60.0f, 6.0f);
    linker->localPlayer = car.carRoot;
    car.particles->wheelParticles.resize(3);
    Push(20);
    EXPECT_FALSE(drift->isDrifting);
    // The speed is still taken from this car; it is the slide reading that needs four wheel
    // entries.
    EXPECT_EQ(drift->speed, 60.0f);
  }
}

// ---- wall contacts ----

TEST_F(DriftCarTest, AWallContactDropsTheRunningPointsAndKeepsTheMultiplier) {
  CarParts car = SpawnCar({0.0f, 0.6f, 0.0f});
  auto* guard = car.root->AddComponent<DriftCollision>();
  // Gives the new component a frame to find the manager, which the next check requires.
  Step();
  ASSERT_EQ(guard->manager.Get(), drift);
  GameObject* wall = GameObject::Create("Wall");
  wall->SetTag("Wall");
  auto* wallCollider = wall->AddComponent<engine::BoxCollider>();
  GameObject* kerb = GameObject::Create("Kerb");
  auto* kerbCollider = kerb->AddComponent<engine::BoxCollider>();

  drift->driftScore = 250.0f;
  drift->driftFactor = 4.0f;
  // The contact is built by hand and passed straight to the callback, so no physics step takes
  // part. The untagged kerb goes first to show that the tag decides.
  engine::Collision touch;
  touch.SetOther(kerbCollider, nullptr);
  guard->OnCollisionEnter(touch);
  EXPECT_EQ(drift->driftScore, 250.0f);
  touch.SetOther(wallCollider, nullptr);
  guard->OnCollisionEnter(touch);
  EXPECT_EQ(drift->driftScore, 0.0f);
  // Points scored after the contact are therefore still multiplied by 4 when the drift is banked.
  EXPECT_EQ(drift->driftFactor, 4.0f);
}

TEST_F(DriftCarTest, AWallContactWithoutADriftManagerDoesNothing) {
  // Destroyed before the guard exists, so the guard finds no manager and its reference stays null
  // when the wall is touched.
  engine::Destroy(drift->gameObject());
  Step();
  CarParts car = SpawnCar({0.0f, 0.6f, 0.0f});
  auto* guard = car.root->AddComponent<DriftCollision>();
  Step();
  GameObject* wall = GameObject::Create("Wall");
  wall->SetTag("Wall");
  engine::Collision touch;
  touch.SetOther(wall->AddComponent<engine::BoxCollider>(), nullptr);
  guard->OnCollisionEnter(touch);
  EXPECT_EQ(guard->manager.Get(), nullptr);
}

}  // namespace
}  // namespace tarn
