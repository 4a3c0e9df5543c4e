/*
 * Checks coin bursts that spring apart, fly to a target and report back, and the pointer
 * components that forward clicks and presses to delegates. The fixture registers a template of
 * three coins and hands it to an animation; a Create call takes a burst from a pool, and the tests
 * advance the clock with Seconds, 0.5 s for the spring and 1.1 s for the flight. Callbacks append
 * to a shared list, so one comparison covers which bursts landed and in what order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/widgets/ClickReceiver.h"
#include "game/ui/widgets/MoneyFlyAnimation.h"
#include "game/ui/widgets/PressReceiver.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kBurstPath = "Test/MoneyBurst";
// The designed spread of the burst's three coins.
const std::vector<glm::vec3> kSpread = {{-40.0F, 0.0F, 0.0F}, {0.0F, 30.0F, 0.0F}, {40.0F, 0.0F, 0.0F}};

// A burst template of three coins and the animation that plays it.
class MoneyFlyTest : public test::AppFixture {
 protected:
  MoneyFlyTest() {
    // Registration comes first because LoadTemplate looks the burst up under the same path.
    engine::Resources::RegisterTemplate(kBurstPath, [] {
      engine::GameObject* root = engine::ui::CreateUIObject("MoneyBurst");
      auto* element = root->AddComponent<MoneyFlyElement>();
      for (std::size_t i = 0; i < kSpread.size(); ++i) {
        engine::ui::RectTransform* coin = engine::ui::AddUIChild(
            root->GetComponent<engine::ui::RectTransform>(), "Coin" + std::to_string(i));
        coin->transform()->SetLocalPosition(kSpread[i]);
        element->_elements.emplace_back(coin);
      }
      return root;
    });
    engine::GameObject* owner = engine::ui::CreateUIObject("MoneyFly");
    animation = owner->AddComponent<MoneyFlyAnimation>();
    animation->_elementTemplate = engine::Resources::LoadTemplate(kBurstPath);
  }
  // Passing true also finds inactive objects; without it, bursts returned to the pool would be
  // missing and the loops over them would check nothing.
  std::vector<MoneyFlyElement*> Bursts() const { return engine::FindObjectsOfType<MoneyFlyElement>(true); }
  // Local positions are relative to the burst, so bursts created at x = 0 and x = 100 can both be
  // compared with kSpread.
  static std::vector<glm::vec3> CoinPlaces(const MoneyFlyElement& burst) {
    std::vector<glm::vec3> places;
    for (const auto& coin : burst._elements) places.push_back(coin->transform()->localPosition());
    return places;
  }

  MoneyFlyAnimation* animation = nullptr;
  std::vector<std::string> done;
};

TEST_F(MoneyFlyTest, TwoBurstsInOneFrameFlySeparatelyAndBothArrive) {
  const glm::vec3 target{500.0F, 300.0F, 0.0F};
  animation->Create({0.0F, 0.0F, 0.0F}, target, [this] { done.emplace_back("first"); });
  animation->Create({100.0F, 0.0F, 0.0F}, target, [this] { done.emplace_back("second"); });
  ASSERT_EQ(Bursts().size(), 2u);
  EXPECT_EQ(animation->_activeElements.size(), 2u);
  Seconds(0.5F);  // the spring-apart
  for (const MoneyFlyElement* burst : Bursts()) {
    const std::vector<glm::vec3> places = CoinPlaces(*burst);
    for (std::size_t i = 0; i < places.size(); ++i)
      EXPECT_NEAR(glm::distance(places[i], kSpread[i]), 0.0F, 0.5F);
  }
  EXPECT_THAT(done, IsEmpty());
  Seconds(1.1F);  // the flight
  // Both bursts land within the same wait, so the list also fixes the order: the burst created
  // first reports first.
  EXPECT_THAT(done, ElementsAre("first", "second"));
  EXPECT_TRUE(animation->_activeElements.empty());
  for (const MoneyFlyElement* burst : Bursts()) {
    EXPECT_FALSE(burst->gameObject()->activeSelf()) << "back in the pool, hidden";
    for (const auto& coin : burst->_elements)
      EXPECT_NEAR(glm::distance(coin->transform()->position(), target), 0.0F, 0.5F);
  }
  EXPECT_EQ(animation->_itemsPool->CountInactive(), 2);
}

TEST_F(MoneyFlyTest, AReusedBurstSpringsToTheSameDesignedPlaces) {
  // The first flight ends 900 units to the right, far from the spread. A burst that took its
  // coins' current places as the design on reuse would then spring to the wrong points.
  animation->Create({0.0F, 0.0F, 0.0F}, {900.0F, 0.0F, 0.0F}, [this] { done.emplace_back("one"); });
  Seconds(1.6F);
  ASSERT_THAT(done, ElementsAre("one"));
  animation->Create({10.0F, 10.0F, 0.0F}, {-900.0F, 0.0F, 0.0F}, {});
  ASSERT_EQ(Bursts().size(), 1u) << "the idle burst is reused";
  for (const glm::vec3& place : CoinPlaces(*Bursts().front()))
    EXPECT_EQ(place, glm::vec3(0.0F)) << "from the centre";
  Seconds(0.5F);
  const std::vector<glm::vec3> places = CoinPlaces(*Bursts().front());
  for (std::size_t i = 0; i < places.size(); ++i)
    EXPECT_NEAR(glm::distance(places[i], kSpread[i]), 0.0F, 0.5F);
}

TEST_F(MoneyFlyTest, ABurstWhoseOwnerIsDisabledNeverCallsBack) {
  animation->Create({0.0F, 0.0F, 0.0F}, {200.0F, 0.0F, 0.0F}, [this] { done.emplace_back("landed"); });
  // 0.7 s is past the 0.5 s spring, so the burst is in flight when its owner goes inactive. It
  // must return to the pool at once, with no frame in between, and 2 s more covers the 0.9 s that
  // was left.
  Seconds(0.7F);
  animation->gameObject()->SetActive(false);
  EXPECT_TRUE(animation->_activeElements.empty());
  EXPECT_FALSE(Bursts().front()->gameObject()->activeSelf());
  Seconds(2.0F);
  EXPECT_THAT(done, IsEmpty());
  animation->gameObject()->SetActive(true);
  animation->Create({0.0F, 0.0F, 0.0F}, {200.0F, 0.0F, 0.0F}, [this] { done.emplace_back("again"); });
  EXPECT_EQ(Bursts().size(), 1u) << "the returned burst flies again";
  Seconds(1.6F);
  EXPECT_THAT(done, ElementsAre("again"));
}

TEST_F(MoneyFlyTest, WithoutABurstTemplateNothingFliesAndTheErrorSaysWhy) {
  animation->_elementTemplate = nullptr;
  animation->Create({0.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 0.0F}, [this] { done.emplace_back("never"); });
  // 2 s is longer than the 1.6 s a full burst takes, so a late callback would be seen.
  Seconds(2.0F);
  EXPECT_THAT(done, IsEmpty());
  EXPECT_TRUE(
      log().Contains("[MoneyFlyAnimation] The burst template holds no MoneyFlyElement; no coins fly"));
}

// ---- pointer receivers ----

class ReceiversTest : public test::AppFixture {};

// Interactible is switched off on the click receiver alone: a click after that is dropped while
// the press receiver still reports down and up. The two calls made before the delegates are set
// must add nothing, so three entries remain.
TEST_F(ReceiversTest, ReceiversCallTheirDelegatesOnlyWhenSetAndInteractible) {
  engine::GameObject* go = engine::ui::CreateUIObject("Target");
  auto* click = go->AddComponent<ClickReceiver>();
  auto* press = go->AddComponent<PressReceiver>();
  engine::ui::PointerEventData event;
  std::vector<std::string> calls;
  click->OnPointerClick(event);  // no delegate: nothing
  press->OnPointerDown(event);
  click->OnClikc = [&](engine::ui::PointerEventData&) { calls.emplace_back("click"); };
  press->OnPressDown = [&](engine::ui::PointerEventData&) { calls.emplace_back("down"); };
  press->OnPressUp = [&](engine::ui::PointerEventData&) { calls.emplace_back("up"); };
  click->OnPointerClick(event);
  click->Interactible = false;
  click->OnPointerClick(event);
  press->OnPointerDown(event);
  press->OnPointerUp(event);
  EXPECT_THAT(calls, ElementsAre("click", "down", "up"));
}

}  // namespace
}  // namespace tarn
