/*
 * Checks that the tool resizes the occlusion areas below it, and only on the axes switched on.
 * CollectAreas has to come first, since ChangeSize works on the list it fills.
 */
#include <gtest/gtest.h>

#include "engine/render/Effects.h"
#include "game/scene/world/ChangeOcclusionParams.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class ChangeOcclusionParamsTest : public test::AppFixture {};

TEST_F(ChangeOcclusionParamsTest, AreasUnderTheToolInactiveOnesIncludedTakeTheChosenAxesOnly) {
  engine::GameObject* root = engine::GameObject::Create("Occlusion");
  auto* tool = root->AddComponent<ChangeOcclusionParams>();
  auto* near = engine::GameObject::Create("Near")->AddComponent<engine::OcclusionArea>();
  near->transform()->SetParent(root->transform());
  // Both inactive and two levels down, so a search of active objects or direct children would miss
  // it.
  engine::GameObject* hidden = engine::GameObject::Create("Hidden");
  hidden->transform()->SetParent(near->transform());
  hidden->SetActive(false);
  auto* far = hidden->AddComponent<engine::OcclusionArea>();
  auto* outside = engine::GameObject::Create("Outside")->AddComponent<engine::OcclusionArea>();
  for (engine::OcclusionArea* area : {near, far, outside}) area->SetSize({1.0f, 2.0f, 3.0f});

  tool->CollectAreas();
  tool->_changeX = true;
  tool->_changeZ = true;
  tool->ChangeSize();
  EXPECT_EQ(tool->occlusionAreas.size(), 2U);
  // X goes from 1 to 6 and z from 3 to 6, so the size is replaced, not scaled or added to.
  EXPECT_EQ(near->size(), glm::vec3(6.0f, 2.0f, 6.0f));
  EXPECT_EQ(far->size(), glm::vec3(6.0f, 2.0f, 6.0f));
  EXPECT_EQ(outside->size(), glm::vec3(1.0f, 2.0f, 3.0f));
}

}  // namespace
}  // namespace tarn
