/*
 * Checks the blink of a car: its meshes alternate between two layers for two seconds, then go back
 * to their own layers, and the callback runs once. The fixture builds a car with three meshes, and
 * the case steps time in fixed frames and compares their layers.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "game/player/CarBlinker.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class CarBlinkerTest : public test::AppFixture {
 protected:
  static constexpr float kFrame = 0.05f;

  CarBlinkerTest() {
    engine::GameObject* car = engine::GameObject::Create("Interceptor");
    blinker = car->AddComponent<CarBlinker>();
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      engine::GameObject* node = engine::GameObject::Create("Mesh");
      node->transform()->SetParent(car->transform(), false);
      // Two meshes start on the very layers that the blink uses, so restoring them all to one
      // default layer would be caught.
      node->SetLayer(kLayers[i]);
      meshes[i] = node;
      blinker->_meshes.emplace_back(node->AddComponent<engine::MeshRenderer>());
    }
  }

  std::vector<int> Layers() const {
    std::vector<int> out;
    for (const engine::GameObject* m : meshes) out.push_back(m->layer());
    return out;
  }

  static constexpr std::array<int, 3> kLayers = {0, 22, 23};
  CarBlinker* blinker = nullptr;
  std::array<engine::GameObject*, 3> meshes{};
};

TEST_F(CarBlinkerTest, ABlinkSwitchesTheLayersForTwoSecondsThenRestoresEachAndCallsBack) {
  int done = 0, ignored = 0;
  blinker->DoBlink([&] { ++done; });
  Frames(1, kFrame);
  EXPECT_EQ(Layers(), (std::vector<int>{22, 22, 22}));
  Seconds(0.5f, kFrame);
  EXPECT_EQ(Layers(), (std::vector<int>{23, 23, 23}));

  blinker->DoBlink([&] { ++ignored; });  // during the blink: no effect
  // One frame of 0.05 s, then 0.5 s and 1.35 s make 1.9 s. The next 0.2 s passes the two-second
  // end, which a restarted blink would not have reached.
  Seconds(1.35f, kFrame);                // 1.9 s in
  EXPECT_TRUE(blinker->IsBlinking()) << "not extended, not cut short";
  EXPECT_EQ(done, 0);
  Seconds(0.2f, kFrame);  // 2.1 s
  EXPECT_FALSE(blinker->IsBlinking());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Layers(), (std::vector<int>{0, 22, 23})) << "each mesh back on its own layer";
  Seconds(3.0f, kFrame);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(ignored, 0) << "the ignored call's callback never runs";

  blinker->DoBlink(nullptr);  // no callback is fine
  Seconds(2.2f, kFrame);
  EXPECT_FALSE(blinker->IsBlinking());
  EXPECT_EQ(Layers(), (std::vector<int>{0, 22, 23}));
}

}  // namespace
}  // namespace tarn
