/*
 * Drives an HSV colour picker through its sliders and its setters, and logs its events in order. A
 * slider move raises the component's event and then the colour event, while the two gradient bars
 * are redrawn later in the frame, so bar checks follow a tick. The ways in differ: a hue slider
 * move may first lift an invisible colour, the component setters never do, and setting a whole
 * colour raises none of the picker's own events. Tests clear the shared log between steps so that
 * each expectation covers just its own step.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/ui/widgets/GradientGraphic.h"
#include "game/ui/widgets/HSVColorView.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::Color;
using engine::ui::Slider;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Compares with a small tolerance, since the colours come out of a floating-point HSV conversion.
// Alpha is compared too.
void ExpectColor(const Color& got, const Color& want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 1e-4F) << what;
  EXPECT_NEAR(got.g, want.g, 1e-4F) << what;
  EXPECT_NEAR(got.b, want.b, 1e-4F) << what;
  EXPECT_NEAR(got.a, want.a, 1e-4F) << what;
}

class ColorPickerTest : public test::AppFixture {
 protected:
  ColorPickerTest() {
    engine::Screen::SetResolution(1920, 1080, true);
    engine::GameObject* canvasObject = engine::ui::CreateUIObject("PaintCanvas");
    canvasObject->AddComponent<engine::ui::Canvas>();
    root = canvasObject->GetComponent<engine::ui::RectTransform>();
  }

  // A picker whose sliders stand at (h, s, v) when it becomes active.
  void Make(float h, float s, float v, float authoredAlpha = 1.0F) {
    // Sliders and fields are set up inside the batch, so the picker finds them complete when it
    // becomes active at EndConstruction. The log is subscribed after that, so it holds nothing
    // from activation itself.
    app().world().BeginConstruction();
    hue = MakeSlider("Hue", h);
    saturation = MakeSlider("Saturation", s);
    value = MakeSlider("Value", v);
    saturationBar =
        engine::ui::AddUIChild(root, "SaturationBar")->gameObject()->AddComponent<GradientGraphic>();
    valueBar = engine::ui::AddUIChild(root, "ValueBar")->gameObject()->AddComponent<GradientGraphic>();
    view = engine::ui::AddUIChild(root, "Picker")->gameObject()->AddComponent<HSVColorView>();
    view->m_hueSlider = hue;
    view->m_saturationSlider = saturation;
    view->m_valueSlider = value;
    view->m_saturationGradient = saturationBar;
    view->m_valueGradient = valueBar;
    // The grey is overwritten by the sliders' colour on activation; the alpha is the part that
    // survives.
    view->m_localColor = Color(0.3F, 0.3F, 0.3F, authoredAlpha);
    app().world().EndConstruction();

    // Builds a handler that logs a prefix and the value, such as "H:0.25". The name is captured as
    // a pointer to a string literal, so it stays valid after Make returns.
    auto note = [this](const char* name) {
      return [this, name](float x) { events.push_back(std::string(name) + engine::ToStringShortest(x)); };
    };
    subs.push_back(view->HueChanged.Subscribe(note("H:")));
    subs.push_back(view->SaturationChanged.Subscribe(note("S:")));
    subs.push_back(view->ValueChanged.Subscribe(note("V:")));
    subs.push_back(view->AlphaChanged.Subscribe(note("A:")));
    // Logged without a value, so the expected lists show its place after each component event.
    view->ColorChanged().AddListener([this](Color) { events.emplace_back("Color"); });
  }

  Slider* MakeSlider(const std::string& name, float v) {
    auto* slider = engine::ui::AddUIChild(root, name)->gameObject()->AddComponent<Slider>();
    slider->SetValue(v);
    return slider;
  }

  engine::ui::RectTransform* root = nullptr;
  Slider *hue = nullptr, *saturation = nullptr, *value = nullptr;
  GradientGraphic *saturationBar = nullptr, *valueBar = nullptr;
  HSVColorView* view = nullptr;
  std::vector<std::string> events;
  std::vector<engine::Subscription> subs;
};

TEST_F(ColorPickerTest, BecomingActiveReadsTheSlidersAndDrawsTheBarsLateInTheFrame) {
  Make(0.5F, 0.0F, 0.0F, 0.5F);
  // Black has no hue of its own, so the picker must keep the slider's hue and not derive it from
  // the colour.
  EXPECT_FLOAT_EQ(view->Hue(), 0.5F);
  ExpectColor(view->Color(), Color(0, 0, 0, 0.5F), "black from the sliders, authored alpha kept");
  ExpectColor(valueBar->bottomLeftColor(), Color::black(), "value bar starts at black");
  ExpectColor(valueBar->topLeftColor(), Color::black(), "value bar starts at black");
  // Still at its initial white, which shows that activation did not draw it; the tick below does.
  ExpectColor(saturationBar->bottomLeftColor(), Color::white(), "not yet drawn");

  Tick();
  // With a value of 0 both ends of the saturation bar are black. The value bar's right end is
  // drawn at full value, and with saturation 0 that is white.
  ExpectColor(saturationBar->topLeftColor(), Color::black(), "HSV(h, 0, v)");
  ExpectColor(saturationBar->topRightColor(), Color::black(), "HSV(h, 1, v)");
  ExpectColor(valueBar->bottomRightColor(), Color::white(), "HSV(h, s, 1)");
  EXPECT_THAT(events, IsEmpty());
}

TEST_F(ColorPickerTest, NewHueOnBlackLiftsSaturationAndValueFirst) {
  Make(0.5F, 0.0F, 0.0F);
  // On black a new hue could not be seen, so saturation and value go to 1 before the hue is
  // applied, each with its own pair of events.
  hue->SetValue(0.25F);
  EXPECT_THAT(events, ElementsAre("S:1", "Color", "V:1", "Color", "H:0.25", "Color"));
  EXPECT_FLOAT_EQ(saturation->value(), 1.0F);
  EXPECT_FLOAT_EQ(value->value(), 1.0F);
  ExpectColor(view->Color(), Color(0.5F, 1.0F, 0.0F, 1.0F), "HSV(0.25, 1, 1)");

  // A visible colour keeps its saturation and value; the same hue again is nothing.
  events.clear();
  saturation->SetValue(0.5F);
  hue->SetValue(0.5F);
  // Calls the handler directly with the hue it already has, so the picker's own check for equal
  // values is tested whatever the slider does.
  view->OnHueChanged(0.5F);
  EXPECT_THAT(events, ElementsAre("S:0.5", "Color", "H:0.5", "Color"));
  ExpectColor(view->Color(), Color(0.5F, 1.0F, 1.0F, 1.0F), "HSV(0.5, 0.5, 1)");

  // Just under the threshold still counts as invisible.
  events.clear();
  // The value is lifted again, but the saturation of 0.5 is visible and stays, so no S event
  // appears.
  value->SetValue(0.049F);
  hue->SetValue(0.0F);
  EXPECT_THAT(events, ElementsAre("V:0.049", "Color", "V:1", "Color", "H:0", "Color"));
}

TEST_F(ColorPickerTest, BarsAreRedrawnOncePerFrameWhateverTheNumberOfChanges) {
  Make(0.0F, 1.0F, 1.0F);
  Frames(2);  // graphics made in a batch settle over their first two frames
  // Taken after the graphics settle, so the counts below grow only by redraws that the changes
  // cause.
  const int satRebuilds = saturationBar->meshRebuildCount();
  const int valRebuilds = valueBar->meshRebuildCount();

  value->SetValue(0.5F);  // only the saturation bar depends on the value
  value->SetValue(0.25F);
  Tick();
  EXPECT_EQ(saturationBar->meshRebuildCount(), satRebuilds + 1);
  EXPECT_EQ(valueBar->meshRebuildCount(), valRebuilds);
  ExpectColor(saturationBar->bottomLeftColor(), Color(0.25F, 0.25F, 0.25F, 1), "HSV(0, 0, 0.25)");
  ExpectColor(saturationBar->bottomRightColor(), Color(0.25F, 0, 0, 1), "HSV(0, 1, 0.25)");

  saturation->SetValue(0.5F);  // and only the value bar on the saturation
  Tick();
  EXPECT_EQ(saturationBar->meshRebuildCount(), satRebuilds + 1);
  EXPECT_EQ(valueBar->meshRebuildCount(), valRebuilds + 1);
  ExpectColor(valueBar->topRightColor(), Color(1, 0.5F, 0.5F, 1), "HSV(0, 0.5, 1)");

  // Neither saturation 0.5 nor value 0.25 counts as invisible, so nothing is lifted and both bars
  // just take the new hue.
  hue->SetValue(1.0F / 3.0F);  // both depend on the hue
  Tick();
  ExpectColor(saturationBar->topRightColor(), Color(0, 0.25F, 0, 1), "HSV(1/3, 1, 0.25)");
  ExpectColor(valueBar->bottomRightColor(), Color(0.5F, 1, 0.5F, 1), "HSV(1/3, 0.5, 1)");
}

TEST_F(ColorPickerTest, SetColorWithoutNotifyMovesTheSlidersSilently) {
  Make(0.0F, 1.0F, 1.0F);
  std::vector<float> heard;
  hue->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

  // Within one 8-bit step per channel, alpha included, nothing changes at all.
  view->SetColorWithoutNotify(Color(0.997F, 0.003F, 0.0F, 0.997F));
  ExpectColor(view->Color(), Color(1, 0, 0, 1), "near colour ignored");
  EXPECT_FLOAT_EQ(view->Hue(), 0.0F);

  view->SetColorWithoutNotify(Color(0.0F, 0.5F, 1.0F, 0.4F));
  ExpectColor(view->Color(), Color(0.0F, 0.5F, 1.0F, 0.4F), "alpha taken too");
  // Blue is the largest channel, so the hue is (4 + (0 - 0.5) / 1) / 6 = 3.5 / 6 = 7/12.
  EXPECT_NEAR(hue->value(), 7.0F / 12.0F, 1e-5F);
  EXPECT_FLOAT_EQ(saturation->value(), 1.0F);
  EXPECT_FLOAT_EQ(value->value(), 1.0F);
  EXPECT_THAT(events, IsEmpty());
  // The slider's other listeners hear nothing either, unlike with SetColor.
  EXPECT_THAT(heard, IsEmpty());
  Tick();
  // The bar is drawn opaque although the colour's alpha is 0.4.
  ExpectColor(valueBar->bottomRightColor(), Color(0.0F, 0.5F, 1.0F, 1.0F), "bars follow");
}

TEST_F(ColorPickerTest, SetColorTellsTheSlidersOtherListenersButRaisesNothingItself) {
  Make(0.0F, 1.0F, 1.0F);
  std::vector<float> heard;
  hue->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  view->SetColor(Color(0.0F, 0.0F, 0.5F, 1.0F));
  EXPECT_THAT(events, IsEmpty());
  ASSERT_EQ(heard.size(), 1U);
  // Pure blue has hue 4/6. The slider moved once, so its listener is called once.
  EXPECT_NEAR(heard[0], 2.0F / 3.0F, 1e-5F);
  EXPECT_NEAR(view->Value(), 0.5F, 1e-6F);
}

TEST_F(ColorPickerTest, ComponentSettersClampSkipEqualsAndNeverLift) {
  // Everything at 0 is the state in which a slider move would lift; the setter must leave the
  // other two alone.
  Make(0.0F, 0.0F, 0.0F);
  view->SetHue(0.5F);
  EXPECT_THAT(events, ElementsAre("H:0.5", "Color"));
  EXPECT_FLOAT_EQ(hue->value(), 0.5F);
  EXPECT_FLOAT_EQ(saturation->value(), 0.0F) << "no lift through the setter";

  events.clear();
  // Four calls give two pairs of events: 1.5 is clamped to 1 and announced, the following 1 is
  // equal, -2 is clamped to the 0 already held, and 0.5 is new.
  view->SetSaturation(1.5F);
  view->SetSaturation(1.0F);
  view->SetValue(-2.0F);  // already 0
  view->SetValue(0.5F);
  EXPECT_THAT(events, ElementsAre("S:1", "Color", "V:0.5", "Color"));
  ExpectColor(view->Color(), Color(0, 0.5F, 0.5F, 1), "HSV(0.5, 1, 0.5)");

  events.clear();
  // Alpha is 1 from Make, so this call changes nothing and logs nothing.
  view->OnAlphaChanged(1.0F);
  view->OnAlphaChanged(0.25F);
  EXPECT_THAT(events, ElementsAre("A:0.25", "Color"));
  EXPECT_FLOAT_EQ(view->Color().a, 0.25F);
}

TEST_F(ColorPickerTest, HearsItsSlidersOnlyWhileActive) {
  Make(0.0F, 1.0F, 1.0F);
  view->SetEnabled(false);
  // The slider moves on while the picker stays at hue 0, leaving the two apart until it is enabled
  // again.
  hue->SetValue(0.5F);
  EXPECT_THAT(events, IsEmpty());
  EXPECT_FLOAT_EQ(view->Hue(), 0.0F);

  // Catching up is silent: the log checked at the end holds nothing but the later value change.
  view->SetEnabled(true);  // catches up with the sliders
  EXPECT_FLOAT_EQ(view->Hue(), 0.5F);
  ExpectColor(view->Color(), Color(0, 1, 1, 1), "HSV(0.5, 1, 1)");
  value->SetValue(0.5F);
  EXPECT_THAT(events, ElementsAre("V:0.5", "Color"));
}

}  // namespace
}  // namespace tarn
