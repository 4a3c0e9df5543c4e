/*
 * Exercises the parts that recycle road pieces and track race progress, plus a few small scene
 * components. Road tests build a piece, knock its props about and check that a reset restores
 * their recorded local poses, flags, colliders and renderers, even after the piece has moved. The
 * distance tests drive an inactive car along z and watch a slider, a canvas group and a completion
 * event. Order matters throughout: default poses must be recorded before a prop is disturbed, and
 * component slots are filled inside a construction block before the component is used.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "../support/RoadPiece.h"
#include "engine/camera/Camera.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/scene/road/MoveTest.h"
#include "game/scene/road/PhysicRoadReseter.h"
#include "game/scene/road/ResetObjectPosition.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/run/DistanceHandler.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/scene/world/GetRadius.h"
#include "game/scene/world/LookAt.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;
using test::RoadPiece;
using test::RoadProp;

constexpr float kTolerance = 1e-3f;
constexpr float kStep = 0.02f;  // one fixed step per frame

float AngleBetween(const glm::quat& a, const glm::quat& b) { return engine::Angle(a, b); }

class RoadPiecesTest : public test::AppFixture {
 protected:
  // Runs fn between BeginConstruction and EndConstruction, so a component's slots can be filled
  // after AddComponent but before the world closes the batch.
  template <class Fn>
  void Build(Fn&& fn) {
    app().world().BeginConstruction();
    fn();
    app().world().EndConstruction();
  }

  // The prop stands where the template put it on the piece at `piece`, whole and
  // with its template's kinematic flag.
  static void ExpectStanding(const RoadProp& prop, const glm::vec3& piece, bool kinematic) {
    SCOPED_TRACE(prop.body->gameObject()->name());
    const engine::Transform* t = prop.body->transform();
    EXPECT_NEAR(glm::distance(t->localPosition(), prop.localPosition), 0.0f, kTolerance);
    // Adding the local position straight to the piece's position holds only for an unrotated,
    // unscaled piece. The rotation check below relies on the same thing, since it compares a world
    // rotation with local angles.
    EXPECT_NEAR(glm::distance(t->position(), piece + prop.localPosition), 0.0f, kTolerance);
    // The body is compared with its transform as well, because a reset that moved only one of them
    // would leave physics and visuals apart.
    EXPECT_NEAR(glm::distance(prop.body->position(), t->position()), 0.0f, kTolerance);
    EXPECT_LT(AngleBetween(prop.body->rotation(), engine::Euler(prop.localEuler)), 1e-2f);
    EXPECT_EQ(prop.body->isKinematic(), kinematic);
    EXPECT_TRUE(prop.body->detectCollisions());
    EXPECT_TRUE(prop.collider->enabled());
    EXPECT_TRUE(prop.collider->isInScene());
    EXPECT_TRUE(prop.renderer->enabled());
    EXPECT_NEAR(glm::length(prop.body->velocity()), 0.0f, kTolerance);
    EXPECT_NEAR(glm::length(prop.body->angularVelocity()), 0.0f, kTolerance);
  }
};

// ---- road pieces ----

TEST_F(RoadPiecesTest, ANewPieceLinksItsPartsAndFreezesItsPropsUntilTheFirstReset) {
  RoadPiece piece = RoadPiece::Build({5.0f, 0.0f, 60.0f});
  EXPECT_EQ(piece.linker->PhysicResetter(), piece.resetter);
  EXPECT_NE(piece.linker->VisibleObjects(), nullptr);
  EXPECT_NE(piece.linker->Spawner(), nullptr);

  EXPECT_TRUE(piece.cone.body->isKinematic()) << "frozen until the first reset";
  EXPECT_TRUE(piece.sign.body->isKinematic());
  ASSERT_EQ(piece.resetter->defaultPositions.size(), 2u) << "the empty entry is skipped";
  // The record keeps the template's flag, not the current one: the cone is kinematic at this
  // point, yet its entry says false. The first reset needs that value to let the cone go dynamic
  // again.
  const RoadObjectSettings& cone = piece.resetter->defaultPositions.at(piece.cone.body);
  EXPECT_FALSE(cone.isKinematic);
  EXPECT_NEAR(glm::distance(cone.defaultLocalPosition, piece.cone.localPosition), 0.0f, kTolerance);
  EXPECT_NEAR(glm::distance(cone.defaultRotation, piece.cone.localEuler), 0.0f, kTolerance);
  EXPECT_TRUE(piece.resetter->defaultPositions.at(piece.sign.body).isKinematic);
}

TEST_F(RoadPiecesTest, KnockedPropsStandWholeAgainWithTheirTemplateFlagsAfterTheRoadIsReset) {
  RoadPiece piece = RoadPiece::Build({5.0f, 0.0f, 60.0f});
  // This first reset ends the freeze, so the cone is a dynamic body by the time it is knocked.
  piece.resetter->ResetRoad({5.0f, 0.0f, 60.0f});
  Frames(5, kStep);
  RoadPiece::Knock(piece.cone);
  RoadPiece::Knock(piece.sign);
  Frames(3, kStep);

  // The target differs from the old place on all three axes, so a prop put back relative to the
  // former position would fail. No frame runs between the reset and the checks, which means the
  // poses must be right as soon as ResetRoad returns.
  const glm::vec3 target(0.0f, 1.0f, 120.0f);
  piece.resetter->ResetRoad(target);

  EXPECT_NEAR(glm::distance(piece.root->transform()->position(), target), 0.0f, kTolerance);
  ExpectStanding(piece.cone, target, /*kinematic=*/false);
  ExpectStanding(piece.sign, target, /*kinematic=*/true);
  EXPECT_FALSE(piece.sign.renderer->gameObject()->activeSelf()) << "renderers are switched on, objects stay";
  EXPECT_TRUE(log().Warnings().empty());
}

TEST_F(RoadPiecesTest, ResettingThePropsAloneLeavesThePieceWhereItIs) {
  RoadPiece piece = RoadPiece::Build({0.0f, 0.0f, 300.0f});
  piece.resetter->ResetRoad({0.0f, 0.0f, 300.0f});
  RoadPiece::Knock(piece.cone);
  // The piece was last reset at z 300 and now stands at -200. The cone has to come back relative
  // to -200, which shows that its default is kept in local space.
  piece.root->transform()->SetPosition({0.0f, 0.0f, -200.0f});  // the world moved meanwhile

  piece.resetter->ReturnDefaulValue();
  EXPECT_NEAR(glm::distance(piece.root->transform()->position(), glm::vec3(0.0f, 0.0f, -200.0f)), 0.0f,
              kTolerance);
  ExpectStanding(piece.cone, {0.0f, 0.0f, -200.0f}, false);
}

TEST_F(RoadPiecesTest, APropAddedAfterThePieceWasCreatedIsLeftAloneWithAWarning) {
  RoadPiece piece = RoadPiece::Build({0.0f, 0.0f, 0.0f});
  RoadProp late = RoadPiece::MakeProp(piece.root, "Barrel", {1.0f, 0.0f, 1.0f}, {}, false, true);
  // The body joins the list after the defaults were recorded, so it has no entry to return to. It
  // must stay where the knock left it, at the cost of one warning, while the cone, which has an
  // entry, is still restored.
  piece.resetter->rigidbodies.emplace_back(late.body);
  RoadPiece::Knock(late);
  const glm::vec3 knocked = late.body->position();

  piece.resetter->ReturnDefaulValue();
  EXPECT_NEAR(glm::distance(late.body->position(), knocked), 0.0f, kTolerance);
  EXPECT_EQ(log().Warnings().size(), 1u);
  ExpectStanding(piece.cone, {0.0f, 0.0f, 0.0f}, false);
}

TEST_F(RoadPiecesTest, ResetMeshSwitchesOnTheRootsColliderAndEveryRendererUnderIt) {
  RoadPiece piece = RoadPiece::Build({0.0f, 0.0f, 0.0f});
  // The collider sits on the object passed to ResetMesh, but the renderer belongs to a child that
  // is inactive, so the search for renderers has to include inactive objects.
  piece.sign.collider->SetEnabled(false);
  piece.sign.renderer->SetEnabled(false);
  PhysicRoadReseter::ResetMesh(piece.sign.body->gameObject());
  EXPECT_TRUE(piece.sign.collider->enabled());
  EXPECT_TRUE(piece.sign.renderer->enabled()) << "an inactive child's renderer too";
  PhysicRoadReseter::ResetMesh(nullptr);  // nothing to switch on
}

// ---- a single prop ----

class ResetObjectPositionTest : public RoadPiecesTest {
 protected:
  // The road is turned by 90 degrees and stands away from the origin so that local and world poses
  // differ, and a reset that mixed them up would show. Gravity is off so that the prop doesn't
  // sink between ticks.
  void SetUp() override {
    Build([&] {
      road = GameObject::Create("Road");
      road->transform()->SetPositionAndRotation({100.0f, 0.0f, 50.0f}, engine::Euler(0.0f, 90.0f, 0.0f));
      prop = RoadPiece::MakeProp(road, "Barrier", {1.0f, 0.5f, 4.0f}, {0.0f, 20.0f, 0.0f}, false, true);
      prop.body->SetUseGravity(false);
      reset = road->AddComponent<ResetObjectPosition>();
      reset->_propObject = prop.body->gameObject();
      reset->_rb = prop.body;
      reset->_collider = prop.collider;
      reset->_meshRenderers = {prop.renderer};
      reset->resetEvent.AddListener([this] { ++resets; });
    });
    // Tests must not move the prop before this tick, or the displaced pose would become the
    // default.
    Tick(kStep);  // starts: the pose is recorded
  }

  GameObject* road = nullptr;
  RoadProp prop;
  ResetObjectPosition* reset = nullptr;
  // Counts resetEvent calls, which tells a completed reset from one that gave up early.
  int resets = 0;
};

TEST_F(ResetObjectPositionTest, ThePoseIsRecordedOnItsParentInDegreesFrom0To360) {
  EXPECT_NEAR(glm::distance(reset->_defaultPosition, glm::vec3(1.0f, 0.5f, 4.0f)), 0.0f, kTolerance);
  EXPECT_NEAR(reset->_defaultRotation.y, 20.0f, kTolerance);

  prop.body->transform()->SetLocalEulerAngles({0.0f, -30.0f, 0.0f});
  // Start is called by hand to record the pose a second time. A yaw of -30 is stored as 360 - 30 =
  // 330.
  reset->Start();
  EXPECT_NEAR(reset->_defaultRotation.y, 330.0f, kTolerance);
}

TEST_F(ResetObjectPositionTest, AKnockedPropReturnsToItsPlaceOnItsParentEvenAfterTheParentMoved) {
  RoadPiece::Knock(prop);
  prop.body->SetIsKinematic(true);                          // it goes dynamic at the reset whatever it was
  road->transform()->SetPosition({100.0f, 0.0f, -450.0f});  // re-centred meanwhile
  Tick(kStep);

  // The switches and the event take effect within the call, so they are checked at once; the pose
  // is checked only after another tick.
  reset->ResetObject();
  EXPECT_TRUE(prop.collider->enabled());
  EXPECT_TRUE(prop.renderer->enabled());
  EXPECT_FALSE(prop.body->isKinematic());
  EXPECT_EQ(resets, 1);
  Tick(kStep);  // the body is placed by the next step

  // The road's yaw of 90 turns the local offset (1, 0.5, 4) into (4, 0.5, -1), so with the road at
  // (100, 0, -450) the prop belongs at (104, 0.5, -451). The yaws add up to 90 + 20 = 110 degrees.
  const glm::vec3 expected = road->transform()->TransformPoint({1.0f, 0.5f, 4.0f});
  EXPECT_NEAR(glm::distance(prop.body->position(), expected), 0.0f, 0.05f);
  EXPECT_NEAR(glm::distance(prop.body->transform()->localPosition(), glm::vec3(1.0f, 0.5f, 4.0f)), 0.0f,
              0.05f);
  EXPECT_LT(
      AngleBetween(prop.body->rotation(), road->transform()->rotation() * engine::Euler(0.0f, 20.0f, 0.0f)),
      0.5f);
}

TEST_F(ResetObjectPositionTest, WithoutItsOptionalPartsTheResetStillPutsThePropBack) {
  // With the slot empty the reset has no collider to switch on, so the one disabled below must
  // still be off afterwards, while the body is moved back all the same.
  reset->_collider = nullptr;
  reset->_meshRenderers.clear();
  prop.collider->SetEnabled(false);
  prop.body->SetPosition({0.0f, 50.0f, 0.0f});
  reset->ResetObject();
  Tick(kStep);
  EXPECT_FALSE(prop.collider->enabled());
  EXPECT_NEAR(glm::distance(prop.body->position(), road->transform()->TransformPoint({1.0f, 0.5f, 4.0f})),
              0.0f, 0.05f);

  // Without a body the reset warns and stops before the event, so the count stays at the 1 left by
  // the reset above.
  reset->_rb = nullptr;
  reset->ResetObject();  // nothing to move
  EXPECT_EQ(log().Warnings().size(), 1u);
  EXPECT_EQ(resets, 1);
}

// ---- the distance bar ----

// The gameplay controller as the race sees it: its spawn point and its player's car.
class RaceController : public Tarn_GamePlayHandler {
 public:
  // Fills the inherited slot directly, so a test can choose whether the race has a car.
  void SetPlayer(Tarn_PlayerHandler* player) { _player = player; }
};

class DistanceHandlerTest : public RoadPiecesTest {
 protected:
  void SetUp() override {
    engine::Resources::RegisterTemplate("Test/Finish", [] {
      GameObject* finish = GameObject::Create("Finish");
      // Placing the finish keeps this x and y but replaces z with the spawn's z plus the race
      // length, 20 + 1000 = 1020. The odd z of -7 and the inactive state show that Init really
      // moves the object and switches it on.
      finish->transform()->SetPosition({2.0f, 0.3f, -7.0f});
      finish->SetActive(false);
      return finish;
    });
    // Controller and car are held inactive: only their slots and poses matter here.
    GameObject* holder = GameObject::Create("Gameplay");
    holder->SetActive(false);
    controller = holder->AddComponent<RaceController>();
    GameObject* spawn = GameObject::Create("Spawn");
    spawn->transform()->SetPosition({0.0f, 0.0f, 20.0f});
    controller->spawnLocation = spawn->transform();
    GameObject* carObject = GameObject::Create("PlayerCar");
    carObject->SetActive(false);
    car = carObject->AddComponent<Tarn_PlayerHandler>();
    linker = GameObject::Create("Linker")->AddComponent<Linker>();
    linker->Tarn_GamePlayHandler = controller;

    Build([&] {
      GameObject* panel = engine::ui::CreateUIObject("DistanceBar");
      group = panel->AddComponent<engine::ui::CanvasGroup>();
      slider = engine::ui::CreateUIObject("Slider", panel->transform())->AddComponent<engine::ui::Slider>();
      handler = panel->AddComponent<DistanceHandler>();
      handler->_group = group;
      handler->_slider = slider;
      handler->_finish = engine::Resources::LoadTemplate("Test/Finish");
      handler->_needDistanceToWin = 1000;
      handler->OnComplete.Add([this] { ++completions; });
    });
  }
  // Only z changes between calls, and the tick lets the handler read the new position. Since the
  // car is set down rather than driven, it can jump past the finish in one step.
  void DriveTo(float z) {
    car->transform()->SetPosition({1.0f, 0.5f, z});
    Tick();
  }

  Linker* linker = nullptr;
  RaceController* controller = nullptr;
  Tarn_PlayerHandler* car = nullptr;
  engine::ui::CanvasGroup* group = nullptr;
  engine::ui::Slider* slider = nullptr;
  DistanceHandler* handler = nullptr;
  int completions = 0;
};

TEST_F(DistanceHandlerTest, TheBarFillsTowardsAFinishPlacedTheRaceLengthAheadAndReportsItOnce) {
  EXPECT_EQ(DistanceHandler::Instance(), handler);
  // The panel is hidden and ignores input before Init, though no test code has touched the group
  // since it was created.
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  EXPECT_FALSE(group->blocksRaycasts());
  EXPECT_FALSE(group->interactable());
  controller->SetPlayer(car);

  handler->Init();
  EXPECT_TRUE(handler->IsActive);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  EXPECT_TRUE(group->blocksRaycasts());
  EXPECT_TRUE(group->interactable());
  GameObject* finish = handler->FinishPoint();
  ASSERT_NE(finish, nullptr);
  EXPECT_TRUE(finish->activeSelf());
  EXPECT_NEAR(glm::distance(finish->transform()->position(), glm::vec3(2.0f, 0.3f, 1020.0f)), 0.0f,
              kTolerance);

  struct Step {
    float z;
    float bar;
    int completions;
  };
  // The expected bar is (z - 20) / 1000: 520 gives 0.5 and 1019 gives 0.999, just short of
  // completion. Beyond 1020 the bar stays at 1, and the last two steps show that the event isn't
  // repeated.
  const Step steps[] = {{20.0f, 0.0f, 0},   {520.0f, 0.5f, 0},  {1019.0f, 0.999f, 0},
                        {1020.0f, 1.0f, 1}, {1500.0f, 1.0f, 1}, {2000.0f, 1.0f, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.z);
    DriveTo(s.z);
    EXPECT_NEAR(slider->value(), s.bar, 1e-4f);
    EXPECT_EQ(completions, s.completions);
  }
  EXPECT_FALSE(handler->IsActive);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f) << "the full bar stays shown";
}

TEST_F(DistanceHandlerTest, BeforeInitOrWithoutAPlayerCarNothingHappens) {
  controller->SetPlayer(car);
  // The car reaches and passes z 1020, where the finish would be, but without Init there is no
  // race to complete.
  for (float z : {500.0f, 1020.0f, 5000.0f}) DriveTo(z);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(handler->FinishPoint(), nullptr);

  // Init still activates the handler when there is no car. Later ticks then have no position to
  // measure, so the bar stays empty and the race stays open.
  controller->SetPlayer(nullptr);
  handler->Init();
  DriveTo(5000.0f);
  EXPECT_EQ(completions, 0);
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
  EXPECT_TRUE(handler->IsActive);
}

TEST_F(DistanceHandlerTest, AnotherInitPlacesAnotherFinishAndReportsAgain) {
  controller->SetPlayer(car);
  handler->Init();
  DriveTo(1100.0f);
  ASSERT_EQ(completions, 1);
  GameObject* first = handler->FinishPoint();
  // The car goes back to the start before the second Init; left at 1100, it would already be past
  // the new finish on the next tick.
  DriveTo(20.0f);
  handler->Init();
  EXPECT_NE(handler->FinishPoint(), first);
  // No tick has run since Init, so the bar must already be empty when it returns.
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
  DriveTo(1020.0f);
  EXPECT_EQ(completions, 2);
}

TEST_F(RoadPiecesTest, ADistanceHandlerWithoutAGameplayControllerStaysIdle) {
  DistanceHandler* handler = nullptr;
  // This test uses the base fixture, so it creates no Linker or controller, and the handler's
  // group, slider and finish slots are left unset. Init and the following frames must cope with
  // that.
  Build([&] { handler = GameObject::Create("Bar")->AddComponent<DistanceHandler>(); });
  handler->Init();  // no finish template: said, and the bar still runs
  EXPECT_EQ(log().Warnings().size(), 1u);
  Frames(3);
  EXPECT_TRUE(handler->IsActive);
}

// ---- small scene components ----

TEST_F(RoadPiecesTest, ALookAtObjectFacesTheMainCameraWheneverThereIsOne) {
  GameObject* plate = GameObject::Create("NamePlate");
  plate->AddComponent<LookAt>();
  Tick();  // no camera: left as it is
  EXPECT_LT(AngleBetween(plate->transform()->rotation(), engine::QuaternionIdentity()), 1e-3f);

  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag(engine::Camera::kMainCameraTag);
  cam->AddComponent<engine::Camera>();
  // The plate stays at the origin, so the direction to the camera is simply its normalized
  // position, and a dot product of 1 means the plate faces it. The second position is raised and
  // behind, which tests pitch as well as yaw.
  for (const glm::vec3& at : {glm::vec3(10.0f, 0.0f, 0.0f), glm::vec3(0.0f, 5.0f, -20.0f)}) {
    cam->transform()->SetPosition(at);
    Tick();
    EXPECT_NEAR(glm::dot(plate->transform()->forward(), glm::normalize(at)), 1.0f, 1e-4f);
  }
}

TEST_F(RoadPiecesTest, AMoveTestObjectDrivesAlongItsForwardAt15MetresASecond) {
  GameObject* go = GameObject::Create("Mover");
  go->transform()->SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
  go->AddComponent<MoveTest>();
  Seconds(2.0f, kStep);
  // The yaw of 90 points forward along x, and 15 metres a second for 2 seconds gives 30. One step
  // covers 15 * 0.02 = 0.3 metres, so the tolerance of 0.05 would catch a step too many or too
  // few.
  EXPECT_NEAR(go->transform()->position().x, 30.0f, 0.05f);
  EXPECT_NEAR(go->transform()->position().z, 0.0f, 1e-3f);
}

TEST_F(RoadPiecesTest, TheEditorBoxOfGetRadiusIsItsMeshBoundsTimesItsScale) {
  GameObject* go = GameObject::Create("Tree");
  go->transform()->SetPosition({4.0f, 0.0f, 9.0f});
  go->transform()->SetLocalScale({2.0f, 3.0f, 1.0f});
  auto* radius = go->AddComponent<GetRadius>();
  EXPECT_EQ(radius->EditorBox().size(), glm::vec3(0.0f)) << "no mesh";

  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetBounds(engine::Bounds({0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 4.0f}));
  go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
  const engine::Bounds box = radius->EditorBox();
  // The box is centred on the object's position; the mesh's own centre of (0, 1, 0) isn't added.
  // Its size is the product per axis: 1 * 2, 2 * 3 and 4 * 1.
  EXPECT_EQ(box.center, glm::vec3(4.0f, 0.0f, 9.0f));
  EXPECT_EQ(box.size(), glm::vec3(2.0f, 6.0f, 4.0f));
}

}  // namespace
}  // namespace tarn
