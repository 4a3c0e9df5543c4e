// The patrol on the Night highway as the scene builds it: the player's police car rams
// the racer from behind until it breaks down, stops by it, and the catch wins the run.

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/modes/HealthComponent.h"
#include "game/modes/police/ChaseSceneObjects.h"
#include "game/modes/police/PatrolSceneObjects.h"
#include "game/modes/police/PoliceChaseEnemy.h"
#include "game/modes/police/PoliceChaseModeController.h"
#include "game/modes/police/PoliceChaseModeUI.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/ai/AICarController.h"
#include "game/traffic/police/PoliceInterceptorBuilder.h"
#include "game/vehicle/CarRoot.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kNight = 4;
constexpr float kRamGap = 7.0f;      // m from the player's centre back to the racer's at each run-up
constexpr float kRamSpeed = 12.0f;   // m/s faster than the racer
constexpr float kStopBehind = 5.0f;  // m: a car stopped behind the racer, inside the 6 m catch
constexpr float kFallBack = 20.0f;   // m behind the racer after a hit
constexpr int kMostRams = 40;

class PatrolSceneTest : public test::AppFixture {
 protected:
  PatrolSceneTest() {
    test::PrepareOfflineHighwayRun(app(), kDt);
    ChaseSceneObjects::RegisterTemplates();
    PoliceInterceptorBuilder::RegisterTemplate();
    PatrolSceneObjects::RegisterTemplates();
    AdditionalParamsService::SetMode(ModeType::Patrol);
    engine::SceneManager::LoadScene(kNight);
    patrol = engine::FindObjectOfType<PoliceChaseModeController>(true);
    for (int frame = 0; frame < 1200 && (patrol == nullptr || patrol->CurrentEnemy() == nullptr); ++frame) {
      Tick(kDt);
      if (patrol == nullptr) patrol = engine::FindObjectOfType<PoliceChaseModeController>(true);
    }
  }

  engine::Rigidbody* PlayerBody() {
    CarRoot* car = Linker::Instance()->localPlayer.Get();
    return car != nullptr ? car->GetComponentInChildren<engine::Rigidbody>() : nullptr;
  }
  // The player's car put `gap` m behind the racer in its lane, moving `faster` m/s more.
  void PlaceBehind(engine::Rigidbody& player, const AICarController& racer, float gap, float faster) {
    const glm::vec3 at = racer.Position() - glm::vec3{0.0f, 0.0f, gap} + glm::vec3{0.0f, 0.3f, 0.0f};
    player.transform()->SetPosition(at);
    player.SetPosition(at);
    player.SetAngularVelocity({0.0f, 0.0f, 0.0f});
    player.SetVelocity(racer.Rigidbody()->velocity() + glm::vec3{0.0f, 0.0f, faster});
  }

  PoliceChaseModeController* patrol = nullptr;
};

TEST_F(PatrolSceneTest, RamsBreakTheRacerDownAndStoppingByItWins) {
  ASSERT_NE(patrol, nullptr);
  PoliceChaseEnemyController* racer = patrol->CurrentEnemy();
  ASSERT_NE(racer, nullptr) << "a racer comes a few seconds into the run";
  engine::Rigidbody* player = PlayerBody();
  ASSERT_NE(player, nullptr);
  AICarController* car = racer->CarController();
  HealthComponent* health = racer->Health();
  ASSERT_NE(car, nullptr);
  ASSERT_NE(health, nullptr);
  const int full = health->CurrentHealth();
  ASSERT_GT(full, 0);

  // Run-ups from behind, each a real collision through the player's collision handler.
  int rams = 0;
  while (health->CurrentHealth() > 0 && rams < kMostRams) {
    const int before = health->CurrentHealth();
    PlaceBehind(*player, *car, kRamGap, kRamSpeed);
    for (int frame = 0; frame < 60 && health->CurrentHealth() == before; ++frame) Tick(kDt);
    ++rams;
    // A driver lifts off after a hit; the next run-up starts from behind again.
    PlaceBehind(*player, *car, kFallBack, -kRamSpeed);
  }
  ASSERT_LE(health->CurrentHealth(), 0)
      << rams << " rams left it at " << health->CurrentHealth() << "/" << full;
  EXPECT_GT(rams, 1) << "one ram does not break a racer down";

  // Broken down, it brakes to a stop; the player stops behind it and holds the handbrake.
  for (int frame = 0; frame < 900 && glm::length(car->Rigidbody()->velocity()) > 0.5f; ++frame) Tick(kDt);
  ASSERT_LE(glm::length(car->Rigidbody()->velocity()), 0.5f);
  PlaceBehind(*player, *car, kStopBehind, 0.0f);
  player->SetVelocity({0.0f, 0.0f, 0.0f});
  engine::VirtualInput().Press(engine::KeyCode::Space);
  float held = 0.0f;
  while (patrol->IsActive() && held < 10.0f) {
    Tick(kDt);
    held += kDt;
  }
  EXPECT_FALSE(patrol->IsActive());
  EXPECT_GE(held, 4.9f) << "the catch takes its 5 s";
  EXPECT_EQ(patrol->CurrentScore().catchedRacers, 1);
  EXPECT_EQ(patrol->SaveData().winCount, 1);
  const PoliceChaseModeUI* ui = patrol->UI();
  ASSERT_NE(ui, nullptr);
  const GameoverPoliceChaseUI* panel = ui->GameOver();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isWin);
  EXPECT_EQ(panel->currentData.Type, patrol->CurrentBossType());
  EXPECT_EQ(panel->yourMoney, patrol->CurrentScore().playerScore + GameoverPoliceChaseUI::bonusMoney);
}

}  // namespace
}  // namespace tarn
