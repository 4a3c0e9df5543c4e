// Free roam on a traffic map, driven into the traffic: the knock that raises the road
// HUD's damage is the one that dents the car's body, and the dent is where it was hit.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/input/VirtualInput.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/ui/input/InputInstall.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/addons/Kestro_Damage.h"
#include "game/vehicle/assembly/CarView.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

constexpr float kDt = 0.02F;
constexpr int kSunset = 5;

class CarDamageTest : public test::AppFixture {};

// The body of the view, and its most dented vertex in world space with how far it moved.
struct Dent {
  float depth = 0.0F;  // m
  glm::vec3 at{0.0F};
};

Dent DeepestDent(const Kestro_Damage& damage, const engine::MeshFilter* body) {
  Dent dent;
  for (std::size_t k = 0; k < damage.meshFilters.size(); ++k) {
    if (damage.meshFilters[k].Get() != body) continue;
    const std::vector<glm::vec3>& now = body->sharedMesh()->vertices;
    const std::vector<glm::vec3>& origin = damage.originalMeshData[k].meshVerts;
    for (std::size_t v = 0; v < now.size(); ++v) {
      const float moved = glm::distance(now[v], origin[v]);
      if (moved <= dent.depth) continue;
      dent.depth = moved;
      dent.at = body->transform()->TransformPoint(origin[v]);
    }
  }
  return dent;
}

TEST_F(CarDamageTest, DrivenIntoTheTrafficTheBodyIsDentedWhereTheHudsDamagingKnockLanded) {
  engine::Application& app = this->app();
  InstallInputHooks(app);
  test::PrepareOfflineHighwayRun(app, kDt);
  AdditionalParamsService::SetItsTrafficMode(true);  // Sunset's record: traffic and damage
  engine::SceneManager::LoadScene(kSunset);
  engine::VirtualInput input(app);

  Tarn_PlayerHandler* player = nullptr;
  for (int frame = 0; frame < 400 && player == nullptr; ++frame) {
    app.Tick(kDt);
    const Tarn_GamePlayHandler* handler = Linker::Instance()->Tarn_GamePlayHandler.Get();
    if (handler != nullptr && handler->IsGameStarted()) player = handler->Player();
  }
  ASSERT_NE(player, nullptr);
  Kestro_CarController* car = player->GetComponent<Kestro_CarController>();
  ASSERT_NE(car, nullptr);
  Kestro_Damage* damage = car->Damage();
  ASSERT_NE(damage, nullptr);
  // The body arrives a few frames after the car started.
  const CarView* view = nullptr;
  for (int frame = 0; frame < 100 && view == nullptr; ++frame) {
    view = car->GetComponentInChildren<CarView>(true);
    if (view == nullptr) app.Tick(kDt);
  }
  ASSERT_NE(view, nullptr);
  const engine::MeshFilter* body =
      view->transform()->Find("Body")->gameObject()->GetComponent<engine::MeshFilter>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(damage->MaxDent(), 0.0F);

  // The contacts of each frame, so the knock that raised the HUD's damage can be named.
  std::optional<glm::vec3> hardest;
  float hardestImpulse = 0.0F;
  auto sub = Kestro_Events::OnKestroCollision().Subscribe(
      [&](Kestro_CarController* c, const engine::Collision& hit) {
        if (c != car || hit.contacts.empty() || glm::length(hit.impulse) <= hardestImpulse) return;
        hardestImpulse = glm::length(hit.impulse);
        hardest = hit.contacts.front().point;
      });

  // Backing down the road against the traffic, weaving across its lanes: the cars
  // coming up from behind run into it.
  input.Press(engine::KeyCode::S);
  input.Press(engine::KeyCode::A);
  bool knocked = false;
  for (int frame = 0; frame < 60 * 60 && !knocked; ++frame) {
    hardest.reset();
    hardestImpulse = 0.0F;
    const float before = player->damage;
    app.Tick(kDt);
    knocked = player->damage > before;
  }
  input.Release(engine::KeyCode::S);
  input.Release(engine::KeyCode::A);
  ASSERT_TRUE(knocked) << "the car met the traffic";
  ASSERT_TRUE(hardest.has_value());

  const Dent dent = DeepestDent(*damage, body);
  EXPECT_GT(dent.depth, 0.0F) << "the same knock dented the body";
  EXPECT_NEAR(damage->MaxDent(), dent.depth, 1e-5F) << "the body holds the deepest dent";
  EXPECT_LT(glm::distance(dent.at, *hardest), damage->deformationRadius)
      << "the dent is where the knock landed: " << dent.at.x << ", " << dent.at.y << ", " << dent.at.z
      << " against " << hardest->x << ", " << hardest->y << ", " << hardest->z;
  // Backing into the traffic, the knock lands on the rear half of the car.
  EXPECT_LT(car->transform()->InverseTransformPoint(dent.at).z, 0.0F);
}

}  // namespace
}  // namespace tarn
