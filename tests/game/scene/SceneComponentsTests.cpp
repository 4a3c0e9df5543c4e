/*
 * Checks a few scene components and one data table by what they leave behind: looked-up entries,
 * active flags, line points and a world position. The scene tests create their starting objects
 * inside Build, which wraps the work in the world's construction calls. The line test then needs
 * Tick to carry provider positions through the controller into the renderer, while the platform
 * and joint tests read their result without a tick.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/physics/Joint.h"
#include "engine/render/LineRenderer.h"
#include "game/player/cars/PreviewData.h"
#include "game/scene/world/LineRendererPointsController.h"
#include "game/scene/world/PositionProvider.h"
#include "game/scene/world/VisibleOnPlatformObject.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;
using engine::RuntimePlatform;

class SceneComponentsTest : public test::AppFixture {
 protected:
  // Runs fn between the two construction calls, so fields assigned after AddComponent are already
  // set when construction ends. The platform test depends on this: its component must see the
  // platform list, not the empty default.
  template <class Fn>
  void Build(Fn&& fn) {
    app().world().BeginConstruction();
    fn();
    app().world().EndConstruction();
  }
};

// ---- preview table ----

PreviewData Table(std::vector<std::string> keys) {
  // Entries keep the order of the keys, which the first-match rule depends on. The keys come in by
  // value, so they can be moved out.
  PreviewData data;
  for (std::string& key : keys) data.PreviewItems.push_back(PreviewItem{std::move(key), nullptr, nullptr, 0});
  return data;
}

TEST_F(SceneComponentsTest, APreviewEntryIsTheFirstWhoseKeyContainsTheAskedOne) {
  const PreviewData data = Table({"BMWM3Premium", "BMWM3", "Rio"});
  struct Case {
    const char* key;
    int expected;  // index, -1 for none
  };
  const Case cases[] = {
      {"BMWM3", 0},                             // a part of the earlier key wins over the later exact one
      {"Premium", 0}, {"Rio", 2}, {"rio", -1},  // case-sensitive
      {"Kitten", -1}, {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const PreviewItem* found = data.GetItem(c.key);
    // The -1 cases must branch off before the index is used, since PreviewItems[-1] would be out
    // of range.
    if (c.expected < 0) {
      EXPECT_EQ(found, nullptr);
    } else {
      // Comparing addresses shows that the lookup hands out the table's own entry and not an equal
      // copy, so the result is usable only while the table lives.
      EXPECT_EQ(found, &data.PreviewItems[c.expected]);
    }
  }
  // An empty key finds nothing even where an entry's key is empty too.
  EXPECT_EQ(Table({""}).GetItem(""), nullptr);
}

TEST_F(SceneComponentsTest, TheAuthoredPreviewTableSharesItsClips) {
  const std::shared_ptr<PreviewData> data = PreviewData::Load();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(PreviewData::Load(), data) << "one table per path";
  const PreviewItem* rio = data->GetItem("Rio");
  ASSERT_NE(rio, nullptr);
  ASSERT_NE(rio->Sound, nullptr);
  // Equal pointers mean the table's clip and a direct load by the same path give one shared
  // object.
  EXPECT_EQ(rio->Sound, engine::AudioClip::Load("Preview/Music/Rio"));
  EXPECT_GT(rio->Sound->length, 0.0F);
  EXPECT_TRUE(log().Errors().empty());

  // Written back, a clip is its path again.
  const std::string text = engine::JsonUtility::ToJson(*data);
  // The fragment runs from brace to brace, so another field order, added spacing or an extra
  // written field in this entry would make the search fail.
  EXPECT_NE(text.find(R"({"CarKey":"Rio","Sound":"Preview/Music/Rio","PopUpVariantIndex":1})"),
            std::string::npos)
      << text;
}

// ---- platform-only objects ----

TEST_F(SceneComponentsTest, AnObjectStaysOnlyOnItsPlatforms) {
  struct Case {
    const char* name;
    std::vector<RuntimePlatform> platforms;
    RuntimePlatform running;
    bool shown;
  };
  const Case cases[] = {
      {"listed", {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}, RuntimePlatform::Android, true},
      {"not listed", {RuntimePlatform::Android}, RuntimePlatform::LinuxPlayer, false},
      {"empty list on Android", {}, RuntimePlatform::Android, false},
      {"empty list on Linux", {}, RuntimePlatform::LinuxPlayer, false},
  };
  // The platform is an application option, so the application is recreated for each case before
  // Build runs. The object has to be created afterwards, in the new application's world.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ApplicationOptions options = DefaultOptions();
    options.platform = c.running;
    Recreate(options);
    GameObject* button = nullptr;
    Build([&] {
      button = GameObject::Create("StoreButton");
      button->AddComponent<VisibleOnPlatformObject>()->_availablePlatforms = c.platforms;
    });
    // No tick comes before this check: the object must already be hidden or shown when Build
    // returns. An empty list hides it on both platforms tried, so empty does not mean
    // unrestricted.
    EXPECT_EQ(button->activeSelf(), c.shown);
  }
}

// ---- points and lines ----

TEST_F(SceneComponentsTest, ALineFollowsItsProvidersAndKeepsItsArrayWhileTheCountHolds) {
  LineRendererPointsController* controller = nullptr;
  engine::LineRenderer* line = nullptr;
  std::vector<PositionProvider*> providers;
  Build([&] {
    GameObject* go = GameObject::Create("Rope");
    line = go->AddComponent<engine::LineRenderer>();
    controller = go->AddComponent<LineRendererPointsController>();
    controller->_renderer = line;
    for (int i = 0; i < 3; ++i) {
      GameObject* point = GameObject::Create("Point" + std::to_string(i));
      point->transform()->SetPosition(glm::vec3(static_cast<float>(i), 1.0F, 0.0F));
      providers.push_back(point->AddComponent<PositionProvider>());
      controller->_positionProviders.emplace_back(providers.back());
    }
  });
  Tick();
  EXPECT_EQ(line->GetPositions(), (std::vector<glm::vec3>{{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}));
  // Remembers where the array's storage starts, so later checks can tell reuse from reallocation
  // even when the contents differ.
  const glm::vec3* array = controller->positionsArray().data();

  providers[1]->transform()->SetPosition(glm::vec3(5.0F, 5.0F, 5.0F));
  Tick();
  EXPECT_EQ(line->GetPosition(1), glm::vec3(5.0F, 5.0F, 5.0F));
  EXPECT_EQ(controller->positionsArray().data(), array) << "an unchanged list reuses the array";

  GameObject* extra = GameObject::Create("Point3");
  extra->transform()->SetPosition(glm::vec3(9.0F, 0.0F, 0.0F));
  // This provider joins after construction has ended, so the controller has to notice the changed
  // count, 3 to 4, on the next tick and resize both its array and the line.
  controller->_positionProviders.emplace_back(extra->AddComponent<PositionProvider>());
  Tick();
  EXPECT_EQ(controller->positionsArray().size(), 4u);
  EXPECT_NE(controller->positionsArray().data(), array) << "one more provider: a new array";
  EXPECT_EQ(line->positionCount(), 4);
  EXPECT_EQ(line->GetPosition(3), glm::vec3(9.0F, 0.0F, 0.0F));
}

TEST_F(SceneComponentsTest, AJointAnchorIsReportedInWorldSpace) {
  PhysicsJointAnchorPositionProvider* provider = nullptr;
  engine::ConfigurableJoint* joint = nullptr;
  Build([&] {
    GameObject* body = GameObject::Create("Trailer");
    body->transform()->SetPosition(glm::vec3(10.0F, 0.0F, 0.0F));
    body->transform()->SetRotation(engine::Euler(0.0F, 90.0F, 0.0F));
    joint = body->AddComponent<engine::ConfigurableJoint>();
    // The anchor is local to the body. Turned 90 degrees about Y, (0, 0, 2) becomes (2, 0, 0), and
    // adding the body's position (10, 0, 0) gives (12, 0, 0). Skipping the rotation would give
    // (10, 0, 2).
    joint->SetAnchor(glm::vec3(0.0F, 0.0F, 2.0F));
    GameObject* holder = GameObject::Create("Hitch");
    holder->transform()->SetPosition(glm::vec3(-3.0F, 0.0F, 0.0F));
    provider = holder->AddComponent<PhysicsJointAnchorPositionProvider>();
  });
  EXPECT_EQ(provider->Position(), glm::vec3(-3.0F, 0.0F, 0.0F)) << "without a joint: its own position";
  // From here the holder's own position at x = -3 must no longer count. The joint is read on the
  // call itself, with no tick between.
  provider->_joint = joint;
  const glm::vec3 anchor = provider->Position();
  // Turned 90 degrees about Y, local forward points along world X.
  EXPECT_NEAR(anchor.x, 12.0F, 1e-5F);
  EXPECT_NEAR(anchor.y, 0.0F, 1e-5F);
  EXPECT_NEAR(anchor.z, 0.0F, 1e-5F);
}

}  // namespace
}  // namespace tarn
