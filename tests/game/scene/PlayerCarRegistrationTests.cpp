// The vehicle kit registers no car as the player's by itself in any gameplay scene: the
// run registers the player's, so what follows the player (the distance it drives, the
// camera) never follows a traffic car or a bot spawned after it.

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/base/TraceData.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

class PlayerCarRegistrationTest : public test::AppFixture {
 protected:
  PlayerCarRegistrationTest() { test::PrepareOfflineHighwayRun(app(), 0.02f); }
};

TEST_F(PlayerCarRegistrationTest, EveryMapsSceneLeavesThePlayersCarToTheRun) {
  const auto traces = engine::Resources::Load<TraceData>(TraceData::AssetPath);
  ASSERT_NE(traces, nullptr);
  int scenes = 0;
  for (const TraceSettings& trace : traces->Traces) {
    if (!engine::Application::Require().scenes().IsRegistered(trace.SceneIndex)) continue;
    SCOPED_TRACE(ToString(trace.TraceName));
    engine::SceneManager::LoadScene(trace.SceneIndex);
    Tick(0.02f);
    ASSERT_NE(Kestro_SceneManager::Instance(), nullptr);
    EXPECT_FALSE(Kestro_SceneManager::Instance()->registerLastVehicleAsPlayer);
    ++scenes;
  }
  EXPECT_GE(scenes, 6) << "the straight, circle and drift maps";
}

}  // namespace
}  // namespace tarn
