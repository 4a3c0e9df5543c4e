/*
 * Tests which loaded assets Resources::UnloadUnusedAssets drops and how its calls are counted. The
 * fixture writes small JSON files to a temporary folder and recreates the application on it; the
 * tests then load records, keep or release their own references, and watch through weak pointers
 * what survives. The return value is the number of assets freed, while the call counter belongs to
 * the current application and rises even when nothing is freed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

struct PartRecord {
  int size = 0;
  TARN_FIELDS(size)
};

// A record that keeps another asset alive while it lives itself.
struct KitRecord {
  int count = 0;
  // Not listed in TARN_FIELDS, so it is no part of the record's declared fields; a test sets it by
  // hand to build a chain of ownership.
  std::shared_ptr<PartRecord> part;
  TARN_FIELDS(count)
};

// An application whose assets folder holds "Parts/A", "Parts/B" and "Kits/K".
class UnloadUnusedAssetsTest : public test::AppFixture {
 protected:
  UnloadUnusedAssetsTest() {
    std::filesystem::create_directories(assets_.path() / "Parts");
    std::filesystem::create_directories(assets_.path() / "Kits");
    Write("Parts/A.json", R"({"size":1})");
    Write("Parts/B.json", R"({"size":2})");
    Write("Kits/K.json", R"({"count":3})");
    ApplicationOptions options = DefaultOptions();
    options.assetsPath = assets_.path();
    // The application has to be made anew because the assets folder is passed in through its
    // options.
    Recreate(options);
  }

  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // following Load. An existing file is replaced, but a missing folder is not created.
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(assets_.path() / relative) << text;
  }

  test::TempDir assets_;
};

TEST_F(UnloadUnusedAssetsTest, FreesOnlyWhatNobodyHoldsAndCountsEveryCall) {
  EXPECT_EQ(Resources::UnloadUnusedAssetsCalls(), 0);
  std::shared_ptr<PartRecord> held = Resources::Load<PartRecord>("Parts/A");
  // The returned shared pointer dies with this statement, leaving no strong reference on the
  // test's side.
  std::weak_ptr<PartRecord> dropped = Resources::Load<PartRecord>("Parts/B");
  ASSERT_NE(held, nullptr);
  ASSERT_FALSE(dropped.expired());  // the resources keep it

  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  EXPECT_TRUE(dropped.expired());
  EXPECT_EQ(Resources::Load<PartRecord>("Parts/A"), held);  // a held asset keeps its identity
  EXPECT_EQ(Resources::UnloadUnusedAssetsCalls(), 1);

  // Nothing left to free is still a call.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 0u);
  EXPECT_EQ(Resources::UnloadUnusedAssetsCalls(), 2);

  // A freed path reads its file again, as a new object.
  Write("Parts/B.json", R"({"size":5})");
  const std::shared_ptr<PartRecord> again = Resources::Load<PartRecord>("Parts/B");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->size, 5);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(UnloadUnusedAssetsTest, AnAssetHeldOnlyByAFreedAssetGoesInTheSameCall) {
  std::weak_ptr<PartRecord> part;
  std::weak_ptr<KitRecord> kit;
  {
    const std::shared_ptr<KitRecord> k = Resources::Load<KitRecord>("Kits/K");
    k->part = Resources::Load<PartRecord>("Parts/A");
    kit = k;
    part = k->part;
  }
  // While the kit lives, the part has two owners: the resources and the kit. It becomes unused
  // only once the kit is gone, so a single pass that met the part first would return 1; the 2
  // requires following the chain.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 2u);
  EXPECT_TRUE(kit.expired());
  EXPECT_TRUE(part.expired());
  EXPECT_EQ(Resources::UnloadUnusedAssetsCalls(), 1);
}

TEST_F(UnloadUnusedAssetsTest, AssetsMadeInCodeAndTemplatesStay) {
  // Registered in code: there may be no file to read it back from.
  std::weak_ptr<PartRecord> made;
  {
    auto record = std::make_shared<PartRecord>(PartRecord{7});
    Resources::Register("Parts/Made", record);
    made = record;
  }
  Resources::RegisterTemplate("Things/Box", [] { return GameObject::Create("Box"); });
  // The test holds no strong reference to the record any more, yet it counts as neither unused nor
  // freed, because it was registered and not loaded.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 0u);
  ASSERT_FALSE(made.expired());
  EXPECT_EQ(Resources::Find<PartRecord>("Parts/Made")->size, 7);
  EXPECT_NE(Resources::LoadTemplate("Things/Box"), nullptr);
}

TEST_F(UnloadUnusedAssetsTest, EachApplicationCountsItsOwnCalls) {
  Resources::UnloadUnusedAssets();
  Application other;
  {
    Application::Scope scope(other);
    EXPECT_EQ(Resources::UnloadUnusedAssetsCalls(), 0);
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::UnloadUnusedAssetsCalls(), 1);
  }
  // Leaving the scope makes the fixture's application current again, and its count still shows
  // only its own call.
  EXPECT_EQ(Resources::UnloadUnusedAssetsCalls(), 1);
}

}  // namespace
}  // namespace tarn::engine
