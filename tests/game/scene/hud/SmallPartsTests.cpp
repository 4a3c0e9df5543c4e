// The standings' and menus' small pieces: the weighted choice, the rim colour, how a
// peer's text is shown and the career pop-up.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/device/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/base/ColorExtensions.h"
#include "game/base/ShownPeerText.h"
#include "game/base/WeightedRandomPicker.h"
#include "game/scene/hud/CareerPopUp.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using SmallPartsTest = test::AppFixture;

TEST_F(SmallPartsTest, WeightedChoiceFollowsTheWeightsAndRefusesMismatchedLists) {
  // A fixed seed makes the draws repeat from run to run, so the counts cannot fail by chance.
  engine::Random::InitState(5);
  const std::array<char, 3> elements{'a', 'b', 'c'};
  const std::array<int, 3> weights{1, 0, 3};
  std::array<int, 3> counts{};
  constexpr int kDraws = 8000;
  for (int i = 0; i < kDraws; ++i)
    ++counts[WeightedRandomPicker<char>::GetRandomElement(elements, weights) - 'a'];
  // The weights add up to 4, so a is expected 2000 times and c 6000 times in 8000 draws, each
  // within 200. A weight of 0 is never drawn.
  EXPECT_NEAR(counts[0], kDraws / 4.0, kDraws / 40.0);
  EXPECT_EQ(counts[1], 0);
  EXPECT_NEAR(counts[2], kDraws * 3 / 4.0, kDraws / 40.0);

  // Added as it stands, -5 would make the total -3. Counted as 0 it leaves c as the only choice.
  const std::array<int, 3> negative{-5, 0, 2};
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ((WeightedRandomPicker<char>::GetRandomElement(elements, negative)), 'c')
        << "a negative weight is 0";
  // The total is 6,000,000,000, past the 2,147,483,647 an int holds. Each element should come up
  // about 100 times in 300 draws.
  const std::array<int, 3> huge{2'000'000'000, 2'000'000'000, 2'000'000'000};
  std::array<int, 3> hugeCounts{};
  for (int i = 0; i < 300; ++i)
    ++hugeCounts[WeightedRandomPicker<char>::GetRandomElement(elements, huge) - 'a'];
  for (const int count : hugeCounts) EXPECT_GT(count, 50) << "a total past int's range does not wrap";
  const std::array<int, 3> none{0, 0, 0};
  EXPECT_EQ((WeightedRandomPicker<char>::GetRandomElement(elements, none)), '\0');
  const std::array<int, 2> shorter{1, 1};
  EXPECT_EQ((WeightedRandomPicker<char>::GetRandomElement(elements, shorter)), '\0');
  // Both refusals return an empty element, but only the lists of different length are logged,
  // hence one line and not two.
  EXPECT_EQ(log().Count("Elements and weights must be of the same non-zero length."), 1u);
}

TEST(ColorExtensionsTest, TheRimColourMovesEachChannelAQuarterTowardsTheOneBefore) {
  // Red is followed round from blue: 0.8 + (0.0 - 0.8) / 4 = 0.6. Green uses the original red, 0.4
  // + (0.8 - 0.4) / 4 = 0.5, and blue gives 0.0 + 0.4 / 4 = 0.1. Alpha comes out as 1 whatever
  // went in.
  const engine::Color c = ColorExtensions::GetFreshnelColor({0.8F, 0.4F, 0.0F, 0.2F});
  EXPECT_FLOAT_EQ(c.r, 0.6F);
  EXPECT_FLOAT_EQ(c.g, 0.5F);
  EXPECT_FLOAT_EQ(c.b, 0.1F);
  EXPECT_FLOAT_EQ(c.a, 1.0F);
}

TEST(ShownPeerTextTest, ControlCharactersBecomeBlanksAndNicknamesAreCutBetweenCharacters) {
  // The literal is split because a d directly after \x7f would be read as another hex digit.
  EXPECT_EQ(ShownPeerText("a\nb\tc\x7f"
                          "d"),
            "a b c d");
  // The byte 0xFF cannot occur in UTF-8, and it is shown as a blank like a control character.
  EXPECT_EQ(ShownPeerText("bad\xff"
                          "byte"),
            "bad byte");
  EXPECT_EQ(ShownNickName("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRST");
  // A character past U+FFFF is two UTF-16 units: it does not fit in the last one.
  EXPECT_EQ(ShownNickName("0123456789012345678\xF0\x9F\x98\x80"), "0123456789012345678");
  // Eighteen digits and a two-unit character make exactly 20, so nothing is cut.
  EXPECT_EQ(ShownNickName("012345678901234567\xF0\x9F\x98\x80"), "012345678901234567\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16Units("\xF0\x9F\x98\x80"
                       "a"),
            3);
}

TEST_F(SmallPartsTest, TheCareerPopUpLeadsToTheCareerOrClosesAndAMissingTemplateOpensNothing) {
  CareerPopUp::RegisterTemplate();
  auto* popUp = engine::GameObject::Create("Menu")->AddComponent<CareerPopUp>();
  int careers = 0;
  // The subscription is held in a local so that the listener stays connected for the whole test.
  engine::Subscription listen = popUp->ShowCareer.Subscribe([&] { ++careers; });
  popUp->ShowPopUp();
  ASSERT_NE(popUp->careerPopUpView.Get(), nullptr);
  EXPECT_TRUE(popUp->careerPopUpView->canvasGroup->interactable());
  popUp->careerPopUpView->button->onClick.Invoke();
  EXPECT_EQ(careers, 1);
  // The reference is empty at once, while the object itself is only gone after the next Tick.
  EXPECT_EQ(popUp->careerPopUpView.Get(), nullptr) << "it closed after asking for the career";
  Tick();
  EXPECT_EQ(engine::GameObject::Find("CareerPopUp"), nullptr) << "gone at the end of the frame";

  popUp->ShowPopUp();
  // The close button also removes the pop-up but does not ask for the career, so the count stays
  // at 1.
  popUp->careerPopUpView->close->onClick.Invoke();
  EXPECT_EQ(careers, 1);
  EXPECT_EQ(popUp->careerPopUpView.Get(), nullptr);

  popUp->path = "UI/NoSuchPopUp";
  // The log is emptied first so that lines from the earlier steps cannot count against this one.
  log().Clear();
  popUp->ShowPopUp();
  EXPECT_EQ(popUp->careerPopUpView.Get(), nullptr);
  EXPECT_TRUE(log().lines().empty()) << "nothing opens and nothing is logged";
}

}  // namespace
}  // namespace tarn
