/*
 * Checks the shipped circle maps against their lane layouts. For each map the anchors become a
 * closed path, the layout of the same name is loaded, and a PathValidator walks its lanes along
 * that path. The log is read once at the end, for all maps together.
 */
#include <gtest/gtest.h>

#include <string>

#include "LaneToolsSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/path/VertexPath.h"
#include "game/scene/road/CircleRoad.h"
#include "game/traffic/tools/PathValidator.h"
#include "game/traffic/tools/RoadLayout.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class CircleRoadLayoutTest : public test::AppFixture {};

// Every lane of every circle map stays on its own side of the road all the way round.
TEST_F(CircleRoadLayoutTest, EveryCircleRoadValidatesCleanAgainstItsLayout) {
  const auto roads = engine::Resources::Load<CircleRoadData>(CircleRoadData::AssetPath);
  ASSERT_NE(roads, nullptr);
  struct Map {
    TraceName trace;
    const char* name;
  };
  for (const Map map : {Map{TraceName::Snow, "Snow"}, Map{TraceName::LongCircle, "LongCircle"},
                        Map{TraceName::ShortCircle, "ShortCircle"}}) {
    const CircleRoadSettings* road = roads->Find(map.trace);
    ASSERT_NE(road, nullptr) << map.name;
    const engine::VertexPath path(CircleRoad::PathThrough(road->Anchors), CircleRoad::Spacing);
    // The map's name is also the asset's name, so a renamed asset must be renamed in the table
    // above.
    const auto layout = engine::Resources::Load<RoadLayout>(std::string(RoadLayout::AssetFolder) + map.name);
    ASSERT_NE(layout, nullptr) << map.name;
    EXPECT_LE(layout->roadWidth(), road->Width) << map.name;

    auto* validator = engine::GameObject::Create(map.name)->AddComponent<PathValidator>();
    validator->SetPath(&path, nullptr);
    validator->SetLayout(layout);
    validator->m_resolution = 64;  // a coarse first pass: the loops bend gently
    validator->StartValidation();
    validator->WaitForLanes();
    // The lanes' log lines reach the log on the main thread, so a tick must follow the join.
    Tick();
    EXPECT_TRUE(validator->Fails().empty()) << map.name << ": " << validator->Fails().size() << " fails";
    // The validator holds a pointer to this round's path and must go before the path leaves scope.
    engine::DestroyImmediate(validator->gameObject());
  }
  EXPECT_EQ(log().Count("Finished validation."), 3u);
  // Three maps with four lanes each give 12 clean lane reports.
  EXPECT_EQ(test::CountContaining(log(), ", Fails: 0"), 12u);
}

}  // namespace
}  // namespace tarn
