// A car's tuning as it sets itself up: the bag built once, the components and parts
// activated once, a slot mounting the selected element, the local and the remote
// default, the wait for the view, the garage's asset unload, and the part attachments
// that hook themselves to the car.

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Math.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "game/tuning/parts/CarCameraOffsetByPart.h"
#include "game/tuning/parts/CarPhysicsDecor.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/assembly/CarView.h"
#include "support/TuningCar.h"
#include "support/TuningFixture.h"

namespace tarn {
namespace {

using test::TuningCar;

constexpr int kMenuScene = 0;  // the main menu while no scene service says otherwise
constexpr int kRoadScene = 3;
// The full error line expected when a saved id is not in the catalogue; 9 is the unknown id used
// by the slot test.
constexpr const char* kMissingNine = "[CarTuning]: Missing car part of type spoiler with id 9!";

// Compares each component on its own with an absolute tolerance, so a failure names the axis that
// is off.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares addresses and does not touch the part, so it can be asked about one that was just
// detached. Do not pass null: a Ref to a destroyed object yields null and would match.
bool Listed(const CarTuning& tuning, const TuningPart* part) {
  return std::any_of(tuning._parts.begin(), tuning._parts.end(),
                     [part](const engine::Ref<TuningPart>& entry) { return entry.Get() == part; });
}

// Prepares the scenes and Sled's part templates once per test. A test then calls Start, which
// picks the scene and the catalogue, and Build, which makes a car from that catalogue. The scene
// decides how far a built car gets: in the menu it sets itself up, on the road the test has to
// activate and initialise it.
class CarTuningTest : public test::TuningFixture {
 protected:
  CarTuningTest() {
    engine::SceneManager::RegisterScene(kMenuScene, "Menu", [] {});
    engine::SceneManager::RegisterScene(kRoadScene, "Road", [] {});
    test::RegisterSledParts();
  }

  // The holder, with Sled's catalogue, in the scene it starts in.
  void Start(int scene, std::optional<int> catalogueSpoiler = std::nullopt) {
    engine::SceneManager::LoadScene(scene);
    // Set before the helper starts, because the callback below reads it while the helper is being
    // prepared.
    sled = test::SledTuning(catalogueSpoiler);
    StartTuning([this](CarTuningsHelper& helper) { test::AddSledCatalogue(helper, sled); });
  }
  // Dereferences the catalogue data, so Start must have run. Each call yields a separate car on
  // the same data.
  TuningCar Build(test::TuningCarOptions options = {}) { return test::BuildTuningCar(*sled, options); }

  // Null until Start fills it; a second Start replaces it with new data.
  std::shared_ptr<TuningData> sled;
};

// ---- the slot ----

TEST_F(CarTuningTest, ASlotMountsTheSavedElementAtItsPlaceOrTheFirstForAnUnknownId) {
  struct Case {
    int saved;
    const char* mounted;  // the part's name; null for none
    bool logged;          // the missing-part line
  };
  // An id outside the catalogue falls back to the first element and logs, so 9 gives the Wing. The
  // three ids with no part name are accepted as choices that mount nothing, and they must not log
  // either.
  const Case cases[] = {
      {test::kWing, "Wing", false},       {9, "Wing", true},
      {test::kNoSpoiler, nullptr, false}, {test::kMissing, nullptr, false},
      {test::kBare, nullptr, false},      {test::kFin, "Fin", false},
  };
  Start(kMenuScene);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    // Cleared for each case, since the checks at the end compare exact counts and an earlier
    // case's error would spoil them.
    log().Clear();
    CarTuningsHelper::SaveCarProperty(test::kSled, test::kSpoilerID, c.saved);
    TuningCar car = Build();
    ASSERT_TRUE(car.tuning->IsInitialized());
    EXPECT_EQ(car.Selected(), c.saved) << "the bag keeps the saved id, known or not";
    TuningPart* part = car.Mounted();
    if (c.mounted == nullptr) {
      EXPECT_EQ(part, nullptr);
      EXPECT_TRUE(car.tuning->_parts.empty());
      // Destruction takes effect at the end of a frame, so leftovers of a template can be counted
      // properly only after a tick.
      Tick();
      EXPECT_EQ(car.spoiler->transform()->childCount(), 0u) << "nothing of a template is left behind";
    } else {
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(part->gameObject()->name(), c.mounted);
      EXPECT_EQ(part->transform()->parent(), car.spoiler->Point());
      EXPECT_EQ(part->Root(), car.tuning);
      EXPECT_TRUE(Listed(*car.tuning, part));
      EXPECT_EQ(car.MountedProbe()->activated, 1);
    }
    EXPECT_EQ(log().Count(kMissingNine), c.logged ? 1u : 0u);
    EXPECT_EQ(log().Errors().size(), c.logged ? 1u : 0u);
    // The car is removed and the frame finished before the next choice is saved, so each case
    // begins without the previous car.
    engine::Destroy(car.root);
    Tick();
  }
}

TEST_F(CarTuningTest, TheMountedPartTakesTheElementsOffsetEulerRotationAndScale) {
  Start(kMenuScene);
  CarTuningsHelper::SaveCarProperty(test::kSled, test::kSpoilerID, test::kWing);
  TuningCar car = Build();
  // Moving the slot after the part is mounted tells local from world placement: the local offset
  // must stay as it was, while the world position below gains the 0.5 in height.
  car.spoiler->transform()->SetLocalPosition({0.0f, 0.5f, 0.0f});  // the slot moves, the part with it
  engine::Transform* placed = car.Mounted()->transform();
  ExpectNear(placed->localPosition(), test::kWingOffset);
  ExpectNear(placed->localScale(), test::kWingScale);
  const glm::quat expected = engine::Euler(test::kWingRotation);
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared with 1 instead of the components with each other.
  EXPECT_NEAR(std::abs(glm::dot(placed->localRotation(), expected)), 1.0f, 1e-6f);
  ExpectNear(placed->position(), test::kWingOffset + glm::vec3(0.0f, 0.5f, 0.0f));
}

TEST_F(CarTuningTest, EveryChangeOfTheSelectionDetachesTheOldPartBeforeTheNewOneIsPlaced) {
  Start(kMenuScene);
  CarTuningsHelper::SaveCarProperty(test::kSled, test::kSpoilerID, test::kWing);
  TuningCar car = Build();
  TuningPart* wing = car.Mounted();
  test::PartProbe* wingProbe = car.MountedProbe();
  // Keeps a checked reference for the test after the tick. The plain pointers to the part and its
  // probe are valid only until then, which is why the detach checks come before it.
  engine::Ref<engine::GameObject> wingObject(wing->gameObject());

  car.Select(test::kFin);
  EXPECT_EQ(wingProbe->deactivated, 1);
  EXPECT_EQ(wing->Root(), nullptr);
  EXPECT_FALSE(Listed(*car.tuning, wing));
  ASSERT_NE(car.Mounted(), nullptr);
  EXPECT_EQ(car.Mounted()->gameObject()->name(), "Fin");
  EXPECT_EQ(car.MountedProbe()->activated, 1);
  Tick();
  EXPECT_EQ(wingObject.Get(), nullptr) << "the old part is destroyed";

  // Kept to look for its address in the parts list after the next selection.
  TuningPart* fin = car.Mounted();
  car.Select(test::kNoSpoiler);
  EXPECT_EQ(car.Mounted(), nullptr);
  EXPECT_FALSE(Listed(*car.tuning, fin));
  EXPECT_EQ(car.tuning->_parts.size(), 0u);
  EXPECT_TRUE(log().Errors().empty());

  // A slot destroyed with its car takes its part along.
  car.Select(test::kWing);
  // Taken before the slot is destroyed, so that the reference can report the part's end. The slot
  // is handed to Destroy and not the car's root, so it has to take the part along by itself.
  engine::Ref<engine::GameObject> last(car.Mounted()->gameObject());
  engine::Destroy(car.spoiler);
  Tick();
  EXPECT_EQ(last.Get(), nullptr);
}

// Without a saved choice the player's car shows the category's default and says so in
// its bag, silently; another player's copy counts the car's catalogue default as given.
TEST_F(CarTuningTest, WithoutASavedChoiceTheLocalCarMountsTheCategoryDefaultAndACopyTheCarsDefault) {
  // The catalogue default is the Fin while the category's own default is no spoiler, so the two
  // sources give different results. The road scene is used because a car there does not run ahead
  // of the test's own steps.
  Start(kRoadScene, test::kFin);
  struct Case {
    bool local;
    int selected;
    const char* mounted;
  };
  for (const Case& c : {Case{true, test::kNoSpoiler, nullptr}, Case{false, test::kFin, "Fin"}}) {
    SCOPED_TRACE(c.local ? "local" : "remote");
    TuningCar car = Build();
    car.tuning->Activate(c.local);
    int changes = 0;
    Property* selection = car.tuning->PropertyBag()->GetProperty(test::kSpoilerID);
    // This has to sit between the two steps: the bag exists only after Activate, and the default
    // is written during Initialize. Subscribing later would miss the write being checked.
    engine::Subscription counted = selection->OnVauleChanged.Subscribe([&](Property&) { ++changes; });
    car.tuning->Initialize();
    EXPECT_EQ(car.Selected(), c.selected);
    EXPECT_EQ(changes, 0) << "the default is written without notification";
    if (c.mounted == nullptr) {
      EXPECT_EQ(car.Mounted(), nullptr);
    } else {
      ASSERT_NE(car.Mounted(), nullptr);
      EXPECT_EQ(car.Mounted()->gameObject()->name(), c.mounted);
    }
  }
  EXPECT_TRUE(log().Errors().empty());
}

// ---- the car's tuning ----

TEST_F(CarTuningTest, InitializeWaitsForActivateAndEachStepRunsOnce) {
  Start(kRoadScene);
  CarTuningsHelper::SaveCarProperty(test::kSled, test::kSpoilerID, test::kWing);
  TuningCar car = Build();
  EXPECT_FALSE(car.tuning->IsActivated()) << "outside the menu nothing sets a car up by itself";

  // Called too early, Initialize does nothing and is not remembered, which is why it has to be
  // called again after Activate.
  car.tuning->Initialize();
  EXPECT_FALSE(car.tuning->IsInitialized());
  EXPECT_EQ(car.tuning->PropertiesProvider(), nullptr);
  EXPECT_FALSE(car.spoiler->IsActivated());

  car.tuning->Activate(true);
  tarn::PropertyBag* bag = car.tuning->PropertyBag();
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(car.Selected(), test::kWing) << "the player's car takes its saved values";
  // The first Activate decides: a second call with the opposite flag neither rebuilds the bag nor
  // turns the player's car into a copy.
  car.tuning->Activate(false);
  EXPECT_EQ(car.tuning->PropertyBag(), bag);
  EXPECT_TRUE(car.tuning->IsLocalPlayer());

  car.tuning->Initialize();
  ICarPropertiesProvider* provider = car.tuning->PropertiesProvider();
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->GetProperty<std::int32_t>(test::kSpoilerID), test::kWing);
  test::PartProbe* probe = car.MountedProbe();
  ASSERT_NE(probe, nullptr);
  car.tuning->Initialize();
  EXPECT_EQ(car.tuning->PropertiesProvider(), provider);
  // Spawned while the slots activated and seen again by the parts pass: one callback.
  EXPECT_EQ(probe->activated, 1);
  // The probe noted the car while its callback ran, so this shows that a part already knows its
  // car when it is told of the attachment.
  EXPECT_EQ(probe->rootAtActivation.Get(), car.tuning);
  EXPECT_EQ(car.tuning->_parts.size(), 1u);
}

TEST_F(CarTuningTest, TryGetTuningFindsTheFirstComponentOfAKindThatPassesThePredicate) {
  Start(kMenuScene);
  TuningCar car = Build({.skins = true});
  engine::GameObject* second = engine::GameObject::Create("Slot_frontBumper");
  second->transform()->SetParent(car.root->transform(), false);
  auto* bumper = second->AddComponent<TuningPartSlot>();
  bumper->_type = TuningType::frontBumper;
  // The new slot was added after the car had gathered its components, so they are gathered again.
  // By now the slot is parented and has its type, both of which the searches below need.
  car.tuning->CollectFromHierarchy();

  TuningPartSlot* found = nullptr;
  EXPECT_TRUE(car.tuning->TryGetTuning<TuningPartSlot>(found));
  EXPECT_EQ(found, car.spoiler);
  EXPECT_TRUE(car.tuning->TryGetTuning<TuningPartSlot>(
      found, [](TuningPartSlot& slot) { return slot.Type() == TuningType::frontBumper; }));
  EXPECT_EQ(found, bumper);
  // The output still holds the bumper from the search before, so the null check after this shows
  // that a failed search clears it.
  EXPECT_FALSE(car.tuning->TryGetTuning<TuningPartSlot>(
      found, [](TuningPartSlot& slot) { return slot.Type() == TuningType::exhaust; }));
  EXPECT_EQ(found, nullptr);
  CarSkinTuning* skins = nullptr;
  EXPECT_TRUE(car.tuning->TryGetTuning<CarSkinTuning>(skins));
  EXPECT_EQ(skins, car.root->GetComponent<CarSkinTuning>());
}

// A garage car that waits for its view mounts nothing until the view is there; then
// the view's parts and the slot's come up together. A copy whose view comes before
// its owner's values stays as it is.
TEST_F(CarTuningTest, ACarThatWaitsForItsViewIsInitialisedByTheViewsHandOver) {
  Start(kMenuScene);
  CarTuningsHelper::SaveCarProperty(test::kSled, test::kSpoilerID, test::kFin);
  // Builds a view with one probed part and hands it to the car as loading would. The part is
  // listed in the view and the view is parented to the car before the final call, because that
  // call is what passes the parts on. The pointers are returned so that the caller can see whether
  // the part was attached.
  auto handOverView = [](TuningCar& car) {
    engine::GameObject* view = test::BuildProbedPart("View");
    view->transform()->SetParent(car.root->transform(), false);
    auto* carView = view->AddComponent<CarView>();
    carView->_parts.emplace_back(view->GetComponent<TuningPart>());
    test::PartProbe* probe = view->GetComponent<test::PartProbe>();
    TuningPart* part = view->GetComponent<TuningPart>();
    carView->LoadedFinish(car.carRoot, true);
    return std::make_pair(part, probe);
  };

  TuningCar car = Build({.spawnTuningWithView = true});
  EXPECT_TRUE(car.tuning->IsActivated());
  EXPECT_FALSE(car.tuning->IsInitialized());
  EXPECT_EQ(car.Mounted(), nullptr);
  engine::GameObject* early = test::BuildProbedPart("Early");
  auto* earlyPart = early->GetComponent<TuningPart>();
  // On a car that is not initialised yet, adding a part only lists it; the attachment follows for
  // the listed parts together.
  car.tuning->AddPart(earlyPart);
  EXPECT_EQ(early->GetComponent<test::PartProbe>()->activated, 0) << "added, but not attached one by one";

  // This one hand-over has to finish everything that was waiting: the view's own part, the part
  // added early and the slot's saved Fin.
  const auto [viewPart, viewProbe] = handOverView(car);
  EXPECT_TRUE(car.tuning->IsInitialized());
  EXPECT_EQ(viewProbe->activated, 1);
  EXPECT_EQ(early->GetComponent<test::PartProbe>()->activated, 1);
  EXPECT_EQ(viewPart->Root(), car.tuning);
  ASSERT_NE(car.Mounted(), nullptr);
  EXPECT_EQ(car.Mounted()->gameObject()->name(), "Fin");

  // On the road the car is not activated by itself, so the same hand-over finds no values to work
  // with. Nothing may be attached then, or the parts would come up before the owner's choice is
  // known.
  engine::SceneManager::LoadScene(kRoadScene);
  TuningCar copy = Build({.spawnTuningWithView = true});
  const auto [copyPart, copyProbe] = handOverView(copy);
  EXPECT_FALSE(copy.tuning->IsActivated());
  EXPECT_FALSE(copy.tuning->IsInitialized());
  EXPECT_EQ(copyProbe->activated, 0);
  EXPECT_EQ(copyPart->Root(), nullptr);
  EXPECT_EQ(copy.Mounted(), nullptr);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(CarTuningTest, DestroyingSeveralGarageCarsInOneFrameUnloadsTheirAssetsOnce) {
  Start(kMenuScene);
  std::vector<TuningCar> cars;
  cars.reserve(3);
  for (int i = 0; i < 3; ++i) cars.push_back(Build());
  // Lets the new cars finish their first frame before the baseline is read. The counter is shared
  // by the whole process, so the checks compare differences and not totals.
  Tick();
  const std::int64_t before = engine::Resources::UnloadUnusedAssetsCalls();
  // Two cars go in the same frame and must share one unload; the third goes in a later frame and
  // brings the second one.
  for (const TuningCar& car : {cars[0], cars[1]}) engine::Destroy(car.root);
  Tick();
  EXPECT_EQ(engine::Resources::UnloadUnusedAssetsCalls(), before + 1);
  engine::Destroy(cars[2].root);
  Tick();
  EXPECT_EQ(engine::Resources::UnloadUnusedAssetsCalls(), before + 2) << "a later frame unloads again";

  engine::SceneManager::LoadScene(kRoadScene);
  // Read again after the scene change, so that whatever the change itself does to the counter
  // stays out of the comparison.
  const std::int64_t onTheRoad = engine::Resources::UnloadUnusedAssetsCalls();
  TuningCar driven = Build();
  engine::Destroy(driven.root);
  Tick();
  EXPECT_EQ(engine::Resources::UnloadUnusedAssetsCalls(), onTheRoad) << "only the garage unloads";
}

// ---- a part's callbacks ----

TEST_F(CarTuningTest, APartsActivationCallbacksRunOncePerAttachAndWaitingOnesCanBeTakenBack) {
  Start(kMenuScene);
  TuningCar car = Build();
  engine::GameObject* object = engine::GameObject::Create("Loose");
  auto* part = object->AddComponent<TuningPart>();
  int early = 0, withdrawn = 0, late = 0, detached = 0;
  engine::Subscription a = part->OnActivated([&] { ++early; });
  engine::Subscription b = part->OnActivated([&] { ++withdrawn; });
  engine::Subscription d = part->OnDeactivated([&] { ++detached; });
  // Taken back while still waiting, so this callback must not run at the attachment below.
  b.Reset();
  EXPECT_EQ(early, 0);

  part->Activate(car.tuning);
  // A repeated call for the car the part is already on is ignored, so the waiting callbacks do not
  // run twice.
  part->Activate(car.tuning);
  EXPECT_EQ(early, 1);
  EXPECT_EQ(withdrawn, 0);
  engine::Subscription c = part->OnActivated([&] { ++late; });
  EXPECT_EQ(late, 1) << "attached: the callback runs at once";

  part->Deactivate();
  part->Deactivate();
  EXPECT_EQ(detached, 1);
  EXPECT_EQ(part->Root(), nullptr);
  // A full second round of attaching and detaching leaves both counts at 1. Callers that want to
  // hear of the next round have to subscribe again.
  part->Activate(car.tuning);
  part->Deactivate();
  EXPECT_EQ(early, 1) << "a callback that ran is not kept";
  EXPECT_EQ(detached, 1) << "the deactivation list was emptied";
}

// ---- attachments of parts ----

TEST_F(CarTuningTest, APartsSkinSurfaceJoinsTheCarsSkinsWhileThePartIsOnTheCar) {
  Start(kMenuScene);
  CarTuningsHelper::SaveCarProperty(test::kSled, test::kSpoilerID, test::kWing);
  TuningCar car = Build({.skins = true});
  AnotherPartTuning* surface = car.Mounted()->GetComponentInChildren<AnotherPartTuning>();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->_part.Get(), car.Mounted()) << "the part's authoring step claims its surfaces";
  EXPECT_NE(surface->mesh.Get(), nullptr);
  // Finding the car's skins is left to the surface's first frame, so the check would be too early
  // before this tick.
  Tick();  // its first frame
  EXPECT_EQ(surface->SkinTuning(), car.root->GetComponent<CarSkinTuning>());

  car.Select(test::kFin);
  // Reading the detached part's surface works here because the old object is destroyed at the end
  // of the frame; after another tick this pointer must not be used.
  EXPECT_EQ(surface->SkinTuning(), nullptr) << "a detached part leaves the skins";

  // Saved again so that the second car starts with the Wing whatever the selection above left
  // behind.
  CarTuningsHelper::SaveCarProperty(test::kSled, test::kSpoilerID, test::kWing);
  TuningCar plain = Build();
  AnotherPartTuning* bare = plain.Mounted()->GetComponentInChildren<AnotherPartTuning>();
  Tick();
  EXPECT_EQ(bare->SkinTuning(), nullptr) << "a car without skins keeps the template's materials";
  EXPECT_TRUE(log().Errors().empty());
}

// A loose piece is held until its part is on a car, then hangs from the car's body; on
// a car without a body it stays held.
TEST_F(CarTuningTest, ALoosePieceHangsFromTheCarsBodyOnlyOnceItsPartIsAttached) {
  Start(kRoadScene);
  auto buildPiece = [] {
    engine::GameObject* root = engine::GameObject::Create("Chain");
    // The object stays inactive while it is put together and is switched on last, so the
    // decoration wakes with its part, body and joint already set.
    root->SetActive(false);
    auto* part = root->AddComponent<TuningPart>();
    engine::GameObject* link = engine::GameObject::Create("Link");
    link->transform()->SetParent(root->transform(), false);
    auto* body = link->AddComponent<engine::Rigidbody>();
    auto* joint = link->AddComponent<engine::ConfigurableJoint>();
    auto* decor = link->AddComponent<CarPhysicsDecor>();
    decor->_part = part;
    decor->_rigidbody = body;
    decor->_joint = joint;
    root->SetActive(true);
    return std::make_tuple(part, body, joint);
  };

  CarParts driven = CarTemplateBuilder::Build(nullptr);
  const auto [part, body, joint] = buildPiece();
  // The piece begins without a connected body. Were it free to move now, it would fall away before
  // its part reaches a car, so it is kinematic until then.
  EXPECT_TRUE(body->isKinematic()) << "held while it hangs from nothing";
  EXPECT_EQ(joint->connectedBody(), nullptr);
  part->Activate(driven.carRoot->carTuning.Get());
  EXPECT_FALSE(body->isKinematic()) << "it swings as authored again";
  EXPECT_EQ(joint->connectedBody(), driven.body);
  EXPECT_TRUE(log().Warnings().empty());

  // This car comes from the test builder and has no body to hang from. The piece stays held and
  // unjoined, and the log gets one warning, none of which came from the first car.
  TuningCar sled = Build();
  const auto [bodiless, held, unjoined] = buildPiece();
  bodiless->Activate(sled.tuning);
  EXPECT_TRUE(held->isKinematic());
  EXPECT_EQ(unjoined->connectedBody(), nullptr);
  EXPECT_EQ(log().Warnings().size(), 1u);
}

// A tall part raises the race camera of the player's car, once the part is on it; not
// in the garage, and not after the part was disabled before it was attached.
TEST_F(CarTuningTest, ATallPartRaisesTheRaceCameraOfThePlayersCarOnceAttached) {
  struct Case {
    const char* name;
    int scene;
    bool disableFirst;
    float rise;
  };
  // The same part with an offset of 0.3 is used in each case; the scene and the early disabling
  // decide whether those 0.3 arrive or the camera stays at 0.
  const Case cases[] = {
      {"on the road", kRoadScene, false, 0.3f},
      {"in the garage", kMenuScene, false, 0.0f},
      {"disabled while waiting", kRoadScene, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.scene);
    TuningCar car = Build();
    engine::GameObject* wing = engine::GameObject::Create("TallWing");
    auto* part = wing->AddComponent<TuningPart>();
    auto* rise = wing->AddComponent<CarCameraOffsetByPart>();
    rise->_part = part;
    rise->_heightOffset = 0.3f;
    // The part has no car yet, so this first frame leaves the component waiting for the
    // attachment. Without the tick, the disabled case would not test the withdrawal of a wait that
    // had begun.
    Tick();  // the rise waits for the part
    if (c.disableFirst) rise->SetEnabled(false);
    // Checked just before attaching, so the rise measured at the end can be put down to the
    // attachment alone.
    EXPECT_EQ(car.carRoot->_additionaCameraHeightOffset, 0.0f);
    part->Activate(car.tuning);
    EXPECT_FLOAT_EQ(car.carRoot->_additionaCameraHeightOffset, c.rise);
  }
}

}  // namespace
}  // namespace tarn
