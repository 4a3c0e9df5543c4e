// The drift maps' scenes as the game loads them: the car drives free roam between walls
// tagged "Wall", the drift scoring and its HUD take the place of the road HUD, and
// leaving opens the drift result.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/drift/DriftManager.h"
#include "game/scene/drift/DriftSceneBuilder.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/traffic/TrafficContainer.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/effects/BlobShadowSystem.h"
#include "game/vehicle/effects/CarBlobShadow.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

constexpr float kDt = 0.02f;
// Build indices given to LoadScene. The first test compares them with the index and name of the
// scene that became active.
constexpr int kAutumnDrift = 9;
constexpr int kNightTokyo = 11;

class DriftSceneTest : public test::AppFixture {
 protected:
  DriftSceneTest() {
    // The run setup and the registration of the drift scenes both have to happen before Enter
    // loads a scene.
    test::PrepareOfflineHighwayRun(app(), kDt);
    DriftSceneBuilder::Register();
  }

  // Loads the scene and ticks until the game has started, for at most 300 frames or 6 s, so a
  // start that never comes cannot hang the test. One more frame follows before the player is
  // returned. The result is null when the scene has no gameplay handler, so callers check it
  // first.
  Tarn_PlayerHandler* Enter(int sceneIndex) {
    engine::SceneManager::LoadScene(sceneIndex);
    Tarn_GamePlayHandler* handler = Linker::Instance()->Tarn_GamePlayHandler.Get();
    for (int frame = 0; frame < 300 && handler != nullptr && !handler->IsGameStarted(); ++frame) Tick(kDt);
    Tick(kDt);
    return handler != nullptr ? handler->Player() : nullptr;
  }
};

TEST_F(DriftSceneTest, BothDriftMapsScoreDriftsInsteadOfTheRoadHud) {
  struct Case {
    int scene;
    const char* name;
    bool traffic;
  };
  for (const Case& c :
       {Case{kAutumnDrift, "TarnAutumnDrift", false}, Case{kNightTokyo, "TarnNightTokyo", true}}) {
    SCOPED_TRACE(c.name);
    Tarn_PlayerHandler* player = Enter(c.scene);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), c.name);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), c.scene);
    // Fetched after Enter, since each pass replaces the scene and the objects the linker points
    // to.
    const Linker* linker = Linker::Instance();
    ASSERT_NE(linker->DriftManager.Get(), nullptr);
    // Mode 0 is the one in which drifts score.
    EXPECT_EQ(linker->DriftManager->driftMode, 0);
    ASSERT_NE(linker->DriftGameOverPanel.Get(), nullptr);
    EXPECT_EQ(linker->Tarn_UIGameplayPanel.Get(), nullptr);
    EXPECT_EQ(linker->Tarn_UIGameOver.Get(), nullptr);
    // An empty linker field would not prove that the road HUD is absent, so the scene itself is
    // searched as well.
    EXPECT_EQ(engine::FindObjectOfType<Tarn_UIGamePlayPanel>(true), nullptr);
    EXPECT_EQ(engine::FindObjectOfType<Tarn_UIGameOverPanel>(true), nullptr);
    EXPECT_NE(engine::FindObjectOfType<DriftMoneyPanel>(true), nullptr);

    // Other box colliders may be present, so only those with the tag that DriftCollision reacts to
    // are counted.
    int walls = 0;
    for (auto* box : engine::FindObjectsOfType<engine::BoxCollider>(true))
      walls += box->CompareTag("Wall") ? 1 : 0;
    EXPECT_EQ(walls, 2);
    EXPECT_EQ(engine::FindObjectsOfType<BlobShadowSystem>(true).size(), 1u) << "the driving scene's one";
    const auto* shadow = player->GetComponent<CarBlobShadow>();
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->HasGround());

    auto* guard = player->GetComponent<DriftCollision>();
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->manager.Get(), linker->DriftManager.Get());
    const auto* pool = engine::FindObjectOfType<TrafficContainer>(true);
    ASSERT_NE(pool, nullptr);
    // Both maps have the container, but only the second is expected to have cars in it. That is
    // why its existence is asserted separately.
    EXPECT_EQ(!pool->AvailableCars().empty(), c.traffic);
    // Catches problems that were only logged while the scene loaded and started.
    EXPECT_EQ(log().Errors(), std::vector<std::string>{});
  }
}

TEST_F(DriftSceneTest, LeavingTheDriftMapOpensTheResultOverTheSwitchedOffHud) {
  ASSERT_NE(Enter(kAutumnDrift), nullptr);
  DriftGameOverPanel* panel = Linker::Instance()->DriftGameOverPanel.Get();
  // Announces a banked drift directly, so the result has money to show without any driving.
  DriftManager::AddMoney().Invoke(120);
  panel->Show();
  // 70 frames are 1.4 s, enough for the panel's routine of about a second to finish.
  for (int i = 0; i < 70; ++i) Tick(kDt);
  EXPECT_TRUE(DriftGameOverPanel::IsResultShown());
  EXPECT_TRUE(panel->panel->activeInHierarchy());
  for (const auto& canvas : panel->canvases) {
    ASSERT_TRUE(canvas);
    EXPECT_FALSE(canvas->enabled());
  }
  for (int i = 0; i < 150; ++i) Tick(kDt);  // the lines slide in and count up
  // The total equals the drift money, so no car bonus was added in this run.
  EXPECT_EQ(panel->totalMoneyText->text(), "120");
  EXPECT_EQ(panel->driftMoneyText->text(), "120");
  EXPECT_TRUE(panel->doubleButton->gameObject()->activeSelf());
  EXPECT_TRUE(panel->restartButton->gameObject()->activeSelf());
}

TEST_F(DriftSceneTest, DrivingIntoTheWallLosesTheRunningDrift) {
  Tarn_PlayerHandler* player = Enter(kAutumnDrift);
  ASSERT_NE(player, nullptr);
  DriftManager* drift = Linker::Instance()->DriftManager.Get();
  engine::Rigidbody* body = player->carRoot->CarController()->Rigid();
  ASSERT_NE(body, nullptr);
  drift->driftMode = 1;  // no scoring and no banking: only the wall can clear the points
  drift->driftScore = 100.0f;
  const glm::vec3 at = body->position();
  // Moves the car towards the wall without touching it. Ten frames with the points intact show
  // that the move alone does not clear them.
  body->SetPosition({13.0f, at.y, at.z});
  for (int i = 0; i < 10; ++i) Tick(kDt);
  EXPECT_EQ(drift->driftScore, 100.0f) << "clear of the wall";
  // Stops as soon as the points are gone, or after 50 frames, which at 10 m/s allows up to 10 m of
  // travel.
  for (int i = 0; i < 50 && drift->driftScore > 0.0f; ++i) {
    // Set again each frame so the car keeps heading for the wall; the vertical speed is passed
    // through so gravity still acts.
    body->SetVelocity({10.0f, body->velocity().y, 0.0f});
    Tick(kDt);
  }
  EXPECT_EQ(drift->driftScore, 0.0f);
}

}  // namespace
}  // namespace tarn
