// Each driving map's decor as its scene loads: where it stands, what it carries, and
// that the player's car carries the breaker that breaks the crates.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/scene/road/RoadPath.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/scene/world/Destruction.h"
#include "game/scene/world/DonutTrigger.h"
#include "game/scene/world/Explode.h"
#include "game/scene/world/IconAnimation.h"
#include "game/scene/world/MontgolfiereMovment.h"
#include "game/scene/world/SceneDecor.h"
#include "game/scene/world/SetLightBySpline.h"
#include "game/scene/world/SimpleForwardMovement.h"
#include "game/scene/world/TreeAnimation.h"
#include "game/scene/world/VolumeLightMesh.h"
#include "game/scene/world/WaterTrigger.h"
#include "game/vehicle/CarRoot.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

// At 0.02 s a frame, the cap of 300 frames in Enter allows 6 s of game time.
constexpr float kDt = 0.02f;

class SceneDecorTest : public test::AppFixture {
 protected:
  // The run is prepared in the constructor, so it is in place before a test loads its first scene.
  SceneDecorTest() { test::PrepareOfflineHighwayRun(app(), kDt); }

  // Loads a scene, ticks until its run has started and returns the player, or null when the scene
  // has no handler. Reaching the frame cap is not reported here: the player is returned even if
  // the run has not started.
  Tarn_PlayerHandler* Enter(int sceneIndex) {
    engine::SceneManager::LoadScene(sceneIndex);
    Tarn_GamePlayHandler* handler = Linker::Instance()->Tarn_GamePlayHandler.Get();
    for (int frame = 0; frame < 300 && handler != nullptr && !handler->IsGameStarted(); ++frame) Tick(kDt);
    Tick(kDt);
    return handler != nullptr ? handler->Player() : nullptr;
  }

  template <class T>
  static std::size_t Count() {
    return engine::FindObjectsOfType<T>(true).size();
  }
};

TEST_F(SceneDecorTest, EachStraightMapCarriesItsOwnDecorBesideTheRoad) {
  struct Case {
    int scene;
    const char* map;
    std::size_t lamps, bursting, breakable, water, balloons, boats, palms, icons, doughnuts;
  };
  // The zeros count as much as the other numbers. The maps load one after another in the same
  // test, so decor left over from the map before would show up as a surplus here.
  for (const Case& c :
       {Case{3, "Free", 0, 0, 0, 1, 0, 0, 0, 0, 0}, Case{4, "Night", 10, 0, 0, 0, 0, 0, 0, 0, 0},
        Case{5, "Sunset", 0, 6, 4, 0, 0, 0, 0, 0, 0}, Case{10, "Miami", 0, 0, 0, 0, 1, 2, 8, 1, 1}}) {
    SCOPED_TRACE(c.map);
    Tarn_PlayerHandler* player = Enter(c.scene);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Count<VolumeLightMesh>(), c.lamps);
    EXPECT_EQ(Count<Explode>(), c.bursting);
    EXPECT_EQ(Count<Destruction>(), c.breakable);
    EXPECT_EQ(Count<WaterTrigger>(), c.water);
    EXPECT_EQ(Count<MontgolfiereMovment>(), c.balloons);
    EXPECT_EQ(Count<SimpleForwardMovement>(), c.boats);
    EXPECT_EQ(Count<TreeAnimation>(), c.palms);
    EXPECT_EQ(Count<IconAnimation>(), c.icons);
    EXPECT_EQ(Count<DonutTrigger>(), c.doughnuts);
    // Only Sunset has such props, so on the other maps this loop does nothing. The counts above
    // are what keep a missing prop from passing unseen.
    for (const Explode* prop : engine::FindObjectsOfType<Explode>(true)) {
      // The absolute value accepts a prop on either side of the road, as long as it stands at the
      // shoulder or beyond.
      EXPECT_GE(std::abs(prop->transform()->position().x), SceneDecor::ShoulderX);
      EXPECT_FLOAT_EQ(prop->respawnTime, 10.0f);
    }
    for (const Destruction* crate : engine::FindObjectsOfType<Destruction>(true)) {
      EXPECT_GE(std::abs(crate->transform()->position().x), SceneDecor::ShoulderX);
      // Crates share their layer with the breaker that is looked up on the car below.
      EXPECT_EQ(crate->gameObject()->layer(), Destruction::BreakerLayer);
    }
    for (const VolumeLightMesh* lamp : engine::FindObjectsOfType<VolumeLightMesh>(true)) {
      EXPECT_GE(lamp->transform()->position().y, SceneDecor::LampHeight - 1e-3f) << "overhead";
      // Enter has ticked several frames by now, so a count of 1 shows that an unchanged lamp is
      // not meshed again.
      EXPECT_EQ(lamp->builds(), 1);
    }

    // The player's car breaks crates: a small trigger on the breakers' layer inside it.
    engine::GameObject* breaker = nullptr;
    // If several colliders were on the layer, the last one found would be taken.
    for (engine::Collider* collider : player->carRoot->GetComponentsInChildren<engine::Collider>(true))
      if (collider->gameObject()->layer() == Destruction::BreakerLayer) breaker = collider->gameObject();
    ASSERT_NE(breaker, nullptr);
    EXPECT_TRUE(breaker->GetComponent<engine::Collider>()->isTrigger());
    EXPECT_TRUE(log().Errors().empty()) << (log().Errors().empty() ? "" : log().Errors().front());
    // EXPECT does not stop the test, so without this an error from one map would be reported again
    // for each map after it.
    log().Clear();
  }
  // Read once after the loop, so it shows that some root was combined, but not on which map.
  EXPECT_FALSE(engine::StaticBatchingUtility::combinedRoots().empty());
}

// Works back from each lamp to the closest point of the road, then checks the height above that
// point, the sideways offset and the distance from the lamp before.
TEST_F(SceneDecorTest, TheCircleMapsHangTheirLampsEvenlyRoundTheLoop) {
  for (int scene : {6, 7, 8}) {
    SCOPED_TRACE(scene);
    Tarn_PlayerHandler* player = Enter(scene);
    ASSERT_NE(player, nullptr);
    const RoadPath* road = RoadPath::OfRun();
    ASSERT_NE(road, nullptr);
    const auto layouts = engine::FindObjectsOfType<SetLightBySpline>(true);
    ASSERT_EQ(layouts.size(), 1U);
    ASSERT_EQ(layouts[0]->lights.size(), static_cast<std::size_t>(SceneDecor::LoopLamps));
    const float length = road->Path()->Length();
    // A negative value marks the first lamp, which has none before it. The gaps are measured in
    // list order, so the lamps must be listed in the direction in which the road distance grows.
    // The closing gap from the last lamp back to the first is not measured.
    float previous = -1.0f;
    for (const auto& ref : layouts[0]->lights) {
      const glm::vec3 at = ref->transform()->position();
      const float along = road->DistanceOfClosestPoint(at);
      const glm::vec3 below = road->FrameAt(along).point;
      EXPECT_NEAR(at.y - below.y, SceneDecor::LoopLampHeight, 1e-2f);
      // Height has its own check above, so only x and z are compared: the lamp must hang straight
      // over the road line.
      EXPECT_NEAR(glm::distance(glm::vec2(at.x, at.z), glm::vec2(below.x, below.z)), 0.0f, 0.05f);
      if (previous >= 0.0f) {
        EXPECT_NEAR(along - previous, length / SceneDecor::LoopLamps, 0.5f);
      }
      previous = along;
    }
    // The same number as in the layout's list, so no lamp exists outside it.
    EXPECT_EQ(Count<VolumeLightMesh>(), static_cast<std::size_t>(SceneDecor::LoopLamps));
    EXPECT_TRUE(log().Errors().empty());
  }
}

}  // namespace
}  // namespace tarn
