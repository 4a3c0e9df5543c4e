// Identity of records read from the assets folder: the game compares materials and
// definitions by reference, so a path must give one record per application.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

struct GripRecord {
  float grip = 0.0f;
  TARN_FIELDS(grip)
};
struct OtherRecord {
  int n = 0;
  TARN_FIELDS(n)
};

class ResourcesTest : public test::AppFixture {
 protected:
  ResourcesTest() {
    std::filesystem::create_directories(assets_.path() / "Materials");
    Write(R"({"grip":0.5})");
    options_ = DefaultOptions();
    options_.assetsPath = assets_.path();
    Recreate(options_);
  }
  void Write(const std::string& text) { std::ofstream(assets_.path() / "Materials/Tarmac.json") << text; }

  test::TempDir assets_;
  ApplicationOptions options_;
};

TEST_F(ResourcesTest, TwoLoadsOfAFileGiveOneRecordReadOnce) {
  const std::shared_ptr<GripRecord> first = Resources::Load<GripRecord>("Materials/Tarmac");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->grip, 0.5f);
  Write(R"({"grip":0.9})");  // the file is not read again
  const std::shared_ptr<GripRecord> second = Resources::Load<GripRecord>("Materials/Tarmac");
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->grip, 0.5f);
  EXPECT_EQ(Resources::Find<GripRecord>("Materials/Tarmac"), first);
  EXPECT_EQ(Resources::PathOf(first.get()), "Materials/Tarmac");
  // Asked for as another type, the path gives nothing and keeps its record.
  EXPECT_EQ(Resources::Load<OtherRecord>("Materials/Tarmac"), nullptr);
  EXPECT_EQ(Resources::Load<GripRecord>("Materials/Tarmac"), first);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(ResourcesTest, EachApplicationReadsItsOwnRecord) {
  const std::shared_ptr<GripRecord> mine = Resources::Load<GripRecord>("Materials/Tarmac");
  ASSERT_NE(mine, nullptr);
  Write(R"({"grip":0.9})");
  Application other(options_);
  {
    Application::Scope scope(other);
    const std::shared_ptr<GripRecord> theirs = Resources::Load<GripRecord>("Materials/Tarmac");
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(theirs->grip, 0.9f);
    EXPECT_EQ(Resources::Load<GripRecord>("Materials/Tarmac"), theirs);
  }
  EXPECT_EQ(Resources::Load<GripRecord>("Materials/Tarmac"), mine);
}

}  // namespace
}  // namespace tarn::engine
