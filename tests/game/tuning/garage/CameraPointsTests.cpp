/*
 * Checks how a camera view for a tuning category is put together from a shared table entry and an
 * optional marker on the car. CreateOverride copies the shared entry, replaces the fields whose
 * flag is set, and turns the marker's place into a pivot relative to a given origin.
 * CarTuningCameraData lists the markers under a car and finds one by category. The first tests
 * build a car by hand and call CollectPoints themselves; the last two check the shipped table and
 * Rio's templates.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "game/tuning/garage/CameraPositionData.h"
#include "game/tuning/garage/CarTuningCameraData.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/vehicle/assembly/CarObjectBuilder.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// For positions, which pass through rotations and parent transforms and pick up rounding. Fields
// that are merely copied are compared exactly.
constexpr float kEps = 1e-5f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kEps);
  EXPECT_NEAR(actual.y, expected.y, kEps);
  EXPECT_NEAR(actual.z, expected.z, kEps);
}

// The first member says whether the value counts; the second is the value.
ValuePair<bool, float> Use(float value) { return {true, value}; }

// A shared view whose every value differs from the overrides below.
CameraPosition SharedView() {
  // The pivot of nines lies far from the markers' real offsets, so a shared pivot leaking into a
  // view would fail the comparison.
  CameraPosition view;
  view.SecondCategory = TuningCategory::Spoiler;
  view.Fov = 40.0f;
  view.XPos = -30.0f;
  view.YPos = 1.8f;
  view.ZPos = 5.0f;
  view.YPosOffsetAmin = 1.0f;
  view.XOffsetFromCenter = 0.2f;
  view.pivotOffsetFromSpawnPoint = {9.0f, 9.0f, 9.0f};
  return view;
}

// A car turned a quarter about y, standing away from the rig's origin, with markers on it.
class CameraPointsTest : public test::AppFixture {
 protected:
  CameraPointsTest() {
    car = engine::GameObject::Create("Car");
    // The quarter turn maps local +z to world +x, so code that forgets the car's rotation gives a
    // different position. A marker at local (0, 1.1, -2.05) ends up at (7.95, 1.1, 4).
    car->transform()->SetPositionAndRotation({10.0f, 0.0f, 4.0f}, engine::Euler(0.0f, 90.0f, 0.0f));
  }

  CarTuningCameraPoint* AddPoint(TuningCategory category, glm::vec3 local,
                                 engine::GameObject* parent = nullptr) {
    engine::GameObject* marker = engine::GameObject::Create("Marker");
    // With false the marker does not hold on to its world pose, so it turns with the car; the test
    // of offsetFromPoint needs its forward to be the car's.
    marker->transform()->SetParent((parent != nullptr ? parent : car)->transform(), false);
    marker->transform()->SetLocalPosition(local);
    auto* point = marker->AddComponent<CarTuningCameraPoint>();
    point->_category = category;
    return point;
  }

  // Not zero, so that a pivot left in world space differs from one taken relative to the origin.
  const glm::vec3 origin{1.0f, 0.5f, -2.0f};
  engine::GameObject* car = nullptr;
};

TEST_F(CameraPointsTest, AnOverrideTakesWhatItSetsAndTheSharedViewTheRest) {
  struct Case {
    const char* name;
    CameraPositionOverride override;
    CameraPosition expected;  // without the pivot
  };
  const CameraPosition shared = SharedView();
  // Builds an expected view by changing a copy of the shared one, so each case below states just
  // the fields that should differ.
  auto with = [&](auto change) {
    CameraPosition v = shared;
    change(v);
    return v;
  };
  CameraPositionOverride fovOnly;
  fovOnly.Fov = Use(25.0f);
  CameraPositionOverride orbit;
  orbit.XPos = Use(45.0f);
  orbit.ZPos = Use(3.5f);
  orbit.Fov = {false, 99.0f};  // a value without its flag counts for nothing
  CameraPositionOverride all;
  all.Fov = Use(20.0f);
  all.XPos = Use(10.0f);
  all.YPos = Use(0.4f);
  all.ZPos = Use(2.5f);
  all.YPosOffsetAmin = Use(0.3f);
  all.XOffsetFromCenter = Use(-0.5f);
  const Case cases[] = {
      {"nothing", {}, shared},
      {"fov only", fovOnly, with([](CameraPosition& v) { v.Fov = 25.0f; })},
      {"orbit angle and distance", orbit, with([](CameraPosition& v) {
         v.XPos = 45.0f;
         v.ZPos = 3.5f;
       })},
      {"all six", all, with([](CameraPosition& v) {
         v.Fov = 20.0f;
         v.XPos = 10.0f;
         v.YPos = 0.4f;
         v.ZPos = 2.5f;
         v.YPosOffsetAmin = 0.3f;
         v.XOffsetFromCenter = -0.5f;
       })},
  };
  CarTuningCameraPoint* point = AddPoint(TuningCategory::Rims, {0.0f, 1.1f, -2.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning the whole struct also clears the flags the previous case set on this reused point.
    point->_data = c.override;
    CameraPosition view = point->CreateOverride(shared, origin);
    // The view is the point's category's, and its pivot the point's, whatever the entry says.
    EXPECT_EQ(view.SecondCategory, TuningCategory::Rims);
    ExpectNear(view.pivotOffsetFromSpawnPoint, point->transform()->position() - origin);
    // The category and pivot have just been checked and differ from the shared entry's by design
    // (Rims against Spoiler, a marker offset against the nines). Overwriting them lets one
    // comparison cover the remaining fields.
    view.SecondCategory = c.expected.SecondCategory;
    view.pivotOffsetFromSpawnPoint = c.expected.pivotOffsetFromSpawnPoint;
    EXPECT_EQ(view, c.expected);
  }
  EXPECT_EQ(shared, SharedView()) << "the shared entry is left as it is";
}

TEST_F(CameraPointsTest, APointOverridingOnlyTheFovKeepsTheOrbitAndPutsThePivotAtTheMarker) {
  CarTuningCameraPoint* point = AddPoint(TuningCategory::Spoiler, {0.0f, 1.1f, -2.05f});
  point->_data.Fov = Use(30.0f);
  const CameraPosition shared = SharedView();
  const CameraPosition view = point->CreateOverride(shared, origin);
  EXPECT_EQ(view.Fov, 30.0f);
  EXPECT_EQ(view.XPos, shared.XPos);
  EXPECT_EQ(view.YPos, shared.YPos);
  EXPECT_EQ(view.ZPos, shared.ZPos);
  EXPECT_EQ(view.YPosOffsetAmin, shared.YPosOffsetAmin);
  EXPECT_EQ(view.XOffsetFromCenter, shared.XOffsetFromCenter);
  // The car is turned a quarter: its rear (−z) lies towards −x of the world.
  ExpectNear(point->transform()->position(), {10.0f - 2.05f, 1.1f, 4.0f});
  // The pivot is an offset, so adding the origin gives the world position back: in x, 7.95 - 1 =
  // 6.95 is stored and 6.95 + 1 is the marker.
  ExpectNear(origin + view.pivotOffsetFromSpawnPoint, point->transform()->position());
}

TEST_F(CameraPointsTest, TheOffsetFromThePointIsInThePointsOwnSpace) {
  CarTuningCameraPoint* point = AddPoint(TuningCategory::Rims, {0.0f, 0.5f, 1.0f});
  // The scale stretches the offset but not the marker's own place, which its unscaled parent sets
  // at (11, 0.5, 4). The offset of 1 becomes 2, so the pivot lies at x = 13 in the world.
  point->transform()->SetLocalScale({2.0f, 2.0f, 2.0f});
  point->_data.offsetFromPoint = {0.0f, 0.0f, 1.0f};  // 1 along the point's forward
  const CameraPosition view = point->CreateOverride(SharedView(), origin);
  // Forward of a car turned a quarter about y is world +x; the point's scale doubles it.
  ExpectNear(origin + view.pivotOffsetFromSpawnPoint,
             point->transform()->position() + glm::vec3(2.0f, 0.0f, 0.0f));
  // Each call makes a new view from the entry it is given.
  CameraPosition other = SharedView();
  other.XPos = 123.0f;
  EXPECT_EQ(point->CreateOverride(other, origin).XPos, 123.0f);
}

TEST_F(CameraPointsTest, TheFirstListedPointOfACategoryIsTheOneUsed) {
  CarTuningCameraPoint* first = AddPoint(TuningCategory::Rims, {1.0f, 0.0f, 0.0f});
  engine::GameObject* model = engine::GameObject::Create("Model");
  model->transform()->SetParent(car->transform(), false);
  CarTuningCameraPoint* second = AddPoint(TuningCategory::Rims, {2.0f, 0.0f, 0.0f}, model);
  CarTuningCameraPoint* spoiler = AddPoint(TuningCategory::Spoiler, {0.0f, 1.0f, -2.0f}, model);
  model->SetActive(false);  // a point on a hidden part still counts
  auto* data = car->AddComponent<CarTuningCameraData>();
  // Called once the markers are in place. The count of 3 takes in both points under the inactive
  // model.
  data->CollectPoints();
  ASSERT_EQ(data->_points.size(), 3u);

  CarTuningCameraPoint* found = nullptr;
  ASSERT_TRUE(data->TryGetPoint(TuningCategory::Rims, found));
  EXPECT_EQ(found, first);
  ASSERT_TRUE(data->TryGetPoint(TuningCategory::Spoiler, found));
  EXPECT_EQ(found, spoiler);
  // A miss also sets the output to null, so the spoiler point from the previous lookup does not
  // linger in it.
  EXPECT_FALSE(data->TryGetPoint(TuningCategory::Neon, found));
  EXPECT_EQ(found, nullptr);

  // A point destroyed since it was listed is passed over.
  engine::DestroyImmediate(first->gameObject());
  // CollectPoints is not called again: the lookup itself has to skip the dead entry still in the
  // list and go on to the next Rims point.
  ASSERT_TRUE(data->TryGetPoint(TuningCategory::Rims, found));
  EXPECT_EQ(found, second);
}

// ---- content ----

TEST_F(CameraPointsTest, TheSharedTableHasAViewAtDistanceFiveForEveryCategory) {
  const std::shared_ptr<CameraPositionData> table = CameraPositionData::Load();
  ASSERT_NE(table, nullptr);
  std::set<int> categories;
  for (const CameraPosition& entry : table->Data) {
    const int category = static_cast<int>(entry.SecondCategory);
    // insert reports false for a value already in the set, which is how a second entry for a
    // category is caught.
    EXPECT_TRUE(categories.insert(category).second) << "category " << category << " twice";
    EXPECT_EQ(entry.ZPos, CameraPositionData::DefaultZPos) << category;
    EXPECT_GT(entry.Fov, 0.0f) << category;
    // The table carries no pivot of its own; CreateOverride fills it in from a point.
    EXPECT_EQ(entry.pivotOffsetFromSpawnPoint, glm::vec3(0.0f)) << category;
  }
  // Stepping from BodyPaint to Neon needs the enum values between them to be contiguous. Comparing
  // the whole sets then catches a missing category as well as one outside the range.
  std::set<int> wanted;
  for (int c = static_cast<int>(TuningCategory::BodyPaint); c <= static_cast<int>(TuningCategory::Neon); ++c)
    wanted.insert(c);
  EXPECT_EQ(categories, wanted);

  // The authoring step puts every entry back at that distance.
  CameraPositionData edited = *table;
  // One entry is moved farther and one nearer, so the reset is tested in both directions.
  edited.Data[3].ZPos = 8.0f;
  edited.Data.back().ZPos = 1.0f;
  edited.ResetZPos();
  // The literal 5 pins DefaultZPos itself; the loop over the loaded table would pass with any
  // value that matches the constant.
  for (const CameraPosition& entry : edited.Data) EXPECT_EQ(entry.ZPos, 5.0f);
  EXPECT_TRUE(log().Errors().empty());
}

// Rio's garage car carries a spoiler point on its rear edge that sets only the field of
// view; the driven car carries none.
TEST_F(CameraPointsTest, RiosMenuCarAimsAtItsSpoilerWithTheSharedOrbit) {
  TuningSceneObjects::AddCarTuningsHelper();  // the boot scene's, which the driven car's tuning reads
  // The templates have to be registered before the LoadTemplate calls below can find them.
  CarTemplateBuilder::RegisterTemplates();
  const engine::Template* menu = engine::Resources::LoadTemplate(CarObjectBuilder::MenuPath("Rio"));
  ASSERT_NE(menu, nullptr);
  // glm::quat takes w first, so this is the identity: the car is moved by 3 in x but not turned.
  engine::GameObject* rio = engine::Instantiate(*menu, {3.0f, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  auto* data = rio->GetComponent<CarTuningCameraData>();
  ASSERT_NE(data, nullptr);
  CarTuningCameraPoint* none = nullptr;
  // CollectPoints is not called here: the instantiated car already has its points listed.
  EXPECT_FALSE(data->TryGetPoint(TuningCategory::Rims, none));
  CarTuningCameraPoint* point = nullptr;
  ASSERT_TRUE(data->TryGetPoint(TuningCategory::Spoiler, point));
  ExpectNear(point->transform()->position(), {3.0f, 1.1f, -2.05f});

  const std::shared_ptr<CameraPositionData> table = CameraPositionData::Load();
  ASSERT_NE(table, nullptr);
  // Points into the table's Data, so it is good only while the table is held and its entries stay
  // put.
  const CameraPosition* shared = nullptr;
  for (const CameraPosition& entry : table->Data)
    if (entry.SecondCategory == TuningCategory::Spoiler) shared = &entry;
  ASSERT_NE(shared, nullptr);
  // With a zero origin the pivot equals the marker's world position, which the last check on this
  // view uses.
  const CameraPosition view = point->CreateOverride(*shared, glm::vec3(0.0f));
  EXPECT_EQ(view.Fov, 30.0f);
  // Guards the line above: if the shared field of view were 30 too, the override would prove
  // nothing.
  EXPECT_NE(view.Fov, shared->Fov);
  EXPECT_EQ(view.XPos, shared->XPos);
  EXPECT_EQ(view.YPos, shared->YPos);
  EXPECT_EQ(view.ZPos, shared->ZPos);
  EXPECT_EQ(view.YPosOffsetAmin, shared->YPosOffsetAmin);
  EXPECT_EQ(view.XOffsetFromCenter, shared->XOffsetFromCenter);
  ExpectNear(view.pivotOffsetFromSpawnPoint, point->transform()->position());

  const engine::Template* driven = engine::Resources::LoadTemplate(CarTemplateBuilder::TemplatePath("Rio"));
  ASSERT_NE(driven, nullptr);
  engine::GameObject* road =
      engine::Instantiate(*driven, {-3.0f, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // The true takes in inactive children, so a point on a hidden part would be found as well.
  EXPECT_EQ(road->GetComponentInChildren<CarTuningCameraPoint>(true), nullptr);
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
