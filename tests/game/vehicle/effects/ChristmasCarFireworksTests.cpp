/*
 * Checks that fireworks play for a single car per reward, and that the seasonal model carries the
 * component while another model does not. Raising a static flag stands for the reward: the first
 * car to start consumes it, and any car started later finds it lowered. StartCar builds a car
 * around the component, and the two helpers scan its particle systems while Seconds moves time on.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "game/vehicle/assembly/CarObjectBuilder.h"
#include "game/vehicle/effects/ChristmasCarFireworksPlayer.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class ChristmasCarFireworksTest : public test::AppFixture {
 protected:
  // A seasonal car model, built inactive as a car template is, then started.
  ChristmasCarFireworksPlayer* StartCar() {
    engine::GameObject* car = engine::GameObject::Create("Car");
    car->SetActive(false);
    ChristmasCarFireworksPlayer* fireworks = ChristmasCarFireworksPlayer::AddTo(car);
    // Set while the car is still inactive, so the short delay is in place before activation starts
    // the component.
    fireworks->_playDelay = 0.5f;
    car->SetActive(true);
    return fireworks;
  }
  static bool AnyPlaying(const ChristmasCarFireworksPlayer& p) {
    for (const auto& f : p._fireworks)
      if (f->isPlaying()) return true;
    return false;
  }
  static bool AllPlaying(const ChristmasCarFireworksPlayer& p) {
    for (const auto& f : p._fireworks)
      if (!f->isPlaying()) return false;
    // An empty list counts as not playing; otherwise the loop would pass before any system had
    // been made.
    return !p._fireworks.empty();
  }
};

TEST_F(ChristmasCarFireworksTest, OnlyTheFirstCarToStartAfterTheRewardCelebratesAfterItsDelay) {
  ChristmasCarFireworksPlayer* before = StartCar();
  Seconds(1.0f);
  EXPECT_FALSE(AnyPlaying(*before)) << "no reward, no fireworks";

  ChristmasCarFireworksPlayer::NEED_PLAY() = true;
  ChristmasCarFireworksPlayer* first = StartCar();
  EXPECT_FALSE(ChristmasCarFireworksPlayer::NEED_PLAY()) << "cleared at once";
  ChristmasCarFireworksPlayer* second = StartCar();
  // The first wait stops at 0.4 s, short of the 0.5 s delay; the next 0.2 s brings it to 0.6 s.
  Seconds(0.4f);
  EXPECT_FALSE(AnyPlaying(*first));
  Seconds(0.2f);
  EXPECT_EQ(first->_fireworks.size(), static_cast<std::size_t>(ChristmasCarFireworksPlayer::FireworkCount));
  EXPECT_TRUE(AllPlaying(*first));
  EXPECT_FALSE(AnyPlaying(*second));
}

TEST_F(ChristmasCarFireworksTest, TheSeasonalCarCarriesTheFireworksAndAnotherCarNone) {
  struct Case {
    const char* key;
    bool fireworks;
  };
  for (const Case c : {Case{"CLS63Premium", true}, Case{"Rio", false}}) {
    SCOPED_TRACE(c.key);
    engine::GameObject* car = CarObjectBuilder::Build(c.key, CarObjectBuilder::Use::Gameplay);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetComponentInChildren<ChristmasCarFireworksPlayer>(true) != nullptr, c.fireworks);
  }
}

}  // namespace
}  // namespace tarn
