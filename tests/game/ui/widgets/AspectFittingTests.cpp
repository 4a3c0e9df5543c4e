/*
 * Checks two components that adapt the interface to different aspect ratios. BackgroundAspectCover
 * keeps a rectangle at its design size and scales it evenly until it covers or fits its parent; it
 * does so on activation and again late in a frame after a change, so the tests tick before reading
 * a refit. CanvasScaleToAspectFitter sets the canvas scaler's width-or-height match from the
 * screen's aspect, on activation alone, so the tests switch it off and on to get a new value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/widgets/BackgroundAspectCover.h"
#include "game/ui/widgets/CanvasScaleToAspectFitter.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using Fit = BackgroundAspectCover::FitMode;
using engine::ui::CanvasScaler;
using engine::ui::RectTransform;

class AspectFittingTest : public test::AppFixture {
 protected:
  AspectFittingTest() {
    engine::Screen::SetResolution(1920, 1080, true);
    engine::GameObject* go = engine::ui::CreateUIObject("Canvas");
    go->AddComponent<engine::ui::Canvas>();
    root = go->GetComponent<RectTransform>();
  }

  // The size delta works out as the panel's actual size, which the expected scales rely on: a 2160
  // wide panel over a 1920 wide design gives 1.125.
  RectTransform* Panel(const std::string& name, glm::vec2 size) {
    RectTransform* rect = engine::ui::AddUIChild(root, name);
    rect->SetSizeDelta(size);
    return rect;
  }

  // A background under `parent`, authored off-centre and with editor-set fields.
  BackgroundAspectCover* Background(RectTransform* parent, Fit mode, float extraScale = 1.0F,
                                    bool centre = true, const engine::SpritePtr& sprite = nullptr) {
    // Activation waits for EndConstruction, so the cover makes its first fit with the fields below
    // already set. Outside the batch it would become active on being added and fit with its
    // default mode and scale.
    app().world().BeginConstruction();
    RectTransform* rect = engine::ui::AddUIChild(parent, "Background");
    // These anchors, pivot and position all differ from what a centred cover must end up with, so
    // the checks for 0.5 and 0 prove that the component wrote them.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0.2F, 0.3F});
    rect->SetPivot({0, 1});
    rect->SetAnchoredPosition({30, 40});
    auto* image = rect->gameObject()->AddComponent<engine::ui::Image>();
    if (sprite) image->SetSprite(sprite);
    auto* cover = rect->gameObject()->AddComponent<BackgroundAspectCover>();
    cover->m_mode = mode;
    cover->m_extraScale = extraScale;
    cover->m_centerInParent = centre;
    // Without a sprite the design size of 1920 by 1080 is used.
    cover->m_useSpriteSize = sprite != nullptr;
    app().world().EndConstruction();
    return cover;
  }

  // Reading x is enough, because the first test checks that y has the same scale.
  static float ScaleOf(const BackgroundAspectCover* cover) { return cover->transform()->localScale().x; }

  RectTransform* root = nullptr;
};

TEST_F(AspectFittingTest, BackgroundCoversOrFitsItsParentKeepingItsAspect) {
  struct Case {
    glm::vec2 parent;
    Fit mode;
    float extra;
    float scale;
    const char* why;
  };
  // Two ratios compete: parent width over 1920 and parent height over 1080. Cover takes the larger
  // and Contain the smaller. For 1024 by 768 they are about 0.533 and 0.711, so Cover gives 0.711
  // and Contain 0.533. The extra scale multiplies the result: 1.125 * 1.1 = 1.2375.
  const std::vector<Case> cases = {
      {{2160, 1080}, Fit::Cover, 1.0F, 1.125F, "wide parent: width decides"},
      {{2160, 1080}, Fit::Contain, 1.0F, 1.0F, "wide parent: height decides"},
      {{1024, 768}, Fit::Cover, 1.0F, 768.0F / 1080.0F, "tablet: height decides"},
      {{1024, 768}, Fit::Contain, 1.0F, 1024.0F / 1920.0F, "tablet: width decides"},
      {{2160, 1080}, Fit::Cover, 1.1F, 1.2375F, "extra scale on top"},
  };
  for (const Case& c : cases) {
    BackgroundAspectCover* cover = Background(Panel("Parent", c.parent), c.mode, c.extra);
    const RectTransform* rect = cover->m_rect.Get();
    // Read without a tick, so the fit must have been made when the batch ended.
    EXPECT_NEAR(ScaleOf(cover), c.scale, 1e-5F) << c.why;
    EXPECT_NEAR(cover->transform()->localScale().y, c.scale, 1e-5F) << c.why;
    EXPECT_EQ(cover->transform()->localScale().z, 1.0F) << c.why;
    EXPECT_EQ(rect->anchorMin(), glm::vec2(0.5F)) << c.why;
    EXPECT_EQ(rect->anchorMax(), glm::vec2(0.5F)) << c.why;
    EXPECT_EQ(rect->pivot(), glm::vec2(0.5F)) << c.why;
    // The rectangle keeps its design size; the fitting is done by the scale alone.
    EXPECT_EQ(rect->sizeDelta(), glm::vec2(1920, 1080)) << c.why;
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0.0F)) << c.why;
    EXPECT_TRUE(cover->m_image->preserveAspect()) << c.why;
  }

  // Left where it was placed when it is not to be centred.
  BackgroundAspectCover* offCentre = Background(Panel("Parent", {1920, 1080}), Fit::Cover, 1.0F, false);
  EXPECT_EQ(offCentre->m_rect->anchoredPosition(), glm::vec2(30, 40));

  // The sprite's own pixel size may stand in for the design size.
  BackgroundAspectCover* bySprite = Background(Panel("Square", {2000, 2000}), Fit::Cover, 1.0F, true,
                                               engine::Sprite::Create("Garage", 1000, 500));
  // The ratios are 2000 / 1000 = 2 and 2000 / 500 = 4, and Cover takes the larger.
  EXPECT_NEAR(ScaleOf(bySprite), 4.0F, 1e-5F);
  EXPECT_EQ(bySprite->m_rect->sizeDelta(), glm::vec2(1000, 500));
}

TEST_F(AspectFittingTest, BackgroundRefitsWhenItsParentOrItsDesignSizeChanges) {
  RectTransform* parent = Panel("Parent", {1920, 1080});
  BackgroundAspectCover* cover = Background(parent, Fit::Cover);
  EXPECT_NEAR(ScaleOf(cover), 1.0F, 1e-6F);

  // The width ratio becomes 3840 / 1920 = 2, but the old scale stands until the tick because the
  // refit is deferred.
  parent->SetSizeDelta({3840, 1080});
  EXPECT_NEAR(ScaleOf(cover), 1.0F, 1e-6F) << "late in the frame";
  Tick();
  EXPECT_NEAR(ScaleOf(cover), 2.0F, 1e-6F);

  // Written straight to the field, with no setter to announce it, so the component has to notice
  // the change itself. The width ratio is now 3840 / 960 = 4.
  cover->m_referenceSize = {960, 1080};
  Tick();
  EXPECT_NEAR(ScaleOf(cover), 4.0F, 1e-6F);

  // Another parent.
  cover->transform()->SetParent(Panel("Other", {480, 540})->transform(), false);
  // The design size is still 960 by 1080, so both ratios are 0.5 under the new parent.
  Tick();
  EXPECT_NEAR(ScaleOf(cover), 0.5F, 1e-6F);

  // A parent without size, or none that is an interface rectangle: nothing is done.
  cover->transform()->SetParent(Panel("Collapsed", {0, 540})->transform(), false);
  Tick();
  EXPECT_NEAR(ScaleOf(cover), 0.5F, 1e-6F);
  // A plain object has no rectangle to measure, so the last scale stays and no error may be
  // logged.
  cover->transform()->SetParent(engine::GameObject::Create("Plain")->transform(), false);
  Tick();
  EXPECT_NEAR(ScaleOf(cover), 0.5F, 1e-6F);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(AspectFittingTest, CanvasScalerMatchFollowsTheAspectBetweenTheTwoBoundsWhenActivated) {
  struct Case {
    int w, h;
    float match;
    const char* why;
  };
  // The match runs linearly from 1 at 4:3 down to 0 at 21:9. For 16:9 that is (2.3333 - 1.7778) /
  // (2.3333 - 1.3333) = 0.5556, or 5/9. The 16:9 case must stay last, because the "Late" object
  // below is created at the resolution it leaves behind.
  const std::vector<Case> cases = {
      {2520, 1080, 0.0F, "21:9 matches the width"}, {3000, 1000, 0.0F, "wider still: clamped"},
      {1440, 1080, 1.0F, "4:3 matches the height"}, {1080, 1080, 1.0F, "narrower still: clamped"},
      {1920, 1080, 5.0F / 9.0F, "16:9 in between"},
  };
  for (const Case& c : cases) {
    engine::Screen::SetResolution(c.w, c.h, true);
    // The batch lets the scaler get its scale mode before the fitter becomes active and writes the
    // match.
    app().world().BeginConstruction();
    engine::GameObject* go = engine::ui::CreateUIObject("Canvas");
    go->AddComponent<engine::ui::Canvas>();
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    go->AddComponent<CanvasScaleToAspectFitter>();
    app().world().EndConstruction();
    EXPECT_NEAR(scaler->matchWidthOrHeight(), c.match, 1e-5F) << c.why;
  }

  // Set once per activation: a later screen change waits for the next one.
  engine::GameObject* go = engine::ui::CreateUIObject("Late");
  // No batch here, so the fitter acts as soon as it is added; the scaler has to be on the object
  // by then.
  auto* scaler = go->AddComponent<CanvasScaler>();
  auto* fitter = go->AddComponent<CanvasScaleToAspectFitter>();
  EXPECT_NEAR(scaler->matchWidthOrHeight(), 5.0F / 9.0F, 1e-5F);
  engine::Screen::SetResolution(1440, 1080, true);
  Tick();
  EXPECT_NEAR(scaler->matchWidthOrHeight(), 5.0F / 9.0F, 1e-5F);
  // Switching off and on counts as a new activation, which picks up the 4:3 screen set above.
  fitter->SetEnabled(false);
  fitter->SetEnabled(true);
  EXPECT_NEAR(scaler->matchWidthOrHeight(), 1.0F, 1e-5F);

  // Equal bounds give the width.
  fitter->m_lowerAspect = {16, 9};
  // 32:18 is the same ratio as 16:9, so the span between the bounds is zero. Dividing by it would
  // give no usable number; the match must come out as exactly 0.
  fitter->m_higherAspect = {32, 18};
  fitter->SetEnabled(false);
  fitter->SetEnabled(true);
  EXPECT_EQ(scaler->matchWidthOrHeight(), 0.0F);
}

}  // namespace
}  // namespace tarn
