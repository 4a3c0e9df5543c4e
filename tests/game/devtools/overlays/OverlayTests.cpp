/*
 * Runs the on-screen developer overlays in a headless app and checks the texts, colours and
 * numbers they end up with. The frame overlays read static device data, which a test sets before
 * it plays simulated time through Seconds or Frames. The error overlay is fed through the engine's
 * own log calls instead, and its static formatting helpers are called with plain values. A case
 * that needs a fresh app calls Recreate first, then sets the device data and builds its objects
 * anew.
 */
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogTrace.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/device/FrameTiming.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/devtools/overlays/FPSText.h"
#include "game/devtools/overlays/FrameTimingHud.h"
#include "game/devtools/overlays/TestHelper_Ormi.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using OverlayTest = test::AppFixture;

// "Broken" caused by "cause 1", caused by "cause 2", ... down to "cause N".
[[noreturn]] void ThrowNested(int depth, int level = 0) {
  // Counts up to the innermost cause and throws it bare; the calls above wrap it on the way out.
  // Depth 2 gives Broken, then cause 1, then cause 2. Depth 0 throws cause 0 with no Broken around
  // it.
  if (level == depth) throw std::runtime_error("cause " + std::to_string(level));
  try {
    ThrowNested(depth, level + 1);
  } catch (const std::exception&) {
    // Has to stay inside the handler: throw_with_nested stores the exception being handled as the
    // nested one, so outside a handler the chain would be cut here.
    std::throw_with_nested(
        std::runtime_error(level == 0 ? std::string("Broken") : "cause " + std::to_string(level)));
  }
}

TEST_F(OverlayTest, FrameTimingHudCollectsForEverWithoutRecordsAndSummarisesEachWindow) {
  engine::FrameTimingManager::Data().supported = false;
  auto* hud = engine::GameObject::Create("Hud")->AddComponent<FrameTimingHud>();
  Seconds(3.0F);
  EXPECT_FALSE(hud->hasData());

  // A steady device from its first frame.
  Recreate(DefaultOptions());
  // With each frame fixed at 16 ms the average and the minimum agree, and 1000 / 16 gives the 62.5
  // FPS expected below.
  engine::FrameTimingManager::Data().fixedFrameMilliseconds = 16.0;
  hud = engine::GameObject::Create("Hud")->AddComponent<FrameTimingHud>();
  Seconds(1.1F);
  ASSERT_TRUE(hud->hasData());
  EXPECT_EQ(hud->averages()[0], "62.5");  // FPS from the frame time
  EXPECT_EQ(hud->minima()[0], "62.5");
  EXPECT_EQ(hud->averages()[1], "16.00");
  EXPECT_EQ(hud->averages()[2], "16.00");
  EXPECT_EQ(hud->averages()[3], "0.00");  // no present wait headless
  EXPECT_EQ(hud->maxima()[4], "0.00");    // nor a GPU
  // Corner 3: the table's lower right corner 8 pixels from the screen's.
  hud->corner = 3;
  const engine::Rect table = hud->TableRect(1920.0F, 1080.0F);
  EXPECT_FLOAT_EQ(table.x + table.width, 1912.0F);
  EXPECT_FLOAT_EQ(table.y + table.height, 1072.0F);
}

TEST_F(OverlayTest, FPSTextShowsTheRateColouredByTheShareOfTheRefreshRate) {
  struct Case {
    float dt;
    const char* shown;
    engine::Color colour;
  };
  // At a refresh rate of 60 the first case reaches 60 / 60, the whole rate, and is green; the
  // second reaches 30 / 60, half of it, and is yellow.
  for (const Case c : {Case{1.0F / 60.0F, "60.0", {0.0F, 1.0F, 0.0F, 1.0F}},
                       Case{1.0F / 30.0F, "30.0", {1.0F, 1.0F, 0.0F, 1.0F}}}) {
    SCOPED_TRACE(c.shown);
    Recreate(DefaultOptions());
    engine::Screen::Data().currentResolution.refreshRate = 60;
    auto* label = engine::ui::CreateUIObject("Label")->AddComponent<engine::ui::Text>();
    engine::GameObject* holder = engine::GameObject::Create("Fps");
    // Kept inactive while the label is assigned, so the component does not wake with m_text unset.
    holder->SetActive(false);
    holder->AddComponent<FPSText>()->m_text = label;
    holder->SetActive(true);
    Frames(30, c.dt);
    EXPECT_EQ(label->text(), c.shown);
    EXPECT_EQ(label->color(), c.colour);
  }
}

TEST_F(OverlayTest, TheTestOverlayCollectsErrorsWithThreeTraceLinesAndKeepsTheNewest) {
  TestHelper_Ormi::SetActive(true);
  TestHelper_Ormi* overlay = TestHelper_Ormi::Instance();
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(TestHelper_Ormi::IsActive());
  engine::Debug::LogWarning("a warning");
  engine::Debug::Log("a line");
  EXPECT_EQ(overlay->errorsCount, 0);

  // An exception with ten nested causes: the causes are its trace, of which three are kept.
  std::string told;
  auto sink = app().logMessageReceived.Subscribe(
      [&](engine::LogType, const std::string& text, const engine::Object*) { told = text; });
  try {
    ThrowNested(10);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
  EXPECT_EQ(told, "Broken");  // the line itself is only the outer message
  EXPECT_TRUE(engine::CurrentLogTrace().empty());
  EXPECT_EQ(overlay->errorsCount, 1);
  EXPECT_EQ(overlay->errorsList(), "-- Broken\n > cause 1\n > cause 2\n > cause 3\n\n");
  // A line with no exception has no trace: only its first line is kept.
  engine::Debug::LogError("Plain\nsecond");
  EXPECT_EQ(overlay->errorsCount, 2);
  EXPECT_EQ(overlay->errorsList(), "-- Broken\n > cause 1\n > cause 2\n > cause 3\n\n-- Plain\n\n");
  // Ends the capture, so the errors logged from here on no longer overwrite told.
  sink.Reset();

  // Switched off it collects nothing, and keeps what it has.
  TestHelper_Ormi::SetActive(false);
  engine::Debug::LogError("unseen");
  TestHelper_Ormi::SetActive(true);
  EXPECT_EQ(overlay->errorsCount, 2);

  // Two errors are already counted, so 600 more make 602. The list holds 500, which drops the
  // oldest 102: Broken, Plain and error 0 to error 99, leaving error 100 in front.
  for (int i = 0; i < 600; ++i) engine::Debug::LogError("error " + std::to_string(i));
  EXPECT_EQ(overlay->errorsCount, 602);
  const std::string kept = overlay->errorsList();
  // rfind from position 0 matches at the very start or not at all, so this tests a prefix.
  EXPECT_EQ(kept.rfind("-- error 100\n\n", 0), 0U);  // the newest 500
  EXPECT_NE(kept.find("-- error 599\n"), std::string::npos);
}

TEST_F(OverlayTest, TheTestOverlaysColoursAndTimeScaleSteps) {
  struct Fps {
    int fps;
    const char* colour;
  };
  // The values sit in pairs on either side of the limits: 14 is the last red and 15 the first
  // orange, 49 the last orange and 50 the first without a colour.
  for (const Fps c :
       {Fps{14, "<color=red>"}, Fps{15, "<color=orange>"}, Fps{49, "<color=orange>"}, Fps{50, ""}})
    EXPECT_EQ(TestHelper_Ormi::FpsColor(c.fps), c.colour) << c.fps;
  struct Slider {
    float value;
    float scale;
  };
  // The slider counts in whole steps of 0.5: 3.7 is taken as 3 and gives 3 * 0.5 = 1.5.
  for (const Slider c : {Slider{3.0F, 1.5F}, Slider{3.7F, 1.5F}, Slider{1.0F, 0.5F}, Slider{0.0F, 0.0F}})
    EXPECT_FLOAT_EQ(TestHelper_Ormi::TimeScaleForSlider(c.value), c.scale) << c.value;
  // 3725 seconds are 62 * 60 + 5, and the minutes run past 59 instead of turning into hours. The
  // colour tags enclose just the FPS part and are both left out when the colour is empty, as 60
  // FPS shows next.
  EXPECT_EQ(TestHelper_Ormi::SystemInfo("Free", 2.5F, 3725.0, 14),
            "Scene: <b>Free</b> : 2.5 sec\nTime: 62:05<color=red> FPS: 14</color>");
  EXPECT_EQ(TestHelper_Ormi::SystemInfo("Menu", 1.0F, 5.0, 60),
            "Scene: <b>Menu</b> : 1 sec\nTime: 00:05 FPS: 60");
}

}  // namespace
}  // namespace tarn
